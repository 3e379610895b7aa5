#include "browser/TLBoxConnect.h"

#include <cerrno>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "app/AppState.h"
#include "app/Commands.h"
#include "app/MessageTexts.h"
#include "app/ReadySignal.h"
#include "app/StatusLine.h"
#include "app/Transfer.h"
#include "app/TMainWindow.h"
#include "app/word/WordList.h"
#include "browser/FetchText.h"
#include "browser/ReplyReaders.h"
#include "documents/Overflow.h"
#include "documents/TFileEd.h"
#include "net/GopherUrl.h"
#include "net/ItemTypes.h"
#include "net/MenuEntry.h"
#include "net/goph.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/Static.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/system/Types.h"
#include "platform/windows/Clipboard.h"
#include "platform/windows/Cursor.h"
#include "platform/windows/Menu.h"
#include "platform/windows/PopupMenu.h"
#include "platform/windows/Window.h"
#include "platform/windows/WindowsObject.h"

namespace {

// Where the window and its controls start, in pixels; WMSize stretches the one that remains.
constexpr int WindowX = 3, WindowY = 3, WindowW = 615, WindowH = 399;
constexpr int StaticX = 110, StaticY = 110, StaticW = 300, StaticH = 100, StaticTextLen = 100;
constexpr int FileBoxW = 608, FileBoxH = 373;
constexpr int ListBoxW = 608, ListBoxH = 381;
// A menu's entry texts have at most 79 characters.
constexpr int EntryTextMax = 80;

bool isDocument(signed char kind) { return kind == '0' || kind == '2'; }

}  // namespace

TLBoxConnect::TLBoxConnect(TWindowsObject* AParent, const std::string& ATitle)
    : TWindow(AParent, ATitle) {
  AppState& s = app();
  Attr.Style |= WS_VISIBLE;
  Attr.Style &= ~WS_THICKFRAME;
  Attr.X = WindowX;
  Attr.Y = WindowY;
  Attr.W = WindowW;
  Attr.H = WindowH;

  // The controls belong to this window's child list.
  SubStatic = makeChild<TStatic>(StaticId, "", StaticX, StaticY, StaticW, StaticH, StaticTextLen);
  SubStatic->Attr.Style |= WS_BORDER | SS_CENTER;

  kind_ = s.ITEMFLAG;
  address_ = std::exchange(s.ADDRESS, std::string());
  if (isDocument(kind_)) {
    FileBox = makeChild<TFileEd>(FileBoxId, "", 0, 0, FileBoxW, FileBoxH, 0, true);
    s.SAVEDS = 0;
    s.MEMOUT = 0;
    BoxType = '0';
  } else if (kind_ == '1') {
    ListBox = makeWindowList(*this, ListBoxId, ListBoxW, ListBoxH,
                             [this](int code) { HandleListBox(code); });
    ServerSites = std::make_unique<WordList>();
    BoxType = '1';
  }
}

TLBoxConnect::~TLBoxConnect() = default;

void TLBoxConnect::SetupWindow() {
  TWindow::SetupWindow();
  addBrowsingCommands();
  AppState& s = app();
  int k = 0;
  if (isDocument(kind_) || kind_ == '1') {
    // On the screen from the start: what arrives is seen as it arrives.
    Show();
    TransferScope busy;
    filling_ = true;
    // Our own saved cursor: the command that made this window keeps its own in CURSE.
    const HCURSOR previous = SetCursor(LoadCursor(IDC_WAIT));
    setStatus("");
    setStatus(fetchtext::LookingUp);
    if (CONTACTQI(s.HOST, s.PORT) == 0) {
      k = -1;
      failFetch(kind_ == '2' ? fetchtext::CsoUnavailable : fetchtext::GopherUnavailable);
    } else {
      if (DOOTHER(s.COMD) == 0) {
        k = -1;
        failFetch(fetchtext::GopherUnavailable);
      } else {
        k = receive();
      }
      DOQUIT();
    }
    SetCursor(previous);
    setStatus("");
    filling_ = false;
  }
  account(k);
  // A notice that took the content's place covers the window at once.
  CoverWithLastChild();
}

