#pragma once
// Which items of the frame's menu bar are enabled, as a function of the windows that are
// open. The windows change the counters; this is the one place that turns them into states.

#include <vector>

namespace menustates {

struct Inputs {
  int COUNFILE = 0;             // open windows showing a text document or a CSO answer
  int COUNLIST = 0;             // open windows showing a Gopher menu
  bool bookmarkWindow = false;  // the bookmark window exists (SHOWBOOK nonzero)
};

struct ItemState {
  int id = 0;
  bool enabled = false;
  friend bool operator==(const ItemState&, const ItemState&) = default;
};

// Every command of the menu bar, in menu order, with its state for these inputs. With no
// window open the states are those the menu bar starts with.
std::vector<ItemState> compute(const Inputs& in);

}  // namespace menustates
