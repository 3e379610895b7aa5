#include "DocumentBench.h"

#include <benchmark/benchmark.h>

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "BenchServer.h"
#include "ExternalClient.h"
#include "Payloads.h"
#include "SkeinClient.h"
#include "app/AppState.h"
#include "browser/TLBoxConnect.h"
#include "documents/TFileEd.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t SmallBytes = 5'000'000;
constexpr std::size_t LargeBytes = 22'000'000;
constexpr int Runs = 7;
constexpr double TimeTarget = 0.6;        // Skein's time at most this many times lynx's
constexpr double MemoryTargetMb = 50.0;   // peak resident memory showing the 5 MB document
const char* const ProbeFlag = "--document-probe=";  // port:selector:lines
const char* const TooLarge = "File too large to display completely. Save it to disk?";
const std::string Host = "127.0.0.1";

struct Document {
  std::string row;       // the name of its rows
  std::string selector;
  std::string expected;  // what the view and the overflow file hold between them
  long lines = 0;        // lines of the view when the whole document fits
};

Document& smallDocument() {
  static Document d{"5 MB document", "/bench/document.txt", {}, 0};
  return d;
}
Document& largeDocument() {
  static Document d{"22 MB document", "/bench/large.txt", {}, 0};
  return d;
}

// Every measured run, by row and client: milliseconds, or megabytes for the memory rows.
std::map<std::string, std::vector<double>>& samples() {
  static std::map<std::string, std::vector<double>> s;
  return s;
}

