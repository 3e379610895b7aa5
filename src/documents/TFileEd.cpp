#include "documents/TFileEd.h"

#include <unistd.h>

#include <memory>
#include <utility>

#include "app/AppState.h"
#include "app/MessageTexts.h"
#include "app/Transfer.h"
#include "documents/Overflow.h"
#include "documents/ViewLines.h"
#include "platform/dialogs/Dialog.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/dialogs/FileDialog.h"
#include "platform/system/Environment.h"
#include "platform/windows/Application.h"
#include "platform/windows/WindowsObject.h"

namespace {
// Styles on top of a multi-line TEdit's: a child with a border and both scroll bars, and a
// selection that stays visible while the focus is elsewhere (Find leaves its match selected).
constexpr unsigned long kViewStyles =
    WS_CHILD | WS_BORDER | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_NOHIDESEL;

const char* const kTooLarge = "File too large to display completely. Save it to disk?";

// The "File Save As" dialog, in the current directory; true with name set when confirmed.
bool askFileName(TFileEd* view, std::string& name) {
  return execDialog(std::make_unique<TFileDialog>(view, name)) == IDOK && !name.empty();
}
}  // namespace

TFileEd::TFileEd(TWindowsObject* AParent, int AnId, const std::string& AText, int X, int Y, int W,
                 int H, int ATextLen, bool Multiline)
    : TEdit(AParent, AnId, AText, X, Y, W, H, ATextLen, Multiline) {
  Attr.Style |= kViewStyles;
}

TFileEd::~TFileEd() {
  if (!ownPart_.empty() && app().overflowPart == ownPart_) abandonOverflow();
}

void TFileEd::ENErrSpace() {
  AppState& a = app();
  // Only the fetch that fills this view may run the dialogue while a transfer is under way. A
  // view filled up meanwhile by a paste or by typing (another document's, or this one's once
  // full) would take the overflow file from under that fetch, and its question is a dialog:
  // refused, and the view stays as it was.
  if (!(fetching_ && a.MEMOUT == 0) && refusedDuringTransfer()) return;
  // Whatever the user answers, the fetch stops filling the view from now on.
  a.MEMSVNM.clear();
  a.MEMSAVE.clear();
  a.SAVEDS = 0;
  a.MEMOUT = 1;
  if (!a.overflowPart.empty()) ::unlink(a.overflowPart.c_str());
  a.overflowPart.clear();

  if (MessageBox(this, kTooLarge, "", MB_YESNO) != IDYES) return;
  // The dialog starts in the working directory; should it be gone, it starts where we are.
  enterWorkingDirectory(a.GOPHWKDR);
  std::string name;
  if (!askFileName(this, name)) return;
  a.MEMSVNM = name;

  std::string part;
  switch (writeViewTextBeside(text(), a.MEMSVNM, part)) {
    case ViewWrite::Written:
      a.SAVEDS = 1;
      a.overflowPart = std::move(part);
      ownPart_ = a.overflowPart;
      // No fetch will append to it: it is the whole file now.
      if (!fetching_ && !finishOverflow()) MessageBox(this, msgtext::CouldNotSave, msgtext::Sorry, MB_OK);
      break;
    case ViewWrite::NotCreated:
    case ViewWrite::WriteFailed:
      // A file without the view's text would be a document with a hole: the rest of the
      // document is not appended to it either.
      MessageBox(this, msgtext::CouldNotSave, msgtext::Sorry, MB_OK);
      break;
  }
}