int TLBoxConnect::receive() {
  AppState& s = app();
  if (ListBox != nullptr) ListBox->SetFont(s.LF);
  if (FileBox != nullptr) FileBox->SetFont(s.LF);
  setStatus(TransferSpinner::Start);
  if (ListBox != nullptr) {
    ListBox->ClearList();
    ListBox->SetFilling(true);
  }
  if (FileBox != nullptr) FileBox->SetFetching(true);

  std::unique_ptr<ReplyReader> reader = makeReader();
  TransferSpinner spinner;
  std::string scratch;
  while (GETGOOD(scratch) != 0) {
    setProgress(spinner.step());
    if (!reader->takeLine(scratch)) break;
  }
  reader->finish();
  // Escape, Exit or a signal stopped the fetch: the document did not arrive whole. A
  // connection that broke or timed out ends the fetch as if the reply were complete.
  const bool cutShort = lineReceiveError() == ECANCELED;
  finishContent(cutShort);
  return reader->count();
}

std::unique_ptr<ReplyReader> TLBoxConnect::makeReader() {
  if (kind_ == '1') {
    return std::make_unique<MenuReader>(app().GOPHT327, [this](MenuEntry&& entry) {
      if (ListBox->AddString(std::move(entry.display)) < 0) return false;
      // The records of the listed entries stay 0, 1, 2 ... in list order.
      ServerSites->Add(entry.record.c_str(), static_cast<int>(limits::SiteRecordMax));
      return true;
    });
  }
  PutOut put = [this](std::string_view piece) { ::putOut(FileBox, piece); };
  if (kind_ == '0') return std::make_unique<TextReader>(std::move(put));
  return std::make_unique<CsoReader>(std::move(put));
}

void TLBoxConnect::finishContent(bool cutShort) {
  if (ListBox != nullptr) ListBox->SetFilling(false);
  if (FileBox == nullptr) return;
  FileBox->Flush();
  // A document opens at its beginning, as a reader expects, not where the last line went in.
  FileBox->SetSelection(0, 0);
  FileBox->SetFetching(false);
  if (cutShort) {
    // What the user had under the chosen name stays as it was: a cut document is no file
    // worth keeping, as with a download given up.
    abandonOverflow();
  } else if (!finishOverflow()) {
    // The overflow file could not take the whole document: the text it still lacks is not
    // dropped without a word, and no cut file takes the chosen name.
    MessageBox(FileBox, msgtext::CouldNotSave, msgtext::Sorry, MB_OK);
  }
}

void TLBoxConnect::failFetch(std::string_view notice) {
  deleteContent();
  if (isDocument(kind_)) app().ITEMFLAG = '1';
  SubStatic->SetText(std::string(notice));
}

void TLBoxConnect::deleteContent() {
  // Deleting a control destroys its window and takes it off this window's child list.
  if (ListBox != nullptr) deleteChild(ListBox);
  ListBox = nullptr;
  if (FileBox != nullptr) deleteChild(FileBox);
  FileBox = nullptr;
}

void TLBoxConnect::account(int k) {
  AppState& s = app();
  if (k > 0) {
    deleteChild(SubStatic);
    SubStatic = nullptr;
    if (isDocument(kind_)) {
      ++s.COUNFILE;
      updateFrameMenu();
    } else {
      ++s.COUNLIST;
      updateFrameMenu();
      selectFirstItem();
      if (ListBox != nullptr) announceMenuShown(*ListBox, ListBox->GetCount());
    }
  } else if (k == 0) {
    BoxType = '2';
    deleteContent();
    if (isDocument(kind_)) s.ITEMFLAG = '1';
    SubStatic->SetText(std::string(fetchtext::NothingFound));
  } else {
    BoxType = '2';
  }
}

void TLBoxConnect::HandleListBox(int notifyCode) {
  if (notifyCode != LBN_DBLCLK) return;
  if (TMainWindow* frame = app().CALLWINDOW; frame != nullptr && ListBox != nullptr) {
    frame->ProcessList(ListBox, ServerSites.get());
  }
}

void TLBoxConnect::WMSize() {
  TWindow::WMSize();
  CoverWithLastChild();
}

