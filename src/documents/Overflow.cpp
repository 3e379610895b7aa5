#include "documents/Overflow.h"

#include <cstdio>
#include <memory>

#include "app/AppState.h"
#include "platform/Edit.h"

namespace {
struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

// The file is opened and closed once per piece of a little more than MemSaveFlush bytes
// rather than once per line. Text that cannot be appended waits in MEMSAVE, with no cap, for
// the next try: dropping it would leave a hole in the middle of the file.
void saveToOverflow(std::string_view piece) {
  AppState& a = app();
  a.MEMSAVE.append(piece);
  if (a.MEMSAVE.size() > limits::MemSaveFlush && appendToFile(a.MEMSVNM, a.MEMSAVE))
    a.MEMSAVE.clear();
}
}  // namespace

bool appendToFile(const std::string& path, std::string_view text) {
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "ab"));
  if (!file) return false;
  bool ok = text.empty() || std::fwrite(text.data(), 1, text.size(), file.get()) == text.size();
  if (std::fclose(file.release()) != 0) ok = false;
  return ok;
}

void putOut(TEdit* view, std::string_view piece) {
  AppState& a = app();
  if (a.MEMOUT == 0) {
    view->Insert(piece);
    // Still room, or the view just filled up and the user chose no file.
    if (a.MEMOUT == 0 || a.SAVEDS == 0) return;
  } else if (a.SAVEDS == 0) {
    return;  // the view is full and there is no file: the rest of the document is dropped
  }
  saveToOverflow(piece);
}

bool finalFlush() {
  AppState& a = app();
  if (a.MEMOUT != 1 || a.SAVEDS != 1 || a.MEMSAVE.empty()) return true;
  if (!appendToFile(a.MEMSVNM, a.MEMSAVE)) return false;
  a.MEMSAVE.clear();
  return true;
}
