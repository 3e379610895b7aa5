#include "resources/Resources.h"

namespace resources {

namespace {

// Item texts are shown exactly as written; the blanks in "Find &Next      F3" line the key up
// under the other items' text, so they stay.
const std::vector<MenuPopup>& gopherMenu() {
  static const std::vector<MenuPopup> menu = {
      {"&File",
       {{260, "&New Gopher", false},
        {151, "&Save as", true},
        {512, "&About", false},
        {0, "", false},
        {141, "&Print", true},
        {0, "", false},
        {24340, "&Exit", false}}},
      {"&Edit", {{111, "&Cut", true}, {112, "C&opy", true}, {113, "&Paste", true}}},
      {"Sea&rch", {{125, "&Find", true}, {126, "Find &Next      F3", true}}},
      {"&Bookmarks",
       {{104, "&Open Bookmarks", false},
        {105, "&Set Bookmark", true},
        {107, "&Delete Bookmark", true}}},
      {"&Window", {{24336, "&Tile", false}, {24337, "&Cascade", false}}},
      {"&Setting", {{262, "&Configuration", false}}},
  };
  return menu;
}

const std::vector<Accelerator>& accelerators1() {
  static const std::vector<Accelerator> table = {{AccelKey::F3, 126}};
  return table;
}

}  // namespace

const std::vector<MenuPopup>* findMenu(std::string_view name) {
  return name == "GOPHERMENU" ? &gopherMenu() : nullptr;
}

const std::vector<Accelerator>* findAccelerators(std::string_view name) {
  return name == "ACCELERATORS_1" ? &accelerators1() : nullptr;
}

std::string_view iconPath(std::string_view name) {
  return name == "ICON_1" ? ":/skein/icon.svg" : "";
}

}  // namespace resources
