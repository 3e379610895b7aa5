// The frame's browsing commands beyond the menu bar: an address typed or dropped, back to the
// window an item was opened from, up to the parent menu, the same item again, and text zoom.

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "actions/ActionDialogs.h"
#include "app/AppState.h"
#include "app/MessageTexts.h"
#include "app/TMainWindow.h"
#include "app/Transfer.h"
#include "browser/TLBoxConnect.h"
#include "net/GopherUrl.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/windows/MDIFrame.h"
#include "platform/windows/Window.h"
#include "platform/windows/WindowsObject.h"

namespace {

constexpr char OpenAddressCaption[] = "Open Address";
constexpr char OpenAddressPrompt[] = "Gopher address:";
// Room for the longest address an item can have: host, port, a selector and search words
// escaped three bytes for one.
constexpr int AddressFieldMax = 2048;

// The address of the item the window shows; empty for the bookmark window and none at all.
std::string addressOf(const TWindow* window) {
  const auto* browser = dynamic_cast<const TLBoxConnect*>(window);
  return browser != nullptr ? browser->address() : std::string();
}

std::optional<GopherUrl> itemOf(const TWindow* window) {
  const auto parsed = parseGopherUrl(addressOf(window));
  if (const auto* url = std::get_if<GopherUrl>(&parsed)) return *url;
  return std::nullopt;
}

bool isGopherLink(std::string_view item) {
  constexpr std::string_view Scheme = "gopher://";
  if (item.size() < Scheme.size()) return false;
  return std::equal(Scheme.begin(), Scheme.end(), item.begin(),
                    [](char a, char b) { return a == (b >= 'A' && b <= 'Z' ? b - 'A' + 'a' : b); });
}

}  // namespace

void TMainWindow::SetupWindow() {
  TMDIFrame::SetupWindow();
  auto bind = [this](std::initializer_list<const char*> keys, std::function<void()> command) {
    for (const char* key : keys)
      bindKey(key, [this, command] {
        deliverShownBeforeCommand();
        command();
      }, KeyScope::Window);
  };
  bind({"Ctrl+L"}, [this] { OpenAddress(); });
  bind({"Alt+Left"}, [this] { GoBack(); });
  bind({"Alt+Up"}, [this] { GoUp(); });
  bind({"Ctrl+R"}, [this] { Reload(); });
  // Ctrl+= is Ctrl+plus without Shift on many keyboards.
  bind({"Ctrl++", "Ctrl+="}, [this] { ZoomActive(1); });
  bind({"Ctrl+-"}, [this] { ZoomActive(-1); });
  bind({"Ctrl+0"}, [this] { ZoomActive(0); });
}

void TMainWindow::OpenAddress() {
  // Its dialog waits for no transfer; what it opens would start a second one.
  if (refusedDuringTransfer()) return;
  std::string typed = addressOf(ActiveChild());
  if (askForText(*this, OpenAddressCaption, OpenAddressPrompt, typed, AddressFieldMax) != IDOK) return;
  // Nothing typed is nothing to open, as Cancel.
  if (typed.find_first_not_of(" \t\r\n") == std::string::npos) return;
  openTyped(typed);
}

void TMainWindow::openTyped(std::string_view text) {
  const auto parsed = parseTypedAddress(text);
  if (const auto* bad = std::get_if<GopherUrlError>(&parsed)) {
    MessageBox(this, bad->message, msgtext::Sorry, MB_OK);
    return;
  }
  const GopherUrl& url = std::get<GopherUrl>(parsed);
  OpenSite(siteRecord(url), url.title, url.search);
}

bool TMainWindow::WantsDrop(const std::vector<std::string>& items) const {
  return std::any_of(items.begin(), items.end(), isGopherLink);
}

void TMainWindow::WMDrop(const std::vector<std::string>& items) {
  // Taken over first: a fetch lets the screen repaint, and the drag's data goes meanwhile.
  const std::vector<std::string> links = items;
  for (const std::string& link : links)
    if (isGopherLink(link)) openTyped(link);
}

void TMainWindow::noteOpened(const TWindow* window, const TWindow* opener) {
  const std::vector<TWindow*> open = ChildWindows();
  std::erase_if(lineage_, [&open](const auto& entry) {
    return std::find(open.begin(), open.end(), entry.first) == open.end();
  });
  Lineage made;
  made.number = nextWindowNumber_++;
  if (reopenedFrom_) {
    made.openedFrom = *reopenedFrom_;
  } else if (const auto from = lineage_.find(opener); opener != nullptr && from != lineage_.end()) {
    made.openedFrom = from->second.number;
  }
  lineage_[window] = made;
}

TWindow* TMainWindow::childNumbered(unsigned long number) const {
  for (TWindow* child : ChildWindows()) {
    const auto entry = lineage_.find(child);
    if (entry != lineage_.end() && entry->second.number == number) return child;
  }
  return nullptr;
}

TWindow* TMainWindow::OpenedFrom(const TWindow* window) const {
  const auto entry = lineage_.find(window);
  if (entry == lineage_.end() || entry->second.openedFrom == 0) return nullptr;
  return childNumbered(entry->second.openedFrom);
}

void TMainWindow::GoBack() {
  TWindow* active = ActiveChild();
  if (active == nullptr) return;
  TWindow* opener = OpenedFrom(active);
  const auto entry = lineage_.find(active);
  const unsigned long number = entry != lineage_.end() ? entry->second.number : 0;
  // Closed as Ctrl+F4 closes it: through the window's own close, which a window still being
  // filled refuses; then nothing else happens either. The window may be gone at once, so
  // only its number is asked after.
  active->WMClose();
  if (number != 0 && childNumbered(number) != nullptr) return;
  if (opener != nullptr && !opener->isDestroying()) ActivateChild(opener);
}

void TMainWindow::GoUp() {
  const std::optional<GopherUrl> item = itemOf(ActiveChild());
  if (!item) return;
  const std::optional<GopherUrl> parent = parentMenu(*item);
  if (!parent) return;
  OpenSite(siteRecord(*parent), parent->title);
}

void TMainWindow::Reload() {
  TWindow* old = ActiveChild();
  const std::optional<GopherUrl> item = itemOf(old);
  if (!item) return;
  const TRect place = old->GetWindowPlace();
  const std::string title = old->Title;
  const auto entry = lineage_.find(old);
  const unsigned long oldNumber = entry != lineage_.end() ? entry->second.number : 0;
  reopenedFrom_ = entry != lineage_.end() ? entry->second.openedFrom : 0;
  const unsigned long madeNumber = nextWindowNumber_;
  // A search or CSO answer is asked again with its words, without a dialog.
  OpenSite(siteRecord(*item), title, item->search);
  reopenedFrom_.reset();
  if (nextWindowNumber_ == madeNumber) return;  // nothing was opened
  // The fetch ran loops of its own: the old window may have gone meanwhile, and only the
  // numbers tell which window is which.
  TWindow* made = childNumbered(madeNumber);
  TWindow* stillOld = oldNumber != 0 ? childNumbered(oldNumber) : nullptr;
  if (made != nullptr) made->SetWindowPos(place.left, place.top, place.right - place.left, place.bottom - place.top);
  if (stillOld != nullptr) stillOld->WMClose();
  if (made != nullptr && !made->isDestroying()) ActivateChild(made);
}

void TMainWindow::ZoomActive(int steps) {
  if (TWindow* window = ActiveChild()) window->ZoomText(steps);
}
