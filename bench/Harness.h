#pragma once
// The shared frame of the benchmarks: the loopback server, Skein and its peers, the sandbox,
// and the table of targets that closes every run. Each bench/*.cpp file registers its items
// and its target rows with a static Registrar; main() (FetchBench.cpp) runs them all.
//
//   void registerMenus(bench::Context& c) {
//     c.server.setReply("/m", makeMenu(...));
//     bench::timed("menu100k/skein", [&c](benchmark::State& st) { ... });
//     bench::addTarget({"100,000-entry menu", "menu100k/skein", "menu100k/lynx", "lynx -dump", 0.1});
//   }
//   const bench::Registrar menus(registerMenus);

#include <benchmark/benchmark.h>

#include <functional>
#include <string>
#include <vector>

#include "BenchServer.h"
#include "SkeinClient.h"

namespace bench {

inline const std::string Host = "127.0.0.1";

// What every item's registration gets. All of it lives for the whole run.
struct Context {
  BenchServer& server;
  SkeinClient& skein;
  std::string curl;     // full paths, empty when not installed
  std::string lynx;
  std::string program;  // the skein program next to skein_bench, for whole-process runs
  std::string sandbox;  // a fresh directory, removed after the run
  std::string workDir;  // Skein's working directory (TEMP) inside the sandbox

  std::string url(char type, const std::string& selector) const {
    return "gopher://" + Host + ":" + server.portText() + "/" + type + selector;
  }
};

// Registers a benchmark timed in real milliseconds whose report keeps the median, the
// minimum and the maximum of its repetitions. Manual timing (SetIterationTime) when asked.
benchmark::internal::Benchmark* timed(const std::string& name,
                                      std::function<void(benchmark::State&)> body,
                                      bool manualTime = false);

// The counter in which a benchmark reports a process's peak resident memory, in MB.
inline constexpr const char* PeakCounter = "peak_MB";

// What a row compares: real time (ms) as a ratio, real time (ms) against a limit of its own,
// or the peak memory counter (MB).
enum class Unit { Millis, MillisAbsolute, PeakMegabytes };

// One row of the closing table: measured's median as a ratio of yardstick's, met when at
// most `target`; a row without a target (0) is shown for comparison only. A memory row is
// met when measured's median itself is at most `target` MB, a MillisAbsolute row when it is
// at most `target` ms; the ratio is shown beside them.
struct Target {
  std::string item;       // "100,000-entry menu"
  std::string measured;   // benchmark name: "menu100k/skein"
  std::string yardstick;  // benchmark name: "menu100k/lynx"
  std::string against;    // how the row names the yardstick: "lynx -dump"
  double target;
  int order = 0;  // rows print by this, then in the order added
  Unit unit = Unit::Millis;
};
void addTarget(Target row);

// A file's registration function, run once the server listens and Skein is up; rows print
// in the order of registration (files in link order, rows in the order each file adds them).
struct Registrar {
  explicit Registrar(std::function<void(Context&)> registration);
};

// Used by main(): runs every registration; then runs the benchmarks and prints the table.
void registerAll(Context& context);
void runAndReport();

// Skein fetches the item into a browser window per iteration (closing it is not timed) and
// must show exactly `expected` lines or entries.
void runSkeinFetch(benchmark::State& state, Context& c, const std::string& selector, char type,
                   long expected);

// The peers run as processes: every iteration must exit with 0; `check` (not timed) may
// look at what the run produced.
void runProcess(benchmark::State& state, const std::vector<std::string>& argv,
                const std::function<std::string()>& check = {});

}  // namespace bench
