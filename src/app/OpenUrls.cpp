// Opening gopher:// addresses from the command line or from a later start on this display.

#include <iterator>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "app/TMainWindow.h"
#include "app/MessageTexts.h"
#include "net/GopherUrl.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/windows/MDIFrame.h"

void TMainWindow::queueAddresses(std::vector<std::string> addresses) {
  PendingUrls.insert(PendingUrls.end(), std::make_move_iterator(addresses.begin()),
                     std::make_move_iterator(addresses.end()));
}

void TMainWindow::OpenPendingUrls() {
  // Taken one at a time from the front: a window's fetch runs the event loop, and the
  // addresses keep their order however they arrive.
  while (!PendingUrls.empty()) {
    const std::string text = std::move(PendingUrls.front());
    PendingUrls.erase(PendingUrls.begin());
    const auto parsed = parseGopherUrl(text);
    if (const auto* bad = std::get_if<GopherUrlError>(&parsed)) {
      MessageBox(this, bad->message, msgtext::Sorry, MB_OK);
      continue;
    }
    const GopherUrl& url = std::get<GopherUrl>(parsed);
    OpenSite(siteRecord(url), url.title, url.search);
  }
}
