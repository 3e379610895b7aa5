// The benchmarks of what a user waits for: menus, documents, a large binary and the start-up,
// each fetched from a loopback server by Skein (its real widgets and code path) and, in the
// same run, by curl and `lynx -dump` as yardsticks. Every bench/*.cpp file registers its items
// (bench/Harness.h); after the usual table the run prints every target row as a ratio of
// medians.
//
// Run through `make bench` (scripts/run-bench.sh), or directly:
//   build/skein_bench [--benchmark_filter=menu] [--benchmark_repetitions=7]

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QString>
#include <QtGlobal>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "BenchServer.h"
#include "DocumentBench.h"
#include "ExternalClient.h"
#include "Harness.h"
#include "SkeinClient.h"

namespace {

// The directory this program lives in: the skein program is built beside it.
std::string ownDirectory() {
  std::vector<char> buf(4096);
  const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size() - 1);
  if (n <= 0) return ".";
  std::string path(buf.data(), static_cast<std::size_t>(n));
  return path.substr(0, path.rfind('/'));
}

bool given(int argc, char** argv, const char* flag) {
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], flag, std::strlen(flag)) == 0) return true;
  return false;
}

// The offscreen platform warns on every window it cannot size by hints; nothing in a
// benchmark depends on that, and thousands of such lines would bury the figures.
QtMessageHandler qtDefault = nullptr;
void quieterQt(QtMsgType type, const QMessageLogContext& where, const QString& text) {
  if (text.contains(QLatin1String("propagateSizeHints"))) return;
  if (qtDefault != nullptr) qtDefault(type, where, text);
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  qtDefault = qInstallMessageHandler(quieterQt);
  // The memory row starts this program again to show one document in a fresh process.
  if (const int probe = runDocumentProbe(argc, argv); probe >= 0) return probe;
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

  // Nine repetitions, interleaved, and only their median, minimum and maximum on the
  // console, unless the command line says otherwise.
  std::vector<char*> args(argv, argv + argc);
  std::string repetitions = "--benchmark_repetitions=9";
  std::string interleave = "--benchmark_enable_random_interleaving=true";
  std::string aggregates = "--benchmark_display_aggregates_only=true";
  if (!given(argc, argv, "--benchmark_repetitions")) args.push_back(repetitions.data());
  if (!given(argc, argv, "--benchmark_enable_random_interleaving"))
    args.push_back(interleave.data());
  if (!given(argc, argv, "--benchmark_display_aggregates_only"))
    args.push_back(aggregates.data());
  int count = static_cast<int>(args.size());
  args.push_back(nullptr);
  benchmark::Initialize(&count, args.data());

  BenchServer server;
  if (!server.ok()) {
    std::fprintf(stderr, "skein_bench: cannot listen on 127.0.0.1\n");
    return 2;
  }
  SkeinClient skein(count, args.data());
  const std::string workDir = (sandbox.path() + "/tmp").toStdString();
  skein.setWorkingDirectory(workDir);
  bench::Context context{server,
                         skein,
                         findProgram("curl"),
                         findProgram("lynx"),
                         ownDirectory() + "/skein",
                         sandbox.path().toStdString(),
                         workDir};
  bench::registerAll(context);
  server.start();
  bench::runAndReport();
  benchmark::Shutdown();
  return 0;
}
