#include "bookmarks/TBookMark.h"

#include <utility>

#include "app/AppState.h"
#include "app/MessageTexts.h"
#include "app/FrameMenu.h"
#include "app/word/WordList.h"
#include "net/ItemTypes.h"
#include "platform/controls/ListBox.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/system/Types.h"
#include "platform/windows/Menu.h"
#include "platform/windows/Window.h"
#include "platform/windows/WindowsObject.h"

namespace {

constexpr int WindowX = 3, WindowY = 3, WindowW = 615, WindowH = 399;
constexpr int ListW = 542, ListH = 381;

}  // namespace

TBookMark::TBookMark(TWindowsObject* AParent, const std::string& ATitle, OpenEntry open)
    : TWindow(AParent, ATitle), open_(std::move(open)) {
  Attr.Style |= WS_VISIBLE;
  Attr.X = WindowX;
  Attr.Y = WindowY;
  Attr.W = WindowW;
  Attr.H = WindowH;
  BookList = makeWindowList(*this, BookListId, ListW, ListH,
                            [this](int code) { HandleListBox(code); });
  BookList->EnableTypeAhead(TypeTagLength);
  BookSites = std::make_unique<WordList>();
  app().SHOWBOOK = 1;
}

TBookMark::~TBookMark() {
  if (BookSites != nullptr && loaded_ && !saved_) save();
  // A window closed by its own close has said so already; by then another one may be open.
  if (!closed_) app().SHOWBOOK = 0;
}

void TBookMark::SetupWindow() {
  TWindow::SetupWindow();
  AppState& s = app();
  s.SHOWBOOK = 1;
  BookList->SetFont(s.LF);
  updateFrameMenu();
  load();
}

void TBookMark::load() {
  AppState& s = app();
  BookList->ClearList();
  loadedFrom_.clear();
  bool buffull = false;
  s.BOOKCOUN = 1;
  bookmarks::Loaded loaded = bookmarks::loadSections(s.CGDESC, s.GOPHT327);
  for (std::size_t i = 0; i < loaded.items.size(); ++i) {
    const bookmarks::Loaded::Item& item = loaded.items[i];
    if (!item.bookmark) continue;
    // Once the list refuses a bookmark it gets no more; those not shown keep only their
    // sections, so list position i always matches record i.
    if (!buffull && BookList->AddString(item.bookmark->display) < 0) buffull = true;
    if (buffull) continue;
    const WordNode* before = BookSites->Top;
    BookSites->Add(item.bookmark->record.c_str(), static_cast<int>(limits::SiteRecordMax));
    if (BookSites->Top != nullptr && BookSites->Top != before)
      loadedFrom_[BookSites->Top->WordPtr] = static_cast<int>(i) + 1;
  }
  stored_ = std::move(loaded.items);
  s.BOOKCOUN = loaded.next;
  BookList->Flush();
  loaded_ = true;
}

bool TBookMark::save() {
  saved_ = true;
  AppState& s = app();
  // Which of the loaded bookmarks were listed, which still are, and the entries set since.
  std::vector<bool> shown(stored_.size() + 1, false);
  for (const auto& [text, number] : loadedFrom_) shown[static_cast<std::size_t>(number)] = true;
  std::vector<bool> listed(stored_.size() + 1, false);
  std::vector<bookmarks::SaveItem> added;
  const char* record = BookSites->AtBottom();
  for (int i = 0; i < BookList->GetCount() && record != nullptr; ++i) {
    if (auto from = loadedFrom_.find(record); from != loadedFrom_.end()) {
      listed[static_cast<std::size_t>(from->second)] = true;
    } else {
      std::string display;
      BookList->GetString(display, i);
      if (auto section = bookmarks::sectionFromEntry(display, record))
        added.push_back({0, std::move(*section)});
    }
    record = BookSites->NextWord();
  }
  // The stored sections keep their order, the ones the window could not show among them;
  // new bookmarks follow.
  std::vector<bookmarks::SaveItem> items;
  items.reserve(stored_.size() + added.size());
  for (std::size_t i = 0; i < stored_.size(); ++i)
    if (!shown[i + 1] || listed[i + 1]) items.emplace_back(static_cast<int>(i) + 1, stored_[i].section, stored_[i].notes);
  for (bookmarks::SaveItem& item : added) items.push_back(std::move(item));
  bool written = false;
  s.BOOKCOUN = bookmarks::saveSections(s.CGDESC, items, s.BOOKCOUN, &written);
  return written;
}

bool TBookMark::IsFull() const {
  const int hidden = static_cast<int>(stored_.size() - loadedFrom_.size());
  return BookList->GetCount() + hidden >= bookmarks::MaxSections;
}

bool TBookMark::isOpen() const { return BookSites != nullptr && !isDestroying(); }

bool TBookMark::addBookmark(const std::string& display, const std::string& record) {
  if (!isOpen() || IsFull() || BookList->AddString(display) < 0) return false;
  BookSites->Add(record.c_str(), static_cast<int>(limits::SiteRecordMax));
  return true;
}

int TBookMark::selectedBookmark() const { return BookList->GetSelIndex(); }

bool TBookMark::removeBookmark(int index) {
  if (!isOpen() || BookList->DeleteString(index) < 0) return false;
  if (const char* record = BookSites->RecordAt(index)) BookSites->Delete(record);
  return true;
}

void TBookMark::HandleListBox(int notifyCode) {
  if (notifyCode != LBN_DBLCLK) return;
  if (open_ && BookSites != nullptr) open_(BookList, BookSites.get());
}

void TBookMark::WMSize() {
  TWindow::WMSize();
  CoverWithLastChild();
}

void TBookMark::WMClose() { CloseWindow(); }

void TBookMark::CloseWindow() {
  if (isDestroying()) return;
  AppState& s = app();
  // The user closing the window (or Exit) believes the bookmarks kept: say so when not.
  if (BookSites != nullptr && loaded_ && !saved_ && !save())
    MessageBox(Parent(), msgtext::CouldNotSave, msgtext::Sorry, MB_OK);
  s.SHOWBOOK = 0;
  closed_ = true;
  updateFrameMenu();
  BookSites.reset();
  TWindow::CloseWindow();  // may destroy this object: nothing may follow
}
