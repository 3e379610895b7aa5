// Bookmark store benchmarks on a settings file holding 999 bookmarks, the store's limit:
// - bookmarks/load: the file read into the window's form (every section, shown or not);
// - bookmarks/renumbering save: the save after the first bookmark was deleted, so each of
//   the 998 others moves to a new number and is written afresh, in one replacement of the
//   file;
// - bookmarks/close after deleting the first: the same save as the user meets it, through
//   the real window's close, until the window is gone;
// - bookmarks/open window: Open Bookmarks on the real frame (offscreen) until the window
//   lists its 999 entries and has laid out and painted once; closing it is not timed.
// Each row runs Runs times; its label gives the median, the fastest and the slowest run
// against the target.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "app/AppState.h"
#include "app/TMainWindow.h"
#include "bookmarks/BookmarkStore.h"
#include "bookmarks/TBookMark.h"
#include "platform/windows/MDIFrame.h"
#include "platform/windows/WindowsObject.h"

namespace {

constexpr int Bookmarks = bookmarks::MaxSections;
// Runs of each benchmark, enough for a median that one slow run does not move.
constexpr int Runs = 11;
constexpr double LoadTargetMs = 50;
constexpr double SaveTargetMs = 50;
constexpr double OpenTargetMs = 150;

// A settings file as a long-time user's looks: the settings, then the bookmarks of many
// servers, of the usual types.
std::string settingsWithBookmarks(int count) {
  std::string text =
      "[Host Information]\r\nhost=gopher.example.org\r\nport=70\r\n"
      "[Telnet Application]\r\ntelnet=x-terminal-emulator -e telnet\r\ntn3270=\r\n"
      "[Image Viewer]\r\nimageviewer=xdg-open\r\ndelimage=0\r\n"
      "[Startup]\r\nnewgopher=1\r\nopenbookmark=0\r\n";
  constexpr char Types[] = "1017912g";
  for (int n = 1; n <= count; ++n) {
    const std::string i = std::to_string(n);
    text += "[bookmark" + i + "]\r\ntype=" + Types[n % 8] + "\r\nname=Bookmark " + i +
            ": notes on the archive of server " + i + "\r\npath=/archive/" + i + "/index" +
            "\r\nhost=gopher" + std::to_string(n % 97) + ".example.org\r\nport=70\r\n";
  }
  return text;
}

bool writeText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  return static_cast<bool>(out);
}

// The file the benchmarks work on, in a directory of their own.
struct Fixture {
  Fixture() : text(settingsWithBookmarks(Bookmarks)) {
    ok = dir.isValid() && writeText(path(), text);
  }
  std::string path() const { return QDir(dir.path()).filePath("skein.ini").toStdString(); }
  QTemporaryDir dir;
  std::string text;
  bool ok = false;
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

// The program's bookmark file is the benchmark's for as long as this lives.
class BookmarkFileInUse {
 public:
  explicit BookmarkFileInUse(const std::string& path) : saved_(app().CGDESC) { app().CGDESC = path; }
  ~BookmarkFileInUse() { app().CGDESC = saved_; }
  BookmarkFileInUse(const BookmarkFileInUse&) = delete;
  BookmarkFileInUse& operator=(const BookmarkFileInUse&) = delete;

 private:
  std::string saved_;
};

// The timed part of every run; the row's label gives the median with the fastest and the
// slowest run, against the target. A target counts as met only when every run meets it.
class Stopwatch {
 public:
  void start() { begun_ = std::chrono::steady_clock::now(); }
  void stop() {
    runs_.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begun_).count());
  }
  void report(benchmark::State& state, double targetMs) {
    if (runs_.empty()) return;
    std::sort(runs_.begin(), runs_.end());
    const std::size_t n = runs_.size();
    const double median = n % 2 == 1 ? runs_[n / 2] : (runs_[n / 2 - 1] + runs_[n / 2]) / 2;
    const char* verdict = runs_.back() <= targetMs ? "met in every run"
                          : median <= targetMs     ? "NOT met in every run"
                                                   : "NOT met";
    char label[160];
    std::snprintf(label, sizeof label, "median %.2f ms [min %.2f, max %.2f] of %zu runs, target <= %.0f ms: %s",
                  median, runs_.front(), runs_.back(), n, targetMs, verdict);
    state.SetLabel(label);
  }

 private:
  std::chrono::steady_clock::time_point begun_;
  std::vector<double> runs_;
};

