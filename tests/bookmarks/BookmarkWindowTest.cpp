#include <gtest/gtest.h>

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QTest>
#include <string>
#include <vector>

#include "bookmarks/TBookMark.h"
#include "browser/BrowserFixture.h"
#include "platform/Profile.h"
#include "support/Files.h"
#include "support/Gophernicus.h"
#include "support/Modal.h"
#include "support/ScriptedServer.h"

namespace {

using bookmarks::Section;

class BookmarkWindow : public BrowserFixture {
 protected:
  void SetUp() override {
    BrowserFixture::SetUp();
    ASSERT_TRUE(dir.isValid());
    app().CGDESC = dir.path().toStdString() + "/skein.ini";
  }

  static std::string section(int n, const std::string& type, const std::string& name,
                             const std::string& host = "h", const std::string& port = "70") {
    return "[bookmark" + std::to_string(n) + "]\r\ntype=" + type + "\r\nname=" + name +
           "\r\npath=/" + name + "\r\nhost=" + host + "\r\nport=" + port + "\r\n";
  }

  TBookMark* openBookmarks() {
    frame->Command(cmd::OpenBookmarks);
    return app().SHOWBOOK != 0 ? frame->BookMark : nullptr;
  }

  static std::vector<std::string> shown(TBookMark* w) {
    std::vector<std::string> out;
    for (int i = 0; i < w->BookList->GetCount(); ++i) {
      std::string s;
      w->BookList->GetString(s, i);
      out.push_back(s);
    }
    return out;
  }

  static std::vector<std::string> sites(TBookMark* w) {
    std::vector<std::string> out;
    for (char* r = w->BookSites->AtBottom(); r != nullptr; r = w->BookSites->NextWord()) out.emplace_back(r);
    return out;
  }

  // The window's close box, as the user clicks it.
  static void closeBox(TBookMark* w) {
    ASSERT_NE(w->subWindow(), nullptr);
    w->subWindow()->close();
    runDeferredDeletes();
  }

  std::string names() const {
    std::string out;
    for (int n = 1;; ++n) {
      std::string name;
      if (GetPrivateProfileString("bookmark" + std::to_string(n), "name", "", name, 300, app().CGDESC) == 0)
        return out;
      out += name + ";";
    }
  }

  QTemporaryDir dir;
};

TEST_F(BookmarkWindow, ShowsTheStoredBookmarksAndSetsTheMenu) {
  writeFile(app().CGDESC, section(1, "1", "Campus News") + section(2, "g", "Picture") +
                              section(3, "9", "Binary") + section(5, "0", "After the gap"));
  TBookMark* w = openBookmarks();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->Title, "Bookmarks");
  EXPECT_EQ(shown(w), (std::vector<std::string>{"[D] Campus News", "[G] Picture", "[B] Binary"}));
  EXPECT_EQ(sites(w), (std::vector<std::string>{"1\t/Campus News\th\t70\r\n", "g\t/Picture\th\t70\r\n",
                                                "9\t/Binary\th\t70\r\n"}));
  EXPECT_EQ(app().BOOKCOUN, 4);
  EXPECT_FALSE(itemEnabled(cmd::OpenBookmarks));
  EXPECT_TRUE(itemEnabled(cmd::DeleteBookmark));
  EXPECT_FALSE(itemEnabled(cmd::SetBookmark)) << "no menu window is open";
  EXPECT_FALSE(frame->GetMenu()->Choose(cmd::OpenBookmarks)) << "a second bookmark window";

  closeBox(w);
  EXPECT_EQ(app().SHOWBOOK, 0);
  EXPECT_TRUE(itemEnabled(cmd::OpenBookmarks));
  EXPECT_FALSE(itemEnabled(cmd::DeleteBookmark));
  EXPECT_FALSE(itemEnabled(cmd::SetBookmark));
  EXPECT_EQ(names(), "Campus News;Picture;Binary;");
  std::string type;
  GetPrivateProfileString("bookmark2", "type", "", type, 300, app().CGDESC);
  EXPECT_EQ(type, "g");
  EXPECT_EQ(GetPrivateProfileSection("bookmark5", app().CGDESC).size(), 5u) << "past the gap: untouched";

  TBookMark* again = openBookmarks();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(shown(again), (std::vector<std::string>{"[D] Campus News", "[G] Picture", "[B] Binary"}));
}

