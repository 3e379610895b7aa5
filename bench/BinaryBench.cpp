// A 100 MB binary item saved to disk: Skein from Enter in its save dialog to the completion
// box, against curl writing the same bytes to a file. Every iteration compares the file
// with what the server sent.

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <unistd.h>

#include "Harness.h"
#include "Payloads.h"

namespace {

constexpr std::size_t BinaryBytes = 100 * 1000 * 1000;

// Empty when the file holds exactly `expected`, else what is wrong with it. The file goes.
std::string checkAndRemove(const std::string& path, const std::string& expected) {
  std::string problem;
  {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
      problem = "no file at " + path;
    } else {
      const std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      if (got.size() != expected.size())
        problem = "the file has " + std::to_string(got.size()) + " bytes, not " +
                  std::to_string(expected.size());
      else if (got != expected)
        problem = "the file's bytes differ from the server's";
    }
  }
  ::unlink(path.c_str());
  return problem;
}

void registerBinary(bench::Context& c) {
  const std::string selector = "/bench/big.bin";
  auto payload = std::make_shared<const std::string>(makeBinary(BinaryBytes));
  c.server.setReply(selector, *payload);
  // The save dialog proposes the working directory and the selector's last component.
  const std::string skeinFile = c.workDir + "/big.bin";
  const std::string curlFile = c.sandbox + "/curl.bin";
  const std::string url = c.url('9', selector);

  bench::timed(
      "binary100M/skein",
      [&c, selector, skeinFile, payload](benchmark::State& st) {
        if (!c.skein.ready()) {
          st.SkipWithError(c.skein.problem().c_str());
          return;
        }
        for (auto _ : st) {
          ::unlink(skeinFile.c_str());
          const double seconds = c.skein.download(bench::Host, c.server.portText(), selector);
          const std::string problem =
              seconds < 0 ? c.skein.problem() : checkAndRemove(skeinFile, *payload);
          if (!problem.empty()) {
            st.SkipWithError(problem.c_str());
            return;
          }
          st.SetIterationTime(seconds);
        }
      },
      true);
  bench::timed("binary100M/curl", [&c, url, curlFile, payload](benchmark::State& st) {
    bench::runProcess(st, {c.curl, "-s", "-o", curlFile, url},
                      [curlFile, payload] { return checkAndRemove(curlFile, *payload); });
  });
  bench::addTarget({"100 MB binary", "binary100M/skein", "binary100M/curl", "curl", 1.3, 30});
}

const bench::Registrar binary(registerBinary);

}  // namespace
