// The text documents: 5 MB, and 22 MB that outgrows the view (the out-of-space question
// answered Yes and a file given; the time spent in the dialogs left out), fetched by Skein
// into a browser window and painted, against lynx -dump and curl; and the peak memory of a
// fresh process that shows the 5 MB document, against lynx -dump's.

#include "DocumentBench.h"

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
#include <optional>
#include <string>
#include <vector>

#include "ExternalClient.h"
#include "Harness.h"
#include "Payloads.h"
#include "app/AppState.h"
#include "browser/TLBoxConnect.h"
#include "documents/TFileEd.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t SmallBytes = 5'000'000;
constexpr std::size_t LargeBytes = 22'000'000;
const char* const ProbeFlag = "--document-probe=";  // port:selector:lines
const char* const TooLarge = "File too large to display completely. Save it to disk?";

struct Document {
  std::string name;      // benchmark prefix: "document5M"
  std::string row;       // target row: "5 MB document"
  std::string selector;
  std::size_t bytes;
  bool overflows;        // larger than the view holds
  std::string expected;  // what the view and the overflow file hold between them
  long lines = 0;        // lines of the view when the whole document fits
};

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
  return browser != nullptr && browser->boxType() == '0' ? browser->documentView() : nullptr;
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
                       const DialogAnswers& answers) {
  if (view == nullptr) return "the window shows no document";
  const std::string_view shown = view->text();
  if (!doc.overflows) {
    if (view->GetNumLines() != doc.lines)
      return "the view shows " + std::to_string(view->GetNumLines()) + " lines";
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

void runSkein(benchmark::State& state, bench::Context& c, const Document& doc) {
  if (!c.skein.ready()) {
    state.SkipWithError(c.skein.problem().c_str());
    return;
  }
  const std::string overflowPath = c.workDir + "/overflow.txt";
  DialogAnswers answers(overflowPath);
  auto fetchOnce = [&]() -> std::pair<double, std::string> {
    std::remove(overflowPath.c_str());
    answers.reset();
    const Clock::time_point t0 = Clock::now();
    const long shown = c.skein.open(bench::Host, c.server.portText(), doc.selector, '0');
    TEdit* view = documentView(c.skein);
    paintNow(view);
    const double ms = millisSince(t0) - answers.dialogMillis();
    std::string why = shown < 0 ? c.skein.problem() : checkFetch(view, doc, overflowPath, answers);
    c.skein.closeWindow();
    return {ms, why};
  };
  // The first fetch of a repetition loads fonts and warms caches; it is not counted.
  if (const std::string why = fetchOnce().second; !why.empty()) {
    state.SkipWithError(why.c_str());
    return;
  }
  for (auto _ : state) {
    auto [ms, why] = fetchOnce();
    if (!why.empty()) {
      state.SkipWithError(why.c_str());
      return;
    }
    state.SetIterationTime(ms / 1000.0);
  }
}

// Peak resident memory of a process, in MB, as the counter the closing table reads; the
// process must exit with 0.
void runMemory(benchmark::State& state, const std::vector<std::string>& argv) {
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
    state.counters[bench::PeakCounter] = static_cast<double>(peakKb) / 1024.0;
  }
}

std::vector<Document>& documents() {
  static std::vector<Document> docs = {
      {"document5M", "5 MB document", "/bench/document.txt", SmallBytes, false, {}},
      {"document22M", "22 MB document, to the end", "/bench/large.txt", LargeBytes, true, {}},
  };
  return docs;
}

void registerDocuments(bench::Context& c) {
  int order = 10;
  for (Document& doc : documents()) {
    std::string body = makeDocument(doc.bytes);
    // The fetch shows each line with CR LF and drops the end mark: the view (and the
    // overflow file) hold the document without its last line.
    doc.expected = body.substr(0, body.size() - 3);
    doc.lines = static_cast<long>(std::count(body.begin(), body.end(), '\n'));
    c.server.setReply(doc.selector, std::move(body));
    const std::string url = c.url('0', doc.selector);
    const Document* d = &doc;
    bench::timed(doc.name + "/skein", [&c, d](benchmark::State& st) { runSkein(st, c, *d); }, true);
    bench::timed(doc.name + "/lynx", [&c, url](benchmark::State& st) {
      bench::runProcess(st, {c.lynx, "-dump", "-width=200", url});
    });
    bench::timed(doc.name + "/curl", [&c, url](benchmark::State& st) {
      bench::runProcess(st, {c.curl, "-s", "-o", "/dev/null", url});
    });
    bench::addTarget({doc.row, doc.name + "/skein", doc.name + "/lynx", "lynx -dump", 0.6, order++});
  }

  const Document& small = documents().front();
  const std::string probe = std::string(ProbeFlag) + c.server.portText() + ":" + small.selector +
                            ":" + std::to_string(small.lines);
  // This very program, by its own path: "/proc/self/exe" would name whatever runs it.
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  const std::string url = c.url('0', small.selector);
  bench::timed("memory5M/skein", [probe, self](benchmark::State& st) {
    runMemory(st, {self, probe});
  }, true)->Iterations(1);
  bench::timed("memory5M/lynx", [&c, url](benchmark::State& st) {
    runMemory(st, {c.lynx, "-dump", "-width=200", url});
  }, true)->Iterations(1);
  bench::Target memory{"peak memory, 5 MB document", "memory5M/skein", "memory5M/lynx",
                       "lynx -dump", 50, order++};
  memory.unit = bench::Unit::PeakMegabytes;
  bench::addTarget(memory);
}

const bench::Registrar registrar(registerDocuments);

}  // namespace

int runDocumentProbe(int argc, char** argv) {
  std::string spec;
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], ProbeFlag, std::strlen(ProbeFlag)) == 0)
      spec = argv[i] + std::strlen(ProbeFlag);
  if (spec.empty()) return -1;
  const std::size_t colon = spec.find(':');
  const std::size_t last = spec.rfind(':');
  if (colon == std::string::npos || last == colon) return 2;
  const std::string port = spec.substr(0, colon);
  const std::string selector = spec.substr(colon + 1, last - colon - 1);
  const long lines = std::atol(spec.c_str() + last + 1);
  SkeinClient skein(argc, argv);
  if (!skein.ready()) return 3;
  const long shown = skein.open(bench::Host, port, selector, '0');
  paintNow(documentView(skein));
  return shown == lines ? 0 : 1;
}
