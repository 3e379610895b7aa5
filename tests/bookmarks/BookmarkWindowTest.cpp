#include <gtest/gtest.h>

#include <QDir>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <string>
#include <vector>

#include "app/MenuStates.h"
#include "bookmarks/TBookMark.h"
#include "browser/BrowserFixture.h"
#include "platform/system/Profile.h"
#include "platform/windows/Menu.h"
#include "platform/windows/WindowsObject.h"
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
    return app().SHOWBOOK != 0 ? frame->bookmarkWindow() : nullptr;
  }

  static std::vector<std::string> shown(TBookMark* w) {
    std::vector<std::string> out;
    for (int i = 0; i < w->bookList()->GetCount(); ++i) {
      std::string s;
      w->bookList()->GetString(s, i);
      out.push_back(s);
    }
    return out;
  }

  static std::vector<std::string> sites(TBookMark* w) {
    std::vector<std::string> out;
    for (char* r = w->bookSites()->AtBottom(); r != nullptr; r = w->bookSites()->NextWord()) out.emplace_back(r);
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
  EXPECT_EQ(w->subWindow()->geometry(), QRect(3, 3, 615, 399)) << "where and how large it opens";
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
    ASSERT_GE(w->bookList()->SetSelIndex(1), 0);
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
  const std::string first4 = section(1, "T", "Mainframe") + "[bookmark2]\r\ntype=1\r\nhost=h\r\nport=70\r\n" +
                             section(3, "1", longName) + section(4, "h", "Web");
  writeFile(app().CGDESC, first4 + section(5, "1", "Plain"));
  TBookMark* w = openBookmarks();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(shown(w), (std::vector<std::string>{"[D] " + longName.substr(0, 75), "[D] Plain"}));
  closeBox(w);
  // Each in its place and as it was, the long name whole.
  EXPECT_EQ(readFile(app().CGDESC), first4 + section(5, "1", "Plain"));

  // Deleting the last shown bookmark takes its section only.
  w = openBookmarks();
  ASSERT_NE(w, nullptr);
  ASSERT_GE(w->bookList()->SetSelIndex(1), 0);
  frame->Command(cmd::DeleteBookmark);
  closeBox(w);
  EXPECT_EQ(readFile(app().CGDESC), first4);
}

// Lines joined with the file's own line end.
std::string lines(std::initializer_list<std::string> ls, const std::string& eol = "\r\n") {
  std::string out;
  for (const std::string& l : ls) out += l + eol;
  return out;
}

// Files as people keep them for years and edit by hand. Opening and closing the window
// without a change leaves every byte as it was; deleting one bookmark renumbers the ones
// after it, written afresh with their keys in the usual order and nothing of theirs lost,
// and leaves every other line alone.
// The user closing the window believes the bookmarks kept: a save that cannot be written is
// told, and the file is left as it was.
TEST_F(BookmarkWindow, ASaveThatCannotBeWrittenIsTold) {
  const std::string folder = dir.path().toStdString() + "/gone";
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
  app().CGDESC = folder + "/skein.ini";
  writeFile(app().CGDESC, section(1, "1", "One") + section(2, "0", "Two"));
  TBookMark* w = openBookmarks();
  ASSERT_NE(w, nullptr);
  ASSERT_GE(w->bookList()->SetSelIndex(0), 0);
  frame->Command(cmd::DeleteBookmark);
  // The folder goes while the window is open (a removable disk, a cleaned-up home).
  ASSERT_TRUE(QDir(QString::fromStdString(folder)).removeRecursively());

  modal::Answers answers({modal::press("OK")});
  closeBox(w);
  ASSERT_EQ(answers.seen().size(), 1u);
  EXPECT_EQ(answers.seen()[0].text, "Couldn't save file");
  EXPECT_EQ(answers.seen()[0].caption, "Sorry!");
  EXPECT_EQ(app().SHOWBOOK, 0) << "the window closes all the same";

  // A save that is written says nothing.
  writeFile(app().CGDESC = dir.path().toStdString() + "/skein.ini", section(1, "1", "One"));
  w = openBookmarks();
  ASSERT_NE(w, nullptr);
  closeBox(w);
  EXPECT_EQ(answers.seen().size(), 1u);
  EXPECT_EQ(answers.unexpected(), 0u);
}