double millisSince(Clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// Answers the dialogs of the out-of-space dialogue as a user would, at once: Yes to the
// question, the given path in the file dialog. The time from the first dialog shown to the
// last one gone is the user's, and is taken out of the measured time.
class DialogAnswers : public QObject {
 public:
  explicit DialogAnswers(std::string path) : path_(std::move(path)) {
    QApplication::instance()->installEventFilter(this);
  }
  ~DialogAnswers() override { QApplication::instance()->removeEventFilter(this); }

  void reset() {
    questions_.clear();
    inDialogs_ = 0;
    firstShown_.reset();
  }
  double dialogMillis() const { return inDialogs_; }
  const std::vector<std::string>& questions() const { return questions_; }

  bool eventFilter(QObject* watched, QEvent* e) override {
    auto* dialog = qobject_cast<QDialog*>(watched);
    if (dialog == nullptr || !dialog->isWindow()) return false;
    if (e->type() == QEvent::Show) {
      if (!firstShown_) firstShown_ = Clock::now();
      QPointer<QDialog> target = dialog;
      QMetaObject::invokeMethod(
          this, [this, target] { answer(target); }, Qt::QueuedConnection);
    } else if (e->type() == QEvent::Hide && firstShown_) {
      inDialogs_ = millisSince(*firstShown_);
    }
    return false;
  }

 private:
  void answer(const QPointer<QDialog>& dialog) {
    if (dialog == nullptr || !dialog->isVisible()) return;
    if (auto* box = qobject_cast<QMessageBox*>(dialog.data())) {
      questions_.push_back(box->text().toStdString());
      if (QAbstractButton* yes = box->button(QMessageBox::Yes)) {
        yes->click();
        return;
      }
    } else if (auto* files = qobject_cast<QFileDialog*>(dialog.data())) {
      files->selectFile(QString::fromStdString(path_));
      static_cast<QDialog*>(files)->accept();
      return;
    }
    questions_.push_back("unexpected dialog: " + dialog->windowTitle().toStdString());
    dialog->reject();
  }

  std::string path_;
  std::vector<std::string> questions_;
  double inDialogs_ = 0;
  std::optional<Clock::time_point> firstShown_;
};

TEdit* documentView(const SkeinClient& skein) {
  auto* browser = dynamic_cast<TLBoxConnect*>(skein.window());
  return browser != nullptr && browser->BoxType == '0' ? browser->FileBox : nullptr;
}

// The document on the screen: its viewport painted now with the final text, so the time
// includes a paint whether or not the event loop already did one.
void paintNow(TEdit* view) {
  if (auto* area = qobject_cast<QAbstractScrollArea*>(view != nullptr ? view->HWindow() : nullptr))
    area->viewport()->repaint();
}

std::string readWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// What went wrong with one fetch, or empty when the document arrived whole.
std::string checkFetch(TEdit* view, const Document& doc, const std::string& overflowPath,
                       const DialogAnswers& answers, bool overflows) {
  if (view == nullptr) return "the window shows no document";
  const std::string_view shown = view->text();
  if (!overflows) {
    if (view->GetNumLines() != doc.lines) return "the view shows " + std::to_string(view->GetNumLines()) + " lines";
    if (shown != doc.expected) return "the view's text differs from the document";
    if (!answers.questions().empty()) return "a dialog came up";
    return {};
  }
  if (answers.questions().size() != 1 || answers.questions()[0] != TooLarge)
    return "the out-of-space question did not come once";
  const AppState& a = app();
  if (a.MEMOUT != 1 || a.SAVEDS != 1) return "the overflow file is not in use";
  if (shown.size() > app().platform.editCapacity ||
      doc.expected.compare(0, shown.size(), shown) != 0)
    return "the view does not hold the document's beginning";
  if (readWhole(overflowPath) != doc.expected) return "the overflow file differs from the document";
  return {};
}

void runSkein(benchmark::State& state, SkeinClient& skein, const BenchServer& server,
              const Document& doc, const std::string& overflowPath, bool overflows) {
  if (!skein.ready()) {
    state.SkipWithError(skein.problem().c_str());
    return;
  }
  DialogAnswers answers(overflowPath);
  auto fetchOnce = [&]() -> std::pair<double, std::string> {
    std::remove(overflowPath.c_str());
    answers.reset();
    const Clock::time_point t0 = Clock::now();
    const long shown = skein.open(Host, server.portText(), doc.selector, '0');
    TEdit* view = documentView(skein);
    paintNow(view);
    const double ms = millisSince(t0) - answers.dialogMillis();
    std::string why = shown < 0 ? skein.problem() : checkFetch(view, doc, overflowPath, answers, overflows);
    skein.closeWindow();
    return {ms, why};
  };
  const std::string key = doc.row + "/skein";
  // The first fetch of a run loads fonts and warms caches; it is not counted.
  if (samples()[key].empty() && !fetchOnce().second.empty()) {
    state.SkipWithError(fetchOnce().second.c_str());
    return;
  }
  for (auto _ : state) {
    auto [ms, why] = fetchOnce();
    if (!why.empty()) {
      state.SkipWithError(why.c_str());
      return;
    }
    state.SetIterationTime(ms / 1000.0);
    samples()[key].push_back(ms);
  }
}

void runPeer(benchmark::State& state, const std::vector<std::string>& argv, const std::string& key) {
  if (argv.front().empty()) {
    state.SkipWithError("program not found on PATH");
    return;
  }
  for (auto _ : state) {
    const Clock::time_point t0 = Clock::now();
    if (!runQuietly(argv)) {
      state.SkipWithError("the program failed");
      return;
    }
    const double ms = millisSince(t0);
    state.SetIterationTime(ms / 1000.0);
    samples()[key].push_back(ms);
  }
}

// Peak resident memory of a process, in MB; it must exit with 0.
void runMemory(benchmark::State& state, const std::vector<std::string>& argv, const std::string& key) {
  if (argv.front().empty()) {
    state.SkipWithError("program not found on PATH");
    return;
  }
  for (auto _ : state) {
    long peakKb = 0;
    const Clock::time_point t0 = Clock::now();
    if (!runMeasured(argv, peakKb)) {
      state.SkipWithError("the program failed (for Skein: not every line was shown)");
      return;
    }
    state.SetIterationTime(millisSince(t0) / 1000.0);
    const double mb = static_cast<double>(peakKb) / 1024.0;
    state.counters["peak_MB"] = mb;
    samples()[key].push_back(mb);
  }
}

struct Summary {
  double median = -1, min = -1, max = -1;
};
Summary summarise(const std::string& key) {
  auto it = samples().find(key);
  if (it == samples().end() || it->second.empty()) return {};
  std::vector<double> v = it->second;
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  const double median = n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
  return {median, v.front(), v.back()};
}

std::string formatted(const Summary& s, const char* unit) {
  if (s.median < 0) return "-";
  char out[96];
  std::snprintf(out, sizeof out, "%.1f %s [%.1f-%.1f]", s.median, unit, s.min, s.max);
  return out;
}

std::vector<std::string> peerArgs(const std::string& program, const BenchServer& server,
                                  const Document& doc, bool lynx) {
  const std::string url = "gopher://" + Host + ":" + server.portText() + "/0" + doc.selector;
  if (lynx) return {program, "-dump", "-width=200", url};
  return {program, "-s", "-o", "/dev/null", url};
}

}  // namespace