TEST_F(BookmarkWindow, EveryWayOfClosingSavesADeletion) {
  const struct {
    const char* name;
    std::function<void(TBookMark*)> close;
  } ways[] = {
      {"close box", [](TBookMark* w) { closeBox(w); }},
      {"Exit", [this](TBookMark*) { frame->Command(cmd::Exit); runDeferredDeletes(); }},
      {"frame close box", [this](TBookMark*) { frame->WMClose(); runDeferredDeletes(); }},
      {"frame torn down", [this](TBookMark*) { application.reset(); runDeferredDeletes(); }},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.name);
    TearDown();
    SetUp();
    writeFile(app().CGDESC, section(1, "1", "First") + section(2, "1", "Second") + section(3, "0", "Third"));
    TBookMark* w = openBookmarks();
    ASSERT_NE(w, nullptr);
    ASSERT_GE(w->BookList->SetSelIndex(1), 0);
    frame->Command(cmd::DeleteBookmark);
    EXPECT_EQ(shown(w), (std::vector<std::string>{"[D] First", "[F] Third"}));
    way.close(w);
    EXPECT_EQ(names(), "First;Third;");
    std::string path;
    GetPrivateProfileString("bookmark2", "path", "", path, 300, app().CGDESC);
    EXPECT_EQ(path, "/Third");
    EXPECT_TRUE(GetPrivateProfileSection("bookmark3", app().CGDESC).empty());
  }
}

TEST_F(BookmarkWindow, SectionsItCannotShowSurviveTheSave) {
  const std::string longName(90, 'x');
  writeFile(app().CGDESC, section(1, "T", "Mainframe") + "[bookmark2]\r\ntype=1\r\nhost=h\r\nport=70\r\n" +
                              section(3, "1", longName) + section(4, "h", "Web") + section(5, "1", "Plain"));
  TBookMark* w = openBookmarks();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(shown(w), (std::vector<std::string>{"[D] " + longName.substr(0, 75), "[D] Plain"}));
  closeBox(w);
  // Shown ones first, in list order, then the others as they were; the long name whole.
  EXPECT_EQ(names(), longName + ";Plain;Mainframe;");
  EXPECT_EQ(GetPrivateProfileSection("bookmark4", app().CGDESC),
            (Section{{"type", "1"}, {"host", "h"}, {"port", "70"}}));
  std::string name;
  GetPrivateProfileString("bookmark5", "name", "", name, 300, app().CGDESC);
  EXPECT_EQ(name, "Web");
  EXPECT_TRUE(GetPrivateProfileSection("bookmark6", app().CGDESC).empty());
}

TEST_F(BookmarkWindow, BookmarksTheFullListRefusesAreKept) {
  writeFile(app().CGDESC, section(1, "1", "One") + section(2, "1", "Two") + section(3, "0", "Three"));
  app().platform.listBoxLimit = 2;
  TBookMark* w = openBookmarks();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(shown(w).size(), 2u);
  EXPECT_EQ(sites(w).size(), 2u) << "records stay in step with the list";
  ASSERT_GE(w->BookList->SetSelIndex(0), 0);
  frame->Command(cmd::DeleteBookmark);
  closeBox(w);
  EXPECT_EQ(names(), "Two;Three;");
}

TEST_F(BookmarkWindow, SetAndDeleteSayWhyTheyCannotAct) {
  writeFile(app().CGDESC, section(1, "1", "One"));
  ScriptedServer menuServer{ScriptedServer::Script("1Sub\t/sub\t127.0.0.1\t70\r\n")};
  ASSERT_TRUE(menuServer.ok());
  TBookMark* w = openBookmarks();
  ASSERT_NE(w, nullptr);
  TLBoxConnect* menu = open('1', menuServer.host(), menuServer.portText(), "\r\n");
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(itemEnabled(cmd::SetBookmark)) << "a menu window opened while the window is open";
  frame->mdiArea()->setActiveSubWindow(menu->subWindow());
  // The row the keyboard highlights counts as chosen; here the user has chosen none.
  menu->ListBox->SetSelIndex(-1);
  w->BookList->SetSelIndex(-1);

  modal::Answers answers({modal::press("OK"), modal::press("OK")});
  frame->Command(cmd::SetBookmark);
  frame->Command(cmd::DeleteBookmark);
  ASSERT_EQ(answers.seen().size(), 2u);
  EXPECT_EQ(answers.seen()[0].text, "Please select a item for bookmark!");
  EXPECT_EQ(answers.seen()[0].caption, "");
  EXPECT_EQ(answers.seen()[1].text, "Please select a item from bookmark window!");
  EXPECT_EQ(answers.seen()[1].caption, "");
  EXPECT_EQ(shown(w).size(), 1u);
  EXPECT_EQ(sites(w).size(), 1u);

  // An emptied name would leave a bookmark that cannot be saved: the proposed name stays.
  ASSERT_GE(menu->ListBox->SetSelIndex(0), 0);
  {
    modal::Answers emptied({modal::type("")});
    frame->Command(cmd::SetBookmark);
    EXPECT_EQ(emptied.used(), 1u);
  }
  EXPECT_EQ(shown(w), (std::vector<std::string>{"[D] One", "[D] Sub"}));

  // A full list refuses the bookmark and keeps no record of it.
  app().platform.listBoxLimit = 2;
  {
    modal::Answers full({modal::press("OK"), modal::press("OK")});
    frame->Command(cmd::SetBookmark);
    ASSERT_EQ(full.seen().size(), 2u);
    EXPECT_EQ(full.seen()[1].text, "The bookmark buffer is full, Please delete some items from bookmark list!");
    EXPECT_EQ(full.seen()[1].caption, "Sorry!");
  }
  EXPECT_EQ(sites(w).size(), 2u);

  // The bookmark window itself is not a menu window: Set Bookmark does nothing there.
  frame->mdiArea()->setActiveSubWindow(w->subWindow());
  modal::Answers none({});
  frame->Command(cmd::SetBookmark);
  EXPECT_TRUE(none.seen().empty());
}