TEST_F(BookmarkWindow, HandEditedFilesKeepWhatIsStored) {
  struct Case {
    const char* name;
    std::string file;
    int deleteAt;  // list position
    std::string afterDelete;
  };
  const std::string name90(90, 'n');
  const Case cases[] = {
      {"sections without host or port",
       lines({"[Host Information]", "host=gopher.example.org", "[bookmark1]", "type=1", "name=No host",
              "path=/x", "port=70", "[bookmark2]", "type=0", "name=No port", "host=h", "[bookmark3]",
              "type=1", "name=Whole", "path=/w", "host=h", "port=70"}),
       0,
       lines({"[Host Information]", "host=gopher.example.org", "[bookmark1]", "type=0", "name=No port",
              "host=h", "[bookmark2]", "type=1", "name=Whole", "path=/w", "host=h", "port=70"})},
      {"odd type, TAB in a path, unknown keys, keys in another order",
       lines({"[bookmark1]", "type=1abc", "name=Odd type", "host=h", "port=70", "[bookmark2]", "type=1",
              "name=Tabbed", "path=a\tb", "host=h", "port=70", "note=kept by hand", "[bookmark3]",
              "port=7070", "host=h2", "path=/p", "name=Keys backwards", "type=0"}),
       0,
       lines({"[bookmark1]", "type=1", "name=Tabbed", "path=a\tb", "host=h", "port=70",
              "note=kept by hand", "[bookmark2]", "type=0", "name=Keys backwards", "path=/p", "host=h2",
              "port=7070"})},
      {"spelling and case of keys and section names",
       lines({"[BOOKMARK1]", "Type=1", "NAME=Upper", "Host=h", "PORT=70", "[Bookmark2]", "type=0",
              "name=Second", "host=h", "port=70", "[bookmark3]", "TYPE=9", "Name=Third", "HOST=h",
              "Port=70"}),
       1,
       lines({"[BOOKMARK1]", "Type=1", "NAME=Upper", "Host=h", "PORT=70", "[bookmark2]", "type=9",
              "name=Third", "host=h", "port=70"})},
      {"a gap in the numbering",
       lines({"[bookmark1]", "type=1", "name=One", "host=h", "port=70", "[bookmark2]", "type=1", "name=Two",
              "host=h", "port=70", "[bookmark4]", "type=1", "name=Past the gap", "host=h", "port=70"}),
       0,
       lines({"[bookmark1]", "type=1", "name=Two", "host=h", "port=70", "[bookmark4]", "type=1",
              "name=Past the gap", "host=h", "port=70"})},
      {"Latin-1 bytes and blanks at the ends of values, LF line ends, blank lines between",
       lines({"[bookmark1]", "type=1", "name=caf\xe9", "host=h", "port=70", "", "[bookmark2]", "type=1",
              "name=Padded   ", "path= /lead", "host=h ", "port=70", "", "[Startup]", "newgopher=0"},
             "\n"),
       0,
       // Blanks around a value are not part of it: the section written afresh has none.
       lines({"[bookmark1]", "type=1", "name=Padded", "path=/lead", "host=h", "port=70", "",
              "[Startup]", "newgopher=0"},
             "\n")},
      {"sections the window cannot show keep their places",
       lines({"[bookmark1]", "type=1", "name=One", "host=h", "port=70", "[bookmark2]", "type=T",
              "name=Mainframe", "host=m", "port=23", "[bookmark3]", "type=1", "name=" + name90, "host=h",
              "port=70"}),
       0,
       lines({"[bookmark1]", "type=T", "name=Mainframe", "host=m", "port=23", "[bookmark2]", "type=1",
              "name=" + name90, "host=h", "port=70"})},
      {"comments inside sections move with them, those after a section's keys stay",
       lines({"[bookmark1]", "; the first", "type=1", "name=One", "host=h", "port=70",
              "; said of what follows", "", "[bookmark2]", "type=0", "; slow server", "name=Two",
              "port=70", "host=h2", "", "; the settings", "[Startup]", "newgopher=0"}),
       0,
       lines({"[bookmark1]", "; slow server", "type=0", "name=Two", "host=h2", "port=70",
              "; said of what follows", "", "; the settings", "[Startup]", "newgopher=0"})},
      {"a five-digit port and a comment between sections",
       lines({"; my bookmarks", "[bookmark1]", "type=1", "name=Five", "host=h", "port=43020", "; kept",
              "[bookmark2]", "type=0", "name=Last", "host=h", "port=70"}),
       1,
       lines({"; my bookmarks", "[bookmark1]", "type=1", "name=Five", "host=h", "port=43020",
              "; kept"})},
  };
  app().GOPHT327 = "";
  for (const Case& c : cases) {
    writeFile(app().CGDESC, c.file);
    TBookMark* w = openBookmarks();
    ASSERT_NE(w, nullptr) << c.name;
    closeBox(w);
    EXPECT_EQ(readFile(app().CGDESC), c.file) << c.name << ": closed without a change";

    w = openBookmarks();
    ASSERT_NE(w, nullptr) << c.name;
    ASSERT_GE(w->bookList()->SetSelIndex(c.deleteAt), 0) << c.name;
    frame->Command(cmd::DeleteBookmark);
    closeBox(w);
    EXPECT_EQ(readFile(app().CGDESC), c.afterDelete) << c.name << ": one deleted";
  }
}

