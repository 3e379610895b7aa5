// Fetch-and-display benchmarks: a 100,000-entry menu here, the documents in DocumentBench,
// fetched from a loopback server by Skein (the real widgets, offscreen, from the pending
// request to the filled window) and, in the same run, by curl and by `lynx -dump` as
// yardsticks. After the usual table it prints Skein's time as a ratio of lynx's and curl's.
//
// Run through `make bench` (scripts/run-bench.sh), or directly:
//   build/skein_bench [--benchmark_filter=menu] [--benchmark_min_time=2]

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QDir>
#include <QTemporaryDir>
#include <QtGlobal>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "BenchServer.h"
#include "DocumentBench.h"
#include "ExternalClient.h"
#include "Payloads.h"
#include "SkeinClient.h"

namespace {

constexpr std::size_t MenuEntries = 100'000;
constexpr double MenuTarget = 0.2;  // Skein's time at most this many times lynx's
const std::string Host = "127.0.0.1";

struct Item {
  std::string name;      // "menu"
  std::string selector;
  char type;             // '0' or '1'
  std::size_t bytes;     // size of the reply
  long expectedCount;    // lines or entries Skein must show
};

std::string gopherUrl(const BenchServer& server, const Item& item) {
  return "gopher://" + Host + ":" + server.portText() + "/" + item.type + item.selector;
}

void runExternal(benchmark::State& state, const std::vector<std::string>& argv,
                 const Item& item) {
  if (argv.front().empty()) {
    state.SkipWithError("program not found on PATH");
    return;
  }
  for (auto _ : state) {
    if (!runQuietly(argv)) {
      state.SkipWithError("the program failed");
      return;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * item.bytes));
}

void runSkein(benchmark::State& state, SkeinClient& skein, const BenchServer& server,
              const Item& item) {
  if (!skein.ready()) {
    state.SkipWithError(skein.problem().c_str());
    return;
  }
  for (auto _ : state) {
    long shown = skein.open(Host, server.portText(), item.selector, item.type);
    state.PauseTiming();
    skein.closeWindow();
    if (shown != item.expectedCount) {
      std::string why = shown < 0 ? skein.problem()
                                  : "showed " + std::to_string(shown) + " instead of " +
                                        std::to_string(item.expectedCount);
      state.SkipWithError(why.c_str());
      return;
    }
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * item.bytes));
}

// Passes everything to the console and keeps each benchmark's real time per iteration.
class RecordingReporter : public benchmark::ConsoleReporter {
 public:
  // Colours only on a terminal, so a log or a pipe gets plain text.
  RecordingReporter() : ConsoleReporter(::isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred || run.run_type != Run::RT_Iteration) continue;
      std::string name = run.benchmark_name();
      name = name.substr(0, name.find("/real_time"));
      millis_[name] = run.GetAdjustedRealTime() *
                      (run.time_unit == benchmark::kMillisecond   ? 1.0
                       : run.time_unit == benchmark::kMicrosecond ? 1e-3
                       : run.time_unit == benchmark::kNanosecond  ? 1e-6
                                                                  : 1e3);
    }
    ConsoleReporter::ReportRuns(runs);
  }
  // Milliseconds, or a negative value when the benchmark did not run.
  double millis(const std::string& name) const {
    auto it = millis_.find(name);
    return it == millis_.end() ? -1.0 : it->second;
  }

 private:
  std::map<std::string, double> millis_;
};

void printRatios(const RecordingReporter& r, const std::string& item, double target) {
  double skein = r.millis(item + "/skein");
  double lynx = r.millis(item + "/lynx");
  double curl = r.millis(item + "/curl");
  auto ms = [](double v) { return v < 0 ? std::string("-") : std::to_string(v).substr(0, 8); };
  std::printf("%-9s skein %10s ms   lynx -dump %10s ms   curl %10s ms\n", item.c_str(),
              ms(skein).c_str(), ms(lynx).c_str(), ms(curl).c_str());
  if (skein > 0 && lynx > 0)
    std::printf("%-9s skein/lynx = %.3f (target <= %.1f: %s)\n", "", skein / lynx, target,
                skein / lynx <= target ? "met" : "NOT met");
  if (skein > 0 && curl > 0) std::printf("%-9s skein/curl = %.3f\n", "", skein / curl);
  if (lynx > 0 && curl > 0) std::printf("%-9s lynx/curl  = %.3f\n", "", lynx / curl);
}

}  // namespace

int main(int argc, char** argv) {
  // The memory benchmark starts this program again to show one document in a fresh process.
  if (const int probe = runDocumentProbe(argc, argv); probe >= 0) return probe;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Skein's working and configuration directories point into a fresh temporary directory,
  // so the benchmark never touches the settings of the user who runs it.
  QTemporaryDir sandbox(QDir::tempPath() + "/skein-bench-XXXXXX");
  if (!sandbox.isValid()) {
    std::fprintf(stderr, "skein_bench: cannot make a temporary directory\n");
    return 2;
  }
  QDir(sandbox.path()).mkpath("config");
  QDir(sandbox.path()).mkpath("tmp");
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(sandbox.path() + "/config"));
  qputenv("TEMP", QFile::encodeName(sandbox.path() + "/tmp"));

  benchmark::Initialize(&argc, argv);

  BenchServer server;
  if (!server.ok()) {
    std::fprintf(stderr, "skein_bench: cannot listen on 127.0.0.1\n");
    return 2;
  }
  std::string menu = makeMenu(MenuEntries, Host, server.portText());
  const std::vector<Item> items = {
      {"menu", "/bench/menu", '1', menu.size(), static_cast<long>(MenuEntries)},
  };
  server.setReply(items[0].selector, std::move(menu));
  addDocuments(server);
  server.start();

  SkeinClient skein(argc, argv);
  const std::string curl = findProgram("curl");
  const std::string lynx = findProgram("lynx");

  registerDocumentBenchmarks(server, skein, curl, lynx, sandbox.path().toStdString() + "/tmp");
  for (const Item& item : items) {
    const std::string url = gopherUrl(server, item);
    benchmark::RegisterBenchmark((item.name + "/curl").c_str(),
                                 [&curl, url, it = &item](benchmark::State& st) {
                                   runExternal(st, {curl, "-s", "-o", "/dev/null", url}, *it);
                                 })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark((item.name + "/lynx").c_str(),
                                 [&lynx, url, it = &item](benchmark::State& st) {
                                   runExternal(st, {lynx, "-dump", "-width=200", url}, *it);
                                 })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark((item.name + "/skein").c_str(),
                                 [&skein, &server, it = &item](benchmark::State& st) {
                                   runSkein(st, skein, server, *it);
                                 })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
  }

  RecordingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\n");
  printRatios(reporter, "menu", MenuTarget);
  printDocumentReport();
  benchmark::Shutdown();
  return 0;
}
