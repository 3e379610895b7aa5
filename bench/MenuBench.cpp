// Menus of 1,000, 100,000 and 1,000,000 entries fetched into a browser window, against
// lynx -dump (the largest only against Skein's own 100,000-entry time: it must grow no
// faster than the menu) and curl.

#include "Harness.h"
#include "Payloads.h"

namespace {

struct Menu {
  const char* name;
  std::size_t entries;
  bool withLynx;  // lynx takes minutes over the largest menu
};

void registerMenus(bench::Context& c) {
  const Menu menus[] = {{"menu1k", 1'000, true}, {"menu100k", 100'000, true},
                        {"menu1M", 1'000'000, false}};
  for (const Menu& m : menus) {
    const std::string selector = std::string("/bench/") + m.name;
    c.server.setReply(selector, makeMenu(m.entries, bench::Host, c.server.portText()));
    const std::string url = c.url('1', selector);
    const long entries = static_cast<long>(m.entries);
    const std::string name = m.name;
    bench::timed(name + "/skein", [&c, selector, entries](benchmark::State& st) {
      bench::runSkeinFetch(st, c, selector, '1', entries);
    });
    if (m.withLynx) {
      bench::timed(name + "/lynx", [&c, url](benchmark::State& st) {
        bench::runProcess(st, {c.lynx, "-dump", "-width=200", url});
      });
    }
    bench::timed(name + "/curl", [&c, url](benchmark::State& st) {
      bench::runProcess(st, {c.curl, "-s", "-o", "/dev/null", url});
    });
  }
  bench::addTarget({"1,000-entry menu", "menu1k/skein", "menu1k/lynx", "lynx -dump", 0, 35});
  bench::addTarget({"100,000-entry menu", "menu100k/skein", "menu100k/lynx", "lynx -dump", 0.1, 40});
  bench::addTarget({"1,000,000-entry menu", "menu1M/skein", "menu100k/skein", "Skein, 100k", 11, 50});
}

const bench::Registrar menus(registerMenus);

}  // namespace