TEST_F(BookmarkWindow, ClosingItWhileAMenuWindowIsOpenGraysSetBookmark) {
  ScriptedServer menuServer{ScriptedServer::Script("1Sub\t/sub\t127.0.0.1\t70\r\n")};
  ASSERT_TRUE(menuServer.ok());
  TBookMark* w = openBookmarks();
  ASSERT_NE(w, nullptr);
  ASSERT_NE(open('1', menuServer.host(), menuServer.portText(), "\r\n"), nullptr);
  ASSERT_TRUE(itemEnabled(cmd::SetBookmark));
  closeBox(w);
  EXPECT_FALSE(itemEnabled(cmd::SetBookmark)) << "there is no bookmark window to add to";
  EXPECT_FALSE(itemEnabled(cmd::DeleteBookmark));
  EXPECT_TRUE(itemEnabled(cmd::OpenBookmarks));
}

// The windows a user opens and closes, in an order that crosses every rule: after each step
// the whole menu bar shows what the rule computes from the counters.
TEST_F(BookmarkWindow, MenuBarFollowsTheRuleAfterEveryWindowChange) {
  // The same line is a menu entry to a menu window and a text line to a document window.
  ScriptedServer server{ScriptedServer::Script("1Sub\t/sub\t127.0.0.1\t70\r\n")};
  ASSERT_TRUE(server.ok());
  const ReservedPort nobody;
  ASSERT_TRUE(nobody.ok());
  TLBoxConnect *menu1 = nullptr, *menu2 = nullptr, *text = nullptr, *failed = nullptr;
  TBookMark* book = nullptr;
  auto openMenu = [&] { return open('1', server.host(), server.portText(), "\r\n"); };
  // What each step leaves enabled, written out: the document commands need a document
  // window, Open Bookmarks none of the bookmark window, Delete Bookmark that window, and Set
  // Bookmark both it and a menu window.
  struct Step {
    std::string name;
    std::function<void()> act;
    bool documents;
    bool bookmarks;
    bool setBookmark;
  };
  const std::vector<Step> steps = {
      {"start-up", [] {}, false, false, false},
      {"a menu window filled, bookmarks closed", [&] { menu1 = openMenu(); }, false, false, false},
      {"bookmarks set up while a menu window is open", [&] { book = openBookmarks(); }, false, true, true},
      {"a text window filled", [&] { text = open('0', server.host(), server.portText(), "\r\n"); }, true, true, true},
      {"a second menu window filled", [&] { menu2 = openMenu(); }, true, true, true},
      {"one of two menu windows closed", [&] { closeByUser(menu1); }, true, true, true},
      {"bookmarks closed while a menu window is open", [&] { closeBox(book); }, true, false, false},
      {"bookmarks set up again", [&] { book = openBookmarks(); }, true, true, true},
      {"a window whose fetch failed", [&] { failed = open('1', "127.0.0.1", nobody.portText(), "\r\n"); }, true, true, true},
      {"the failed window closed", [&] { closeByUser(failed); }, true, true, true},
      {"the last menu window closed, bookmarks open", [&] { closeByUser(menu2); }, true, true, false},
      {"the last text window closed", [&] { closeByUser(text); }, false, true, false},
      {"bookmarks closed", [&] { closeBox(book); }, false, false, false},
  };
  const int documentCommands[] = {cmd::SaveAs, cmd::Print, cmd::Cut, cmd::Copy, cmd::Paste, cmd::Find, cmd::FindNext};
  const int alwaysOn[] = {cmd::NewGopher, cmd::About, cmd::Exit, cmd::Tile, cmd::Cascade, cmd::Configuration};
  for (const Step& step : steps) {
    step.act();
    if (HasFatalFailure()) return;
    for (const int id : documentCommands) EXPECT_EQ(itemEnabled(id), step.documents) << step.name << ": command " << id;
    for (const int id : alwaysOn) EXPECT_TRUE(itemEnabled(id)) << step.name << ": command " << id;
    EXPECT_EQ(itemEnabled(cmd::OpenBookmarks), !step.bookmarks) << step.name;
    EXPECT_EQ(itemEnabled(cmd::DeleteBookmark), step.bookmarks) << step.name;
    EXPECT_EQ(itemEnabled(cmd::SetBookmark), step.setBookmark) << step.name;
    // And the frame applies the one rule that says so.
    const AppState& s = app();
    for (const menustates::ItemState& item :
         menustates::compute({s.COUNFILE, s.COUNLIST, s.SHOWBOOK != 0}))
      EXPECT_EQ(itemEnabled(item.id), item.enabled) << step.name << ": command " << item.id;
  }
  EXPECT_EQ(app().COUNFILE, 0);
  EXPECT_EQ(app().COUNLIST, 0);
}