void TLBoxConnect::WMClose() {
  // The window being filled stays until its transfer has ended (Escape ends it early).
  if (filling_ && refusedDuringTransfer()) return;
  CloseWindow();
}

void TLBoxConnect::CloseWindow() {
  AppState& s = app();
  if (BoxType == '0') {
    s.ITEMFLAG = '1';
    --s.COUNFILE;
    updateFrameMenu();
  } else if (BoxType == '1') {
    --s.COUNLIST;
    updateFrameMenu();
  }
  TWindow::CloseWindow();  // may destroy this object: nothing may follow
}

TFileEd* TLBoxConnect::documentView() const { return BoxType == '0' ? FileBox : nullptr; }

bool TLBoxConnect::showsMenu() const {
  return BoxType == '1' && ListBox != nullptr && ServerSites != nullptr;
}

std::optional<MenuEntry> TLBoxConnect::selectedEntry() const {
  if (!showsMenu()) return std::nullopt;
  MenuEntry entry;
  if (ListBox->GetSelString(entry.display, EntryTextMax) < 0) return std::nullopt;
  if (const char* record = ServerSites->RecordAt(ListBox->GetSelIndex())) entry.record = record;
  return entry;
}

bool TLBoxConnect::selectedEntryHasAddress() const {
  const std::optional<MenuEntry> entry = selectedEntry();
  return entry && !entry->record.empty() && !isInformationLine(entry->record.front()) &&
         urlOfRecord(entry->record).has_value();
}

void TLBoxConnect::CopySelectedAddress() const {
  if (!selectedEntryHasAddress()) return;
  setClipboardText(gopherAddress(*urlOfRecord(selectedEntry()->record)));
}

void TLBoxConnect::addBrowsingCommands() {
  if (ListBox != nullptr) {
    ListBox->EnableTypeAhead(TypeTagLength);
    ListBox->onContextMenu = [this](int index) { showEntryMenu(index); };
    // Ctrl+C copies the entry's address, not its text; Backspace goes back, as in a browser.
    ListBox->bindKey("Ctrl+C", [this] { CopySelectedAddress(); }, KeyScope::Widget);
    ListBox->bindKey("Backspace", [] {
      if (TMainWindow* frame = app().CALLWINDOW) frame->GoBack();
    }, KeyScope::Widget);
  }
  if (FileBox != nullptr) {
    FileBox->AddContextCommand("Copy &Address", [this] { return !address_.empty(); },
                               [this] { setClipboardText(address_); });
  }
}

void TLBoxConnect::showEntryMenu(int index) {
  TMainWindow* frame = app().CALLWINDOW;
  if (frame == nullptr || ListBox == nullptr || ListBox->GetSelIndex() != index) return;
  frame->ActivateChild(this);
  const TMenu* menu = frame->GetMenu();
  const bool bookmarkable = menu != nullptr && menu->IsEnabled(cmd::SetBookmark);
  enum Choice { Open, CopyAddress, SetBookmark };
  const int chosen = popupMenu(*ListBox, {{"&Open", true},
                                          {"Copy &Address", selectedEntryHasAddress()},
                                          {"Set &Bookmark", bookmarkable}});
  // The menu ran a loop of its own: the window or its list may be gone.
  if (chosen < 0 || isDestroying() || ListBox == nullptr) return;
  switch (chosen) {
    case Open:
      frame->ProcessList(ListBox, ServerSites.get());
      break;
    case CopyAddress:
      CopySelectedAddress();
      break;
    case SetBookmark:
      // As the Bookmarks menu runs it, refused while a transfer is under way.
      frame->ActivateChild(this);
      frame->Command(cmd::SetBookmark);
      break;
    default:
      break;
  }
}

void TLBoxConnect::selectFirstItem() {
  if (ListBox == nullptr || ServerSites == nullptr || ListBox->GetCount() == 0) return;
  int first = 0;
  int index = 0;
  for (const char* record = ServerSites->AtBottom(); record != nullptr; record = ServerSites->NextWord(), ++index) {
    if (!isInformationLine(record[0])) {
      first = index;
      break;
    }
  }
  ListBox->SetSelIndex(first < ListBox->GetCount() ? first : 0);
}
