#include "resources/Resources.h"

#include "app/Commands.h"

namespace resources {

namespace {

// Item texts are shown exactly as written; the blanks in "Find &Next      F3" line the key up
// under the other items' text, so they stay.
const std::vector<MenuPopup>& gopherMenu() {
  static const std::vector<MenuPopup> menu = {
      {"&File",
       {{cmd::NewGopher, "&New Gopher", false},
        {cmd::SaveAs, "&Save as", true},
        {cmd::About, "&About", false},
        {0, "", false},
        {cmd::Print, "&Print", true},
        {0, "", false},
        {cmd::Exit, "&Exit", false}}},
      {"&Edit",
       {{cmd::Cut, "&Cut", true}, {cmd::Copy, "C&opy", true}, {cmd::Paste, "&Paste", true}}},
      {"Sea&rch", {{cmd::Find, "&Find", true}, {cmd::FindNext, "Find &Next      F3", true}}},
      {"&Bookmarks",
       {{cmd::OpenBookmarks, "&Open Bookmarks", false},
        {cmd::SetBookmark, "&Set Bookmark", true},
        {cmd::DeleteBookmark, "&Delete Bookmark", true}}},
      {"&Window", {{cmd::Tile, "&Tile", false}, {cmd::Cascade, "&Cascade", false}}},
      {"&Setting", {{cmd::Configuration, "&Configuration", false}}},
  };
  return menu;
}

const std::vector<Accelerator>& accelerators1() {
  static const std::vector<Accelerator> table = {{AccelKey::F3, cmd::FindNext}};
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