TEST_F(BookmarkWindow, BookmarksTheFullListRefusesAreKept) {
  writeFile(app().CGDESC, section(1, "1", "One") + section(2, "1", "Two") + section(3, "0", "Three"));
  app().platform.listBoxLimit = 2;
  TBookMark* w = openBookmarks();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(shown(w).size(), 2u);
  EXPECT_EQ(sites(w).size(), 2u) << "records stay in step with the list";
  ASSERT_GE(w->bookList()->SetSelIndex(0), 0);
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
  menu->menuList()->SetSelIndex(-1);
  w->bookList()->SetSelIndex(-1);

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
  ASSERT_GE(menu->menuList()->SetSelIndex(0), 0);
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
  ASSERT_GE(menu->menuList()->SetSelIndex(0), 0);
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

// The name field counts the bytes a name is stored with: what it shows on OK is the name.
TEST_F(BookmarkWindow, SetBookmarkStoresTheNameAsTheDialogShowedIt) {
  std::string e60, e37;
  for (int i = 0; i < 60; ++i) e60 += "\xc3\xa9";
  for (int i = 0; i < 37; ++i) e37 += "\xc3\xa9";
  ScriptedServer menuServer{ScriptedServer::Script("1" + e60 + "\t/long\t127.0.0.1\t70\r\n"
                                                   "1caf\xe9\t/latin\t127.0.0.1\t70\r\n")};
  ASSERT_TRUE(menuServer.ok());
  TBookMark* w = openBookmarks();
  ASSERT_NE(w, nullptr);
  TLBoxConnect* menu = open('1', menuServer.host(), menuServer.portText(), "\r\n");
  ASSERT_NE(menu, nullptr);
  struct Case {
    const char* name;
    int entry;
    modal::Action edit;  // before OK
    std::string shown;   // the field at OK, as UTF-8
    std::string stored;  // the name's bytes
  };
  const modal::Action leaveAlone = [](QWidget*) { return true; };
  const Case cases[] = {
      {"a long proposal is cut before it is shown", 0, leaveAlone, e37, e37},
      {"typed letters stop where the bytes are full", 0, modal::type(e60, ""), e37, e37},
      {"a Latin-1 name keeps its bytes", 1, leaveAlone, "caf\xc3\xa9", "caf\xe9"},
      // A line end in the name would start a line of its own in the settings file.
      {"a pasted name ends at its first line end", 0,
       modal::paste("Pasted\r\n[bookmark9]\r\nhost=elsewhere", ""), "Pasted", "Pasted"},
  };
  std::vector<std::string> names;
  for (const Case& c : cases) {
    frame->mdiArea()->setActiveSubWindow(menu->subWindow());
    ASSERT_GE(menu->menuList()->SetSelIndex(c.entry), 0);
    std::string atOk;
    modal::Answers answers({[&](QWidget* dialog) {
      if (!c.edit(dialog)) return false;
      atOk = dialog->findChild<QLineEdit*>()->text().toStdString();
      return modal::press("OK")(dialog);
    }});
    frame->Command(cmd::SetBookmark);
    ASSERT_EQ(answers.seen().size(), 1u) << c.name;
    EXPECT_EQ(atOk, c.shown) << c.name;
    names.push_back(c.stored);
  }
  std::vector<std::string> expected;
  for (const std::string& n : names) expected.push_back("[D] " + n);
  EXPECT_EQ(shown(w), expected);
  closeBox(w);
  std::string stored;
  for (std::size_t i = 0; i < names.size(); ++i) {
    GetPrivateProfileString("bookmark" + std::to_string(i + 1), "name", "", stored, 300, app().CGDESC);
    EXPECT_EQ(stored, names[i]) << cases[i].name;
  }
  EXPECT_EQ(readFile(app().CGDESC).find("elsewhere"), std::string::npos);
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
  EXPECT_EQ(w->bookList()->Attr.X, 0);
  EXPECT_EQ(w->bookList()->Attr.Y, 0);
  EXPECT_EQ(w->bookList()->Attr.W, 400);
  EXPECT_EQ(w->bookList()->Attr.H, 206);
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
  ASSERT_NE(home->menuList(), nullptr);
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
    ASSERT_GE(home->menuList()->SetSelIndex(index), 0);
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
  ASSERT_GE(w->bookList()->SetSelIndex(0), 0);
  frame->Command(cmd::DeleteBookmark);
  ASSERT_GE(w->bookList()->SetSelIndex(1), 0);
  w->HandleListBox(LBN_DBLCLK);
  auto* fromBookmark = dynamic_cast<TLBoxConnect*>(frame->ChildWindows().back());
  ASSERT_NE(fromBookmark, nullptr);
  EXPECT_EQ(fromBookmark->Title, " News");
  EXPECT_EQ(fromBookmark->boxType(), '1');

  ASSERT_GE(home->menuList()->SetSelIndex(dirIndex), 0);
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
  ASSERT_GE(again->bookList()->SetSelIndex(0), 0);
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
    ASSERT_NE(frame->bookmarkWindow(), nullptr);
    std::string first;
    frame->bookmarkWindow()->bookList()->GetString(first, 0);
    EXPECT_EQ(first, "[D] Home");
    EXPECT_EQ(frame->ChildWindows().size(), 1u);
  }
  runDeferredDeletes();
  EXPECT_EQ(readFile(app().CGDESC), "[bookmark1]\r\ntype=1\r\nname=Home\r\nhost=h\r\nport=70\r\n");
}

}  // namespace
