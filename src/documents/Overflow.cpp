#include "documents/Overflow.h"

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <utility>

#include "app/AppState.h"
#include "app/MessageTexts.h"
#include "documents/ViewLines.h"
#include "platform/controls/Edit.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/system/Files.h"

namespace {
constexpr std::string_view LineEnd = "\r\n";

// The file the overflow is appended to: the one beside the chosen name while a fetch writes it.
const std::string& overflowFile(const AppState& a) {
  return a.overflowPart.empty() ? a.MEMSVNM : a.overflowPart;
}

// The file beside the chosen name goes; the chosen name keeps what it had.
void abandonPart(AppState& a) {
  if (a.overflowPart.empty()) return;
  std::remove(a.overflowPart.c_str());
  a.overflowPart.clear();
}

// The file is opened and closed once per piece of a little more than MemSaveFlush bytes
// rather than once per line. Text that cannot be appended waits in MEMSAVE for the next try:
// dropping it would leave a hole in the middle of the file. But a server may send without
// end, and a file that stays out of reach (a full disk, a removed directory) must not make
// us keep all of it: past PendingMax the overflow stops, the file keeps the part of the
// document it has, and the user hears of it once.
void saveToOverflow(TEdit* view, std::string_view piece) {
  AppState& a = app();
  a.MEMSAVE.append(piece);
  if (a.MEMSAVE.size() <= limits::MemSaveFlush) return;
  if (appendToFile(overflowFile(a), a.MEMSAVE)) {
    a.MEMSAVE.clear();
    return;
  }
  if (a.MEMSAVE.size() <= overflow::PendingMax) return;
  a.MEMSAVE.clear();
  a.MEMSAVE.shrink_to_fit();
  a.SAVEDS = 0;
  abandonPart(a);
  MessageBox(view, msgtext::CouldNotSave, msgtext::Sorry, MB_OK);
}
}  // namespace

bool appendToFile(const std::string& path, std::string_view text) {
  FilePtr file(std::fopen(path.c_str(), "ab"));
  if (!file) return false;
  bool ok = text.empty() || std::fwrite(text.data(), 1, text.size(), file.get()) == text.size();
  if (std::fclose(file.release()) != 0) ok = false;
  return ok;
}

void putOut(TEdit* view, std::string_view piece) {
  AppState& a = app();
  if (a.MEMOUT == 0) {
    view->Append(piece);
    // Still room, or the view just filled up and the user chose no file.
    if (a.MEMOUT == 0 || a.SAVEDS == 0) return;
    // The view filled up after a line's text, before its line end: the file got that line
    // whole, its line end included, so the line end that did not fit is already there.
    const int last = view->GetNumLines() - 1;
    if (last >= 0 && view->GetLineLength(last) > 0 && piece.starts_with(LineEnd))
      piece.remove_prefix(LineEnd.size());
  } else if (a.SAVEDS == 0) {
    return;  // the view is full and there is no file: the rest of the document is dropped
  }
  saveToOverflow(view, piece);
}

bool finalFlush() {
  AppState& a = app();
  if (a.MEMOUT != 1 || a.SAVEDS != 1 || a.MEMSAVE.empty()) return true;
  if (!appendToFile(overflowFile(a), a.MEMSAVE)) return false;
  a.MEMSAVE.clear();
  return true;
}

void abandonOverflow() {
  AppState& a = app();
  abandonPart(a);
  a.SAVEDS = 0;
  a.MEMSAVE.clear();
}

bool finishOverflow() {
  AppState& a = app();
  const bool flushed = finalFlush();
  if (a.overflowPart.empty()) return flushed;
  if (flushed && a.SAVEDS == 1 && ReplacingFile::replace(std::exchange(a.overflowPart, {}), a.MEMSVNM, SaveRules))
    return true;
  abandonPart(a);
  a.SAVEDS = 0;
  return false;
}
