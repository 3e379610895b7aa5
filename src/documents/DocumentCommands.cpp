// The frame's commands on the document of the active window: Save as, Print, Find, Find
// Next, Cut, Copy and Paste.

#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "app/AppState.h"
#include "app/MessageTexts.h"
#include "app/TMainWindow.h"
#include "documents/DocumentWindow.h"
#include "documents/Pagination.h"
#include "documents/TFileEd.h"
#include "documents/ViewLines.h"
#include "platform/dialogs/Dialog.h"
#include "platform/dialogs/FindDialog.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/dialogs/Printing.h"
#include "platform/dialogs/FileDialog.h"
#include "platform/system/Environment.h"
#include "platform/windows/Application.h"
#include "platform/windows/WindowsObject.h"

namespace {

// The text view of the active window when it shows a document or CSO answer; null for a
// menu, a notice, the bookmark window or no window at all, where the commands do nothing.
TFileEd* targetView(const TMainWindow& frame) {
  const auto* window = dynamic_cast<const DocumentWindow*>(frame.ActiveChild());
  return window != nullptr ? window->documentView() : nullptr;
}

// Whether the view a command started on is still the target after a modal dialog, whose
// loop may have closed its window; only the pointer's value is compared, never followed.
bool stillTarget(const TMainWindow& frame, const TFileEd* view) {
  return targetView(frame) == view;
}

// Selects the next match of the search record from start (-1: the end of the selection),
// or says that there is none.
void findFrom(TMainWindow& frame, TFileEd& view, int start) {
  const SearchRecord& search = app().SEARCHTEMP;
  // The view selects the match itself; it knows where a match of differently cased
  // letters of other lengths ends.
  if (view.Search(start, search.SearchText, search.CaseSensitive != 0) >= 0) return;
  // The text is the user's own; it fills the message, never forms it.
  MessageBox(&frame, "Search string '" + search.SearchText + "' not found", msgtext::Sorry, MB_OK);
}

void printPages(TPrinterDC* dc, const std::vector<PrintPage>& pages) {
  for (const PrintPage& page : pages) {
    for (const PrintLine& line : page)
      TextOut(dc, 0, line.y, line.text, static_cast<int>(line.text.size()));
    Escape(dc, NEWFRAME);
  }
}
}  // namespace

void TMainWindow::SaveAsFile() {
  TFileEd* view = targetView(*this);
  if (view == nullptr) return;
  std::string TempName;
  // The dialog starts in the working directory; should it be gone, it starts where we are.
  enterWorkingDirectory(app().GOPHWKDR);
  if (execDialog(std::make_unique<TFileDialog>(this, TempName)) != IDOK || TempName.empty())
    return;
  if (!stillTarget(*this, view)) return;
  // What the view holds goes out whole, however long its lines. A file cut short by a full
  // disk is reported like one that could not be made: the user must not trust it.
  if (writeViewText(view->text(), TempName) != ViewWrite::Written)
    MessageBox(this, msgtext::CouldNotSave, msgtext::Sorry, MB_OK);
}

void TMainWindow::QBPrintFile() {
  TFileEd* view = targetView(*this);
  if (view == nullptr) return;
  // Printing comes in a module of its own, loaded here the first time: an installation
  // without it prints nothing and says why.
  if (const std::string problem = printSupportProblem(); !problem.empty()) {
    MessageBox(this, std::string(msgtext::CouldNotPrint) + "\n" + problem, msgtext::Sorry, MB_OK);
    return;
  }
  // Pages are counted in printed lines: a line wider than the paper takes several. The
  // printer is not chosen yet; its default paper stands in for it.
  const PrintPageRange range =
      printPageRange(printedLineCount(viewLines(*view), DefaultPrintableColumns()));

  PRINTDLG pd;
  pd.lStructSize = PrintDlgRecordSize;
  pd.hwndOwner = this;
  pd.Flags = PD_RETURNDC | PD_USEDEVMODECOPIES | PD_HIDEPRINTTOFILE;
  pd.nMinPage = range.minPage;
  pd.nMaxPage = range.maxPage;
  if (PrintDlg(pd) == 0 || pd.nCopies <= 0 || pd.hDC == nullptr) return;
  if (!stillTarget(*this, view)) return;

  // The pages are the same for every copy.
  const int columns = PrintableColumns(pd.hDC.get());
  std::vector<PrintPage> pages;
  if ((pd.Flags & PD_SELECTION) != 0) {
    int start = 0;
    int end = 0;
    view->GetSelection(start, end);
    const std::string_view text = view->text();
    if (start >= 0 && end > start && static_cast<std::size_t>(end) <= text.size())
      // The whole text goes along: a selected piece prints as its whole line decodes.
      pages = paginateSelection(text, static_cast<std::size_t>(start),
                                static_cast<std::size_t>(end), columns);
  } else {
    int first = 1;
    // All of it, however many pages the chosen paper takes.
    int last = std::numeric_limits<int>::max();
    if ((pd.Flags & PD_PAGENUMS) != 0) {
      first = pd.nFromPage;
      last = pd.nToPage;
    }
    pages = paginateDocument(viewLines(*view), first, last, columns);
  }

  // Errors of the printer are not reported: the job runs to its end like a printout would.
  for (int copy = 1; copy <= pd.nCopies; ++copy) {
    Escape(pd.hDC.get(), STARTDOC);
    printPages(pd.hDC.get(), pages);
    Escape(pd.hDC.get(), ENDDOC);
  }
  DeleteDC(pd.hDC);
}

void TMainWindow::QBCut() {
  if (TFileEd* view = targetView(*this)) view->Cut();
}

void TMainWindow::QBCopy() {
  if (TFileEd* view = targetView(*this)) view->Copy();
}

void TMainWindow::QBPaste() {
  if (TFileEd* view = targetView(*this)) view->Paste();
}

void TMainWindow::QBFind() {
  TFileEd* view = targetView(*this);
  if (view == nullptr) return;
  // The dialog's parent is the document's window, so it opens over the text it searches.
  SearchRecord& search = app().SEARCHTEMP;
  TWindowsObject* window = view->Parent() != nullptr ? view->Parent() : this;
  if (execDialog(std::make_unique<TSearchDialog>(window, search.SearchText, search.CaseSensitive)) !=
      IDOK)
    return;
  if (!stillTarget(*this, view)) return;
  findFrom(*this, *view, 0);
}

void TMainWindow::QBFindnext() {
  if (TFileEd* view = targetView(*this)) findFrom(*this, *view, -1);
}