// The name dialog runs a modal loop: the menu window whose entry is being bookmarked may go
// away meanwhile, and the bookmark must still get that entry's site.
TEST_F(BookmarkWindow, SetBookmarkKeepsTheSiteWhenTheMenuClosesDuringTheNameDialog) {
  ScriptedServer menuServer{ScriptedServer::Script("1Sub\t/sub\t127.0.0.1\t70\r\n")};
  ASSERT_TRUE(menuServer.ok());
  TBookMark* w = openBookmarks();
  ASSERT_NE(w, nullptr);
  TLBoxConnect* menu = open('1', menuServer.host(), menuServer.portText(), "\r\n");
  ASSERT_NE(menu, nullptr);
  frame->mdiArea()->setActiveSubWindow(menu->subWindow());
  ASSERT_GE(menu->ListBox->SetSelIndex(0), 0);
  modal::Action typeName = modal::type("Kept");
  modal::Answers answers({[&](QWidget* dialog) {
    menu->CloseWindow();
    runDeferredDeletes();
    return typeName(dialog);
  }});
  frame->Command(cmd::SetBookmark);
  EXPECT_EQ(answers.used(), 1u);
  EXPECT_EQ(shown(w), (std::vector<std::string>{"[D] Kept"}));
  EXPECT_EQ(sites(w), (std::vector<std::string>{"1\t/sub\t127.0.0.1\t70"}));
}

TEST_F(BookmarkWindow, ResizingStretchesTheListBelowTheClientArea) {
  TBookMark* w = openBookmarks();
  ASSERT_NE(w, nullptr);
  w->subWindow()->showNormal();
  const QSize frameExtra = w->subWindow()->size() - w->HWindow()->size();
  w->subWindow()->resize(QSize(400, 200) + frameExtra);
  ASSERT_EQ(w->HWindow()->size(), QSize(400, 200));
  const TRect r = w->GetClientRect();
  EXPECT_EQ(r.right - r.left, 400);
  EXPECT_EQ(w->BookList->Attr.X, 0);
  EXPECT_EQ(w->BookList->Attr.Y, 0);
  EXPECT_EQ(w->BookList->Attr.W, 400);
  EXPECT_EQ(w->BookList->Attr.H, 206);
}

class BookmarkServer : public BookmarkWindow {
 protected:
  void SetUp() override {
    BookmarkWindow::SetUp();
    ASSERT_TRUE(server.start()) << server.error();
  }
  Gophernicus server;
};

