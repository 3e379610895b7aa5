#include "app/MenuStates.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "app/Commands.h"
#include "resources/Resources.h"

namespace menustates {
void PrintTo(const ItemState& item, std::ostream* os) {
  *os << item.id << (item.enabled ? " enabled" : " grayed");
}
}  // namespace menustates

namespace {

using menustates::Inputs;

// The commands the windows turn on and off; the others are always enabled.
std::vector<int> enabledOfTheSwitched(const Inputs& in) {
  std::vector<int> out;
  for (const menustates::ItemState& item : menustates::compute(in)) {
    const bool switched = item.id == cmd::OpenBookmarks || item.id == cmd::SetBookmark ||
                          item.id == cmd::DeleteBookmark ||
                          std::find(cmd::DocumentCommands.begin(), cmd::DocumentCommands.end(),
                                    item.id) != cmd::DocumentCommands.end();
    if (!switched) {
      EXPECT_TRUE(item.enabled) << item.id << " is never grayed";
      continue;
    }
    if (item.enabled) out.push_back(item.id);
  }
  return out;
}

// The document commands in menu order, then whatever else is enabled.
std::vector<int> documentsAnd(std::vector<int> more) {
  std::vector<int> out = {cmd::SaveAs, cmd::Print, cmd::Cut, cmd::Copy, cmd::Paste, cmd::Find,
                          cmd::FindNext};
  out.insert(out.end(), more.begin(), more.end());
  return out;
}

TEST(MenuStates, FollowEveryWindowThatOpensOrCloses) {
  const int Open = cmd::OpenBookmarks, Set = cmd::SetBookmark, Delete = cmd::DeleteBookmark;
  struct Case {
    std::string name;  // the step that led to these counters
    Inputs in;
    std::vector<int> enabled;
  };
  const std::vector<Case> cases = {
      {"start-up, no window open", {0, 0, false}, {Open}},
      {"a text or CSO window filled", {1, 0, false}, documentsAnd({Open})},
      {"a second document window filled", {2, 0, false}, documentsAnd({Open})},
      {"one of two document windows closed", {1, 0, false}, documentsAnd({Open})},
      {"the last document window closed", {0, 0, false}, {Open}},
      {"a menu window filled while the bookmark window is closed", {0, 1, false}, {Open}},
      {"the bookmark window set up with no menu window", {0, 0, true}, {Delete}},
      {"a menu window filled while the bookmark window is open", {0, 1, true}, {Set, Delete}},
      {"the bookmark window set up while a menu window is open", {0, 1, true}, {Set, Delete}},
      {"one of two menu windows closed, bookmarks open", {0, 1, true}, {Set, Delete}},
      {"the last menu window closed, bookmarks open", {0, 0, true}, {Delete}},
      {"the bookmark window closed while a menu window is open", {0, 1, false}, {Open}},
      {"the bookmark window closed while two menu windows are open", {0, 2, false}, {Open}},
      {"documents, menus and bookmarks all open", {1, 1, true}, documentsAnd({Set, Delete})},
      {"the bookmark window closed beside a document window", {1, 1, false}, documentsAnd({Open})},
      {"the last menu window closed beside a document window", {1, 0, true}, documentsAnd({Delete})},
  };
  for (const Case& c : cases) EXPECT_EQ(enabledOfTheSwitched(c.in), c.enabled) << c.name;
}

TEST(MenuStates, AtStartUpMatchTheMenuBarAsLoaded) {
  const auto* popups = resources::findMenu("GOPHERMENU");
  ASSERT_NE(popups, nullptr);
  std::vector<menustates::ItemState> loaded;
  for (const resources::MenuPopup& popup : *popups)
    for (const resources::MenuItem& item : popup.items)
      if (item.id != 0) loaded.push_back({item.id, !item.grayed});
  // Every command of the menu bar has a state, in menu order, and none starts otherwise.
  EXPECT_EQ(menustates::compute({}), loaded);
}

}  // namespace
