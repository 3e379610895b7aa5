// The text document: 5 MB fetched into a browser window, against lynx -dump and curl.

#include "Harness.h"
#include "Payloads.h"

namespace {

constexpr std::size_t DocumentBytes = 5'000'000;

void registerDocuments(bench::Context& c) {
  const std::string selector = "/bench/document.txt";
  std::string document = makeDocument(DocumentBytes);
  long lines = 0;
  for (char ch : document) lines += ch == '\n';
  // The end mark is not shown, and the view counts the empty line after the last line end.
  c.server.setReply(selector, std::move(document));
  const std::string url = c.url('0', selector);
  bench::timed("document5M/skein", [&c, selector, lines](benchmark::State& st) {
    bench::runSkeinFetch(st, c, selector, '0', lines);
  });
  bench::timed("document5M/lynx", [&c, url](benchmark::State& st) {
    bench::runProcess(st, {c.lynx, "-dump", "-width=200", url});
  });
  bench::timed("document5M/curl", [&c, url](benchmark::State& st) {
    bench::runProcess(st, {c.curl, "-s", "-o", "/dev/null", url});
  });
  bench::addTarget({"5 MB document", "document5M/skein", "document5M/lynx", "lynx -dump", 0.6, 10});
}

const bench::Registrar documents(registerDocuments);

}  // namespace