int runDocumentProbe(int argc, char** argv) {
  std::string spec;
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], ProbeFlag, std::strlen(ProbeFlag)) == 0) spec = argv[i] + std::strlen(ProbeFlag);
  if (spec.empty()) return -1;
  const std::size_t colon = spec.find(':');
  const std::size_t last = spec.rfind(':');
  if (colon == std::string::npos || last == colon) return 2;
  const std::string port = spec.substr(0, colon);
  const std::string selector = spec.substr(colon + 1, last - colon - 1);
  const long lines = std::atol(spec.c_str() + last + 1);
  SkeinClient skein(argc, argv);
  if (!skein.ready()) return 3;
  const long shown = skein.open(Host, port, selector, '0');
  paintNow(documentView(skein));
  return shown == lines ? 0 : 1;
}

void addDocuments(BenchServer& server) {
  for (auto [doc, bytes] : {std::pair{&smallDocument(), SmallBytes}, std::pair{&largeDocument(), LargeBytes}}) {
    std::string body = makeDocument(bytes);
    // The fetch shows each line with CR LF and drops the end mark: the view (and the
    // overflow file) hold the document without its last line.
    doc->expected = body.substr(0, body.size() - 3);
    doc->lines = static_cast<long>(std::count(body.begin(), body.end(), '\n'));
    server.setReply(doc->selector, std::move(body));
  }
}

void registerDocumentBenchmarks(const BenchServer& server, SkeinClient& skein,
                                const std::string& curl, const std::string& lynx,
                                const std::string& workDir) {
  const std::string overflowPath = workDir + "/overflow.txt";
  for (const Document* doc : {&smallDocument(), &largeDocument()}) {
    const bool overflows = doc == &largeDocument();
    auto add = [](const std::string& name, auto fn) {
      benchmark::RegisterBenchmark(name.c_str(), fn)
          ->Unit(benchmark::kMillisecond)
          ->UseManualTime()
          ->Iterations(1)
          ->Repetitions(Runs)
          ->ReportAggregatesOnly(true);
    };
    add(doc->row + "/curl", [&server, doc, curl](benchmark::State& st) {
      runPeer(st, peerArgs(curl, server, *doc, false), doc->row + "/curl");
    });
    add(doc->row + "/lynx", [&server, doc, lynx](benchmark::State& st) {
      runPeer(st, peerArgs(lynx, server, *doc, true), doc->row + "/lynx");
    });
    add(doc->row + "/skein", [&skein, &server, doc, overflowPath, overflows](benchmark::State& st) {
      runSkein(st, skein, server, *doc, overflowPath, overflows);
    });
  }
  const Document* doc = &smallDocument();
  const std::string probe = std::string(ProbeFlag) + server.portText() + ":" + doc->selector + ":" +
                            std::to_string(doc->lines);
  // This very program, by its own path: "/proc/self/exe" would name whatever runs it.
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  benchmark::RegisterBenchmark("peak memory/skein", [probe, self](benchmark::State& st) {
    runMemory(st, {self, probe}, "peak memory/skein");
  })->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(Runs)->ReportAggregatesOnly(true);
  benchmark::RegisterBenchmark("peak memory/lynx", [&server, doc, lynx](benchmark::State& st) {
    runMemory(st, peerArgs(lynx, server, *doc, true), "peak memory/lynx");
  })->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(Runs)->ReportAggregatesOnly(true);
}

bool printDocumentReport() {
  bool allMet = true;
  std::printf("\nDocuments: median [min-max] of %d runs each\n", Runs);
  for (const Document* doc : {&smallDocument(), &largeDocument()}) {
    const Summary skein = summarise(doc->row + "/skein");
    const Summary lynx = summarise(doc->row + "/lynx");
    const Summary curl = summarise(doc->row + "/curl");
    std::printf("%-16s skein %-26s lynx -dump %-26s curl %s\n", doc->row.c_str(),
                formatted(skein, "ms").c_str(), formatted(lynx, "ms").c_str(), formatted(curl, "ms").c_str());
    if (skein.median > 0 && lynx.median > 0) {
      const double ratio = skein.median / lynx.median;
      const bool met = ratio <= TimeTarget;
      allMet = allMet && met;
      std::printf("%-16s skein/lynx = %.3f (target <= %.1f: %s)\n", "", ratio, TimeTarget, met ? "met" : "NOT met");
    } else {
      allMet = false;
    }
  }
  const Summary skein = summarise("peak memory/skein");
  const Summary lynx = summarise("peak memory/lynx");
  std::printf("%-16s skein %-26s lynx -dump %s\n", "peak memory 5 MB", formatted(skein, "MB").c_str(),
              formatted(lynx, "MB").c_str());
  if (skein.median > 0) {
    const bool met = skein.median <= MemoryTargetMb;
    allMet = allMet && met;
    std::printf("%-16s skein = %.1f MB (target <= %.0f MB: %s)\n", "", skein.median, MemoryTargetMb, met ? "met" : "NOT met");
  } else {
    allMet = false;
  }
  return allMet;
}
