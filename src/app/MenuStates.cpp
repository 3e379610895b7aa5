#include "app/MenuStates.h"

#include "app/Commands.h"

namespace menustates {

std::vector<ItemState> compute(const Inputs& in) {
  const bool documents = in.COUNFILE > 0;
  // Set Bookmark needs both ends: a menu window to take the entry from and the bookmark
  // window to put it in.
  const bool setBookmark = in.bookmarkWindow && in.COUNLIST > 0;
  auto document = [documents](int id) { return ItemState{id, documents}; };
  return {
      {cmd::NewGopher, true},
      document(cmd::SaveAs),
      {cmd::About, true},
      document(cmd::Print),
      {cmd::Exit, true},
      document(cmd::Cut),
      document(cmd::Copy),
      document(cmd::Paste),
      document(cmd::Find),
      document(cmd::FindNext),
      // At most one bookmark window: Open Bookmarks is grayed while it exists.
      {cmd::OpenBookmarks, !in.bookmarkWindow},
      {cmd::SetBookmark, setBookmark},
      {cmd::DeleteBookmark, in.bookmarkWindow},
      {cmd::Tile, true},
      {cmd::Cascade, true},
      {cmd::Configuration, true},
  };
}

}  // namespace menustates
