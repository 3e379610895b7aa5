// Opening an entry of a menu or bookmark list: the entry's site record becomes the pending
// request, and the item type decides what happens with it.

#include "actions/QueryDialogs.h"
#include "actions/RetrieveBinary.h"
#include "actions/RetrieveImage.h"
#include "actions/SiteRequest.h"
#include "actions/TerminalSession.h"
#include "app/AppState.h"
#include "app/MessageTexts.h"
#include "app/TMainWindow.h"
#include "app/Transfer.h"
#include "app/word/WordList.h"
#include "net/GopherUrl.h"
#include "net/ItemTypes.h"
#include "platform/controls/ListBox.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/windows/Cursor.h"
#include "platform/windows/MDIFrame.h"

namespace {
// Entry texts are read whole; the title cut happens in titleFromEntry. (A bookmark's entry
// can be much longer than a menu's 79 characters.)
constexpr int EntryTextMax = 4096;

constexpr char LineBreakInsideText[] =
    "This item cannot be opened: the server put a line break inside its selector or host.";

void openInNewWindow(TMainWindow& frame, signed char itemFlag) {
  app().ITEMFLAG = itemFlag;
  openPendingRequest(frame);
}
}  // namespace

void TMainWindow::ProcessList(TListBox* ProList, WordList* ProSite) {
  // Before the pending request is touched: a transfer under way still reads it.
  if (refusedDuringTransfer()) return;
  AppState& s = app();
  std::string TheStr;
  int index = -1;
  if (ProList) {
    ProList->GetSelString(TheStr, EntryTextMax);
    index = ProList->GetSelIndex();
  }

  const char* SiteStr = ProSite != nullptr ? ProSite->RecordAt(index) : nullptr;

  s.HOST.clear();
  s.PORT.clear();
  s.COMD.clear();
  if (!SiteStr) return;
  OpenSite(SiteStr, titleFromEntry(TheStr));
}

void TMainWindow::OpenSite(std::string_view SiteStr, const std::string& Title,
                           const std::optional<std::string>& SearchWords) {
  if (refusedDuringTransfer()) return;
  AppState& s = app();
  s.HOST.clear();
  s.PORT.clear();
  s.COMD.clear();
  const SiteRequest r = readSiteRequest(SiteStr);
  // An information line only shows text; the host it names is a placeholder.
  if (isInformationLine(r.type)) return;
  if (r.reach == SiteRequest::Reach::NoSelector) return;
  if (r.lineBreakInside) {
    MessageBox(this, LineBreakInsideText, msgtext::Sorry, MB_OK);
    return;
  }
  s.COMD = r.request;
  if (r.reach == SiteRequest::Reach::NoHost) return;
  s.HOST = r.host;
  if (r.reach == SiteRequest::Reach::NoPort) return;
  s.PORT = r.port;

  s.CURSE = SetCursor(LoadCursor(IDC_WAIT));
  s.TITLE = Title;
  if (std::optional<GopherUrl> url = urlOfRecord(SiteStr)) {
    url->search = SearchWords;
    s.ADDRESS = gopherAddress(*url);
  } else {
    s.ADDRESS.clear();
  }

  switch (itemKind(r.type)) {
    case ItemKind::TextFile:
      openInNewWindow(*this, '0');
      break;
    case ItemKind::Directory:
      openInNewWindow(*this, '1');
      break;
    case ItemKind::CsoPhoneBook:
      runCsoQuery(*this, SearchWords);
      break;
    case ItemKind::Search:
      runSearchQuery(*this, SearchWords);
      break;
    case ItemKind::Telnet:
    case ItemKind::Tn3270:
      startTerminalSession(*this, upperType(r.type), r.portField);
      break;
    case ItemKind::Binary:
      retrieveBinary(*this);
      break;
    case ItemKind::Image:
      retrieveImage(*this);
      break;
    case ItemKind::Unsupported:
      MessageBox(this, "not available", msgtext::Sorry, MB_OK);
      break;
  }
  SetCursor(s.CURSE);
}