TEST_F(BookmarkServer, ASetBookmarkOpensWhatItsMenuEntryOpened) {
  TBookMark* w = openBookmarks();
  ASSERT_NE(w, nullptr);
  TLBoxConnect* home = open('1', server.host(), server.portText(), "\r\n", "Home Gopher Server");
  ASSERT_NE(home, nullptr);
  ASSERT_NE(home->ListBox, nullptr);
  const std::vector<std::string> menuEntries = entries(home);
  int dirIndex = -1;
  int textIndex = -1;
  for (int i = 0; i < static_cast<int>(menuEntries.size()); ++i) {
    if (menuEntries[i] == "[D] A directory without a gophermap") dirIndex = i;
    if (menuEntries[i] == "[F] About this gopherhole") textIndex = i;
  }
  ASSERT_GE(dirIndex, 0);
  ASSERT_GE(textIndex, 0);

  auto setBookmark = [&](int index, modal::Action answer) {
    frame->mdiArea()->setActiveSubWindow(home->subWindow());
    ASSERT_GE(home->ListBox->SetSelIndex(index), 0);
    modal::Answers answers({std::move(answer)});
    frame->Command(cmd::SetBookmark);
    ASSERT_EQ(answers.seen().size(), 1u);
    EXPECT_EQ(answers.seen()[0].caption, "Set Bookmark");
    EXPECT_EQ(answers.seen()[0].text, "Save a bookmark for this document set as :");
    EXPECT_EQ(answers.seen()[0].field, menuEntries[static_cast<std::size_t>(index)].substr(4));
    EXPECT_EQ(answers.seen()[0].fieldLimit, 75);
  };
  setBookmark(textIndex, modal::press("OK"));
  setBookmark(dirIndex, modal::press("OK"));
  setBookmark(dirIndex, modal::type("News"));
  setBookmark(dirIndex, modal::press("Cancel"));
  EXPECT_EQ(shown(w), (std::vector<std::string>{"[F] About this gopherhole", "[D] A directory without a gophermap",
                                                "[D] News"}));

  // Delete the first; the remaining bookmarks open their own sites.
  ASSERT_GE(w->BookList->SetSelIndex(0), 0);
  frame->Command(cmd::DeleteBookmark);
  ASSERT_GE(w->BookList->SetSelIndex(1), 0);
  w->HandleListBox(LBN_DBLCLK);
  auto* fromBookmark = dynamic_cast<TLBoxConnect*>(frame->ChildWindows().back());
  ASSERT_NE(fromBookmark, nullptr);
  EXPECT_EQ(fromBookmark->Title, " News");
  EXPECT_EQ(fromBookmark->BoxType, '1');

  ASSERT_GE(home->ListBox->SetSelIndex(dirIndex), 0);
  home->HandleListBox(LBN_DBLCLK);
  auto* fromMenu = dynamic_cast<TLBoxConnect*>(frame->ChildWindows().back());
  ASSERT_NE(fromMenu, nullptr);
  ASSERT_NE(fromMenu, fromBookmark);
  EXPECT_EQ(entries(fromBookmark), entries(fromMenu));
  EXPECT_FALSE(entries(fromMenu).empty());

  // Saved and loaded again, the bookmark still reaches the server.
  frame->CloseBookmarkWindow();
  runDeferredDeletes();
  EXPECT_EQ(names(), "A directory without a gophermap;News;");
  std::string port;
  GetPrivateProfileString("bookmark2", "port", "", port, 300, app().CGDESC);
  EXPECT_EQ(port, server.portText());
  TBookMark* again = openBookmarks();
  ASSERT_NE(again, nullptr);
  ASSERT_GE(again->BookList->SetSelIndex(0), 0);
  again->HandleListBox(LBN_DBLCLK);
  auto* reopened = dynamic_cast<TLBoxConnect*>(frame->ChildWindows().back());
  ASSERT_NE(reopened, nullptr);
  EXPECT_EQ(entries(reopened), entries(fromMenu));
}

}  // namespace

namespace {

TEST(BookmarkStartup, OpenbookmarkOpensTheStoredBookmarksAtStart) {
  resetAppState();
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  AppState& s = app();
  s.CGDESC = dir.path().toStdString() + "/skein.ini";
  writeFile(s.CGDESC, "[bookmark1]\r\ntype=1\r\nname=Home\r\nhost=h\r\nport=70\r\n");
  s.GOPHBOOK = 1;
  s.GOPHNEWG = 0;
  {
    TCMDLGApp application("CMDLGAP", 0, nullptr);
    application.InitInstance();
    // The start-up actions run once the frame is on screen.
    ASSERT_TRUE(QTest::qWaitFor([] { return app().MAINSTART == 0; }, 30000));
    TMainWindow* frame = app().CALLWINDOW;
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(app().SHOWBOOK, 1);
    ASSERT_NE(frame->BookMark, nullptr);
    std::string first;
    frame->BookMark->BookList->GetString(first, 0);
    EXPECT_EQ(first, "[D] Home");
    EXPECT_EQ(frame->ChildWindows().size(), 1u);
  }
  runDeferredDeletes();
  EXPECT_EQ(readFile(app().CGDESC), "[bookmark1]\r\ntype=1\r\nname=Home\r\nhost=h\r\nport=70\r\n");
}

}  // namespace
