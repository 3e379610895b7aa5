#include "Harness.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>

#include "ExternalClient.h"

namespace bench {

namespace {

std::vector<std::function<void(Context&)>>& registrations() {
  static std::vector<std::function<void(Context&)>> list;
  return list;
}

std::vector<Target>& targets() {
  static std::vector<Target> rows;
  return rows;
}

double toMillis(double value, benchmark::TimeUnit unit) {
  switch (unit) {
    case benchmark::kNanosecond: return value * 1e-6;
    case benchmark::kMicrosecond: return value * 1e-3;
    case benchmark::kMillisecond: return value;
    case benchmark::kSecond: return value * 1e3;
  }
  return value;
}

struct Stats {
  double median = -1, min = -1, max = -1;
};

struct Figures {
  Stats millis, megabytes;
  std::string failure;
  const Stats& in(Unit unit) const { return unit == Unit::PeakMegabytes ? megabytes : millis; }
};

void note(Stats& s, const std::string& aggregate, double value) {
  if (aggregate == "median") s.median = value;
  if (aggregate == "min") s.min = value;
  if (aggregate == "max") s.max = value;
}

// Passes everything to the console and keeps the median, minimum and maximum of each
// benchmark, or why it failed.
class Reporter : public benchmark::ConsoleReporter {
 public:
  // Colours only on a terminal, so a log or a pipe gets plain text.
  Reporter() : ConsoleReporter(::isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      Figures& f = figures_[run.run_name.function_name];
      if (run.error_occurred) {
        f.failure = run.error_message;
        continue;
      }
      if (run.run_type != Run::RT_Aggregate) continue;
      note(f.millis, run.aggregate_name, toMillis(run.GetAdjustedRealTime(), run.time_unit));
      if (auto peak = run.counters.find(PeakCounter); peak != run.counters.end())
        note(f.megabytes, run.aggregate_name, peak->second.value);
    }
    ConsoleReporter::ReportRuns(runs);
  }

  const Figures* find(const std::string& name) const {
    auto it = figures_.find(name);
    return it == figures_.end() ? nullptr : &it->second;
  }

 private:
  std::map<std::string, Figures> figures_;
};

std::string describe(const Figures* f, Unit unit) {
  if (f == nullptr) return "not run";
  if (!f->failure.empty()) return "FAILED: " + f->failure;
  const Stats& s = f->in(unit);
  if (s.median < 0) return "no figures";
  char text[96];
  std::snprintf(text, sizeof text, "%.1f %s [%.1f-%.1f]", s.median,
                unit == Unit::PeakMegabytes ? "MB" : "ms", s.min, s.max);
  return text;
}

bool usable(const Figures* f, Unit unit) {
  return f != nullptr && f->failure.empty() && f->in(unit).median > 0;
}

void printTargets(const Reporter& r) {
  std::printf("\nTargets (medians; [min-max] of the repetitions):\n");
  std::printf("%-34s %-30s %-30s %-16s %-9s %s\n", "item", "Skein", "yardstick", "", "ratio",
              "target");
  int met = 0, missed = 0;
  std::stable_sort(targets().begin(), targets().end(),
                   [](const Target& a, const Target& b) { return a.order < b.order; });
  for (const Target& t : targets()) {
    const Figures* m = r.find(t.measured);
    const Figures* y = r.find(t.yardstick);
    std::string ratio = "-", verdict = "not measured";
    const bool absolute = t.unit != Unit::Millis;
    if (usable(m, t.unit) && usable(y, t.unit)) {
      char text[32];
      std::snprintf(text, sizeof text, "%.3f", m->in(t.unit).median / y->in(t.unit).median);
      ratio = text;
    }
    if (usable(m, t.unit) && (absolute || usable(y, t.unit))) {
      const double value = absolute ? m->in(t.unit).median
                                    : m->in(t.unit).median / y->in(t.unit).median;
      const bool ok = value <= t.target;
      verdict = ok ? "met" : "NOT met";
      if (t.target > 0) ++(ok ? met : missed);
    } else if (t.target > 0) {
      ++missed;
    }
    char target[48];
    if (t.target > 0)
      std::snprintf(target, sizeof target, "<= %g%s: %s", t.target,
                    !absolute ? "" : t.unit == Unit::PeakMegabytes ? " MB" : " ms",
                    verdict.c_str());
    else
      std::snprintf(target, sizeof target, "(no target)");
    std::printf("%-34s %-30s %-30s %-16s %-9s %s\n", t.item.c_str(), describe(m, t.unit).c_str(),
                describe(y, t.unit).c_str(), ("(" + t.against + ")").c_str(), ratio.c_str(),
                target);
  }
  std::printf("%d of %d targets met\n", met, met + missed);
}

double pick(const std::vector<double>& v, bool smallest) {
  if (v.empty()) return 0;
  return smallest ? *std::min_element(v.begin(), v.end()) : *std::max_element(v.begin(), v.end());
}

}  // namespace

benchmark::internal::Benchmark* timed(const std::string& name,
                                      std::function<void(benchmark::State&)> body,
                                      bool manualTime) {
  auto* b = benchmark::RegisterBenchmark(name.c_str(), std::move(body));
  b->Unit(benchmark::kMillisecond)
      ->ComputeStatistics("min", [](const std::vector<double>& v) { return pick(v, true); })
      ->ComputeStatistics("max", [](const std::vector<double>& v) { return pick(v, false); });
  if (manualTime)
    b->UseManualTime();
  else
    b->UseRealTime();
  return b;
}

void addTarget(Target row) { targets().push_back(std::move(row)); }

Registrar::Registrar(std::function<void(Context&)> registration) {
  registrations().push_back(std::move(registration));
}

void registerAll(Context& context) {
  for (const auto& registration : registrations()) registration(context);
}

void runAndReport() {
  Reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  printTargets(reporter);
}

void runSkeinFetch(benchmark::State& state, Context& c, const std::string& selector, char type,
                   long expected) {
  if (!c.skein.ready()) {
    state.SkipWithError(c.skein.problem().c_str());
    return;
  }
  for (auto _ : state) {
    const long shown = c.skein.open(Host, c.server.portText(), selector, type);
    state.PauseTiming();
    c.skein.closeWindow();
    if (shown != expected) {
      const std::string why = shown < 0 ? c.skein.problem()
                                        : "showed " + std::to_string(shown) + " instead of " +
                                              std::to_string(expected);
      state.SkipWithError(why.c_str());
      return;
    }
    state.ResumeTiming();
  }
}

void runProcess(benchmark::State& state, const std::vector<std::string>& argv,
                const std::function<std::string()>& check) {
  if (argv.front().empty()) {
    state.SkipWithError("program not found on PATH");
    return;
  }
  for (auto _ : state) {
    if (!runQuietly(argv)) {
      state.SkipWithError((argv.front() + " failed").c_str());
      return;
    }
    if (check) {
      state.PauseTiming();
      const std::string problem = check();
      state.ResumeTiming();
      if (!problem.empty()) {
        state.SkipWithError(problem.c_str());
        return;
      }
    }
  }
}

}  // namespace bench