void loadBookmarks(benchmark::State& state) {
  Fixture& f = fixture();
  if (!f.ok) return state.SkipWithError("cannot write the settings file");
  Stopwatch watch;
  for (auto _ : state) {
    watch.start();
    const bookmarks::Loaded loaded = bookmarks::loadSections(f.path(), "");
    watch.stop();
    if (static_cast<int>(loaded.items.size()) != Bookmarks)
      return state.SkipWithError("the load did not read every bookmark");
  }
  watch.report(state, LoadTargetMs);
}

void renumberingSave(benchmark::State& state) {
  Fixture& f = fixture();
  if (!f.ok) return state.SkipWithError("cannot write the settings file");
  const bookmarks::Loaded loaded = bookmarks::loadSections(f.path(), "");
  // The first bookmark deleted: every other one moves down a number.
  std::vector<bookmarks::SaveItem> items;
  for (std::size_t i = 1; i < loaded.items.size(); ++i)
    items.push_back({static_cast<int>(i) + 1, loaded.items[i].section});
  Stopwatch watch;
  for (auto _ : state) {
    state.PauseTiming();
    if (!writeText(f.path(), f.text)) return state.SkipWithError("cannot restore the file");
    state.ResumeTiming();
    watch.start();
    const int next = bookmarks::saveSections(f.path(), items, loaded.next);
    watch.stop();
    if (next != Bookmarks) return state.SkipWithError("the save failed");
  }
  writeText(f.path(), f.text);
  watch.report(state, SaveTargetMs);
}

void openBookmarkWindow(benchmark::State& state) {
  Fixture& f = fixture();
  if (!f.ok) return state.SkipWithError("cannot write the settings file");
  AppState& s = app();
  TMainWindow* frame = s.CALLWINDOW;
  if (frame == nullptr) return state.SkipWithError("the main frame was not created");
  const BookmarkFileInUse inUse(f.path());
  Stopwatch watch;
  for (auto _ : state) {
    watch.start();
    frame->Command(cmd::OpenBookmarks);
    // Until the user sees it: laid out and painted once.
    QCoreApplication::processEvents();
    watch.stop();
    state.PauseTiming();
    TBookMark* window = s.SHOWBOOK != 0 ? frame->bookmarkWindow() : nullptr;
    const int shown = window != nullptr ? window->bookList()->GetCount() : -1;
    frame->CloseBookmarkWindow();
    QCoreApplication::processEvents();
    runDeferredDeletes();
    if (shown != Bookmarks) return state.SkipWithError("the window did not list every bookmark");
    state.ResumeTiming();
  }
  watch.report(state, OpenTargetMs);
}

// What a user waits for when closing the window after deleting the first bookmark: the
// window's own save, 998 bookmarks renumbered, and the window gone.
void closeAfterDeletingTheFirst(benchmark::State& state) {
  Fixture& f = fixture();
  if (!f.ok) return state.SkipWithError("cannot write the settings file");
  AppState& s = app();
  TMainWindow* frame = s.CALLWINDOW;
  if (frame == nullptr) return state.SkipWithError("the main frame was not created");
  const BookmarkFileInUse inUse(f.path());
  Stopwatch watch;
  const char* failure = nullptr;
  for (auto _ : state) {
    state.PauseTiming();
    if (!writeText(f.path(), f.text)) failure = "cannot restore the file";
    frame->Command(cmd::OpenBookmarks);
    QCoreApplication::processEvents();
    TBookMark* window = s.SHOWBOOK != 0 ? frame->bookmarkWindow() : nullptr;
    if (failure == nullptr && (window == nullptr || window->bookList()->SetSelIndex(0) < 0))
      failure = "the window did not open with its bookmarks";
    if (failure == nullptr) frame->Command(cmd::DeleteBookmark);
    state.ResumeTiming();
    watch.start();
    frame->CloseBookmarkWindow();
    QCoreApplication::processEvents();
    runDeferredDeletes();
    watch.stop();
    state.PauseTiming();
    if (failure == nullptr && static_cast<int>(bookmarks::loadSections(f.path(), "").items.size()) != Bookmarks - 1)
      failure = "the save did not keep the other bookmarks";
    state.ResumeTiming();
    if (failure != nullptr) break;
  }
  writeText(f.path(), f.text);
  if (failure != nullptr) return state.SkipWithError(failure);
  watch.report(state, SaveTargetMs);
}

BENCHMARK(loadBookmarks)->Name("bookmarks/load")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(Runs);
BENCHMARK(renumberingSave)
    ->Name("bookmarks/renumbering save")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(Runs);
BENCHMARK(openBookmarkWindow)
    ->Name("bookmarks/open window")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(Runs);

BENCHMARK(closeAfterDeletingTheFirst)
    ->Name("bookmarks/close after deleting the first")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(Runs);

}  // namespace
