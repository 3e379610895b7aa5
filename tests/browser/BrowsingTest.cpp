// Browsing beyond the menu bar, on the real frame and windows against real servers: the address
// every window keeps, information lines, copying an entry's address, back, up and again, the
// address dialog, drops, type-ahead and zoom.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QListView>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <string>
#include <vector>

#include "app/AppState.h"
#include "app/TMainWindow.h"
#include "bookmarks/TBookMark.h"
#include "browser/BrowserFixture.h"
#include "app/StatusLine.h"
#include "app/Transfer.h"
#include "browser/FetchText.h"
#include "platform/system/SocketLayer.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/Static.h"
#include "platform/windows/Window.h"
#include "support/Gophernicus.h"
#include "support/Modal.h"
#include "support/ScriptedServer.h"

namespace {

using Script = ScriptedServer::Script;

class Browsing : public BrowserFixture {
 protected:
  std::vector<TLBoxConnect*> browsers() const {
    std::vector<TLBoxConnect*> out;
    for (TWindow* w : frame->ChildWindows())
      if (auto* b = dynamic_cast<TLBoxConnect*>(w)) out.push_back(b);
    return out;
  }
  TLBoxConnect* newest() const {
    const auto all = browsers();
    return all.empty() ? nullptr : all.back();
  }
  TLBoxConnect* active() const { return dynamic_cast<TLBoxConnect*>(frame->ActiveChild()); }
  // Opens a site record as a double-click on its entry opens it, from the window given.
  TLBoxConnect* openFrom(TWindow* from, const std::string& record, const std::string& title = " Item") {
    if (from != nullptr) frame->ActivateChild(from);
    const std::size_t before = browsers().size();
    frame->OpenSite(record, title);
    runDeferredDeletes();
    return browsers().size() > before ? newest() : nullptr;
  }
  static std::string record(char type, const std::string& selector, const std::string& port) {
    return std::string(1, type) + "\t" + selector + "\t127.0.0.1\t" + port;
  }
  static QListView* view(TLBoxConnect* w) { return qobject_cast<QListView*>(w->menuList()->HWindow()); }
  static int selected(TLBoxConnect* w) { return w->menuList()->GetSelIndex(); }
};

// A menu, a document, a search answer and a CSO answer each keep the gopher:// address of the
// item shown, with the words sent; so does the home menu of New Gopher.
TEST_F(Browsing, EveryWindowKeepsTheAddressOfItsItem) {
  Gophernicus hole;
  ASSERT_TRUE(hole.start()) << hole.error();
  ScriptedServer search(Script("0Found\t/f\t127.0.0.1\t70\r\n.\r\n"));
  ScriptedServer cso(Script("-200:1:name: Ada\r\n200:Ok.\r\n"));
  ASSERT_TRUE(search.ok() && cso.ok());
  const std::string base = "gopher://127.0.0.1:" + hole.portText();
  modal::Answers answers({modal::type("two words"), modal::type("ada")});

  struct Case {
    const char* name;
    std::string record;
    std::string address;
  } cases[] = {
      {"menu", record('1', "/dir", hole.portText()), base + "/1/dir"},
      {"document", record('0', "/about.txt", hole.portText()), base + "/0/about.txt"},
      {"search answer, words asked", record('7', "/find", search.portText()),
       "gopher://127.0.0.1:" + search.portText() + "/7/find%09two%20words"},
      {"CSO answer, name asked", record('2', "", cso.portText()), "gopher://127.0.0.1:" + cso.portText() + "/2%09ada"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TLBoxConnect* w = openFrom(nullptr, c.record);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->address(), c.address);
  }
  EXPECT_EQ(search.request(), "/find\ttwo words\r\n");
  EXPECT_EQ(answers.used(), 2u);

  app().GOPHHOST = "127.0.0.1";
  app().GOPHPORT = hole.portText();
  frame->QBServers();
  ASSERT_NE(newest(), nullptr);
  EXPECT_EQ(newest()->address(), base + "/");
  EXPECT_TRUE(app().ADDRESS.empty()) << "the window took the pending address over";
}

// On today's menus the first rows are information lines: a fresh menu selects its first item,
// and opening an information line, from a menu or a bookmark, connects nowhere and says nothing.
TEST_F(Browsing, InformationLinesOpenNothingAndAFreshMenuSelectsItsFirstItem) {
  ScriptedServer placeholder(Script("never asked"));
  ScriptedServer text(Script("Read.\r\n.\r\n"));
  ASSERT_TRUE(placeholder.ok() && text.ok());
  const std::string info = "iWelcome\tfake\t127.0.0.1\t" + placeholder.portText() + "\r\n";
  const std::string item = "0Read me\t/r\t127.0.0.1\t" + text.portText() + "\r\n";
  struct Case {
    const char* name;
    std::string reply;
    int selected;
  } cases[] = {
      {"two information lines first", info + info + item + item, 2},
      {"an item first", item + info, 0},
      {"information lines only", info + info, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedServer menu(Script(c.reply + ".\r\n"));
    ASSERT_TRUE(menu.ok());
    TLBoxConnect* w = open('1', "127.0.0.1", menu.portText(), "\r\n");
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->boxType(), '1');
    EXPECT_EQ(selected(w), c.selected);
  }

  ScriptedServer menu(Script(info + item + ".\r\n"));
  ASSERT_TRUE(menu.ok());
  TLBoxConnect* w = open('1', "127.0.0.1", menu.portText(), "\r\n");
  ASSERT_NE(w, nullptr);
  ASSERT_GE(w->menuList()->SetSelIndex(0), 0);
  setStatus("as it was");
  const std::size_t windows = frame->ChildWindows().size();
  modal::Answers none({});
  w->HandleListBox(LBN_DBLCLK);
  EXPECT_FALSE(w->selectedEntryHasAddress());

  // The bookmark window saves its list when it closes: into a settings file of this test's own.
  QTemporaryDir config;
  app().CGDESC = config.filePath("skein.ini").toStdString();
  frame->QBBookMark();
  TBookMark* bookmarks = frame->bookmarkWindow();
  ASSERT_NE(bookmarks, nullptr);
  ASSERT_TRUE(bookmarks->addBookmark("[I] Welcome", "i\tfake\t127.0.0.1\t" + placeholder.portText()));
  ASSERT_GE(bookmarks->bookList()->SetSelIndex(bookmarks->bookList()->GetCount() - 1), 0);
  bookmarks->HandleListBox(LBN_DBLCLK);

  EXPECT_EQ(placeholder.connections(), 0u) << "no connection to the host an information line names";
  EXPECT_EQ(frame->ChildWindows().size(), windows + 1) << "only the bookmark window opened";
  EXPECT_EQ(none.seen().size(), 0u) << "no message";
  EXPECT_EQ(status(), "as it was");
  bookmarks->CloseWindow();

  // The item below it still opens.
  ASSERT_GE(w->menuList()->SetSelIndex(1), 0);
  w->HandleListBox(LBN_DBLCLK);
  EXPECT_EQ(text.connections(), 1u);
}

// The row with the keyboard's highlight is the selected one: a click below the last entry, or
// Ctrl+click on the selected one, leaves it selected.
TEST_F(Browsing, TheHighlightedRowStaysSelected) {
  ScriptedServer menu(Script("0One\t/1\th\t70\r\n0Two\t/2\th\t70\r\n.\r\n"));
  ASSERT_TRUE(menu.ok());
  TLBoxConnect* w = open('1', "127.0.0.1", menu.portText(), "\r\n");
  ASSERT_NE(w, nullptr);
  QListView* v = view(w);
  ASSERT_NE(v, nullptr);
  ASSERT_GE(w->menuList()->SetSelIndex(1), 0);
  const QRect second = v->visualRect(v->model()->index(1, 0));
  QTest::mouseClick(v->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(second.center().x(), second.bottom() + 40));
  EXPECT_EQ(selected(w), 1) << "a click below the entries";
  QTest::mouseClick(v->viewport(), Qt::LeftButton, Qt::ControlModifier, second.center());
  EXPECT_EQ(selected(w), 1) << "Ctrl+click on the selected entry";
  EXPECT_EQ(v->currentIndex().row(), 1);
}

// Ctrl+C in a menu puts the selected entry's address on the clipboard, not its text; an
// information line has none, and the clipboard keeps what it held.
TEST_F(Browsing, CopyAddressGivesTheSelectedEntrysGopherAddress) {
  ScriptedServer menu(Script("iJust text\tfake\terror.host\t1\r\n"
                             "0A b?\t/docs/a b?\texample.org\t7070\r\n"
                             "1Top\t\t::1\t70\r\n.\r\n"));
  ASSERT_TRUE(menu.ok());
  TLBoxConnect* w = open('1', "127.0.0.1", menu.portText(), "\r\n");
  ASSERT_NE(w, nullptr);
  QClipboard* clipboard = QGuiApplication::clipboard();
  struct Case {
    int entry;
    std::string copied;
  } cases[] = {{1, "gopher://example.org:7070/0/docs/a%20b%3F"}, {2, "gopher://[::1]/"}, {0, "gopher://[::1]/"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    ASSERT_GE(w->menuList()->SetSelIndex(c.entry), 0);
    w->CopySelectedAddress();
    EXPECT_EQ(clipboard->text().toStdString(), c.copied);
  }
}

// Back returns to the window an item was opened from; up opens the parent menu; again opens
// the same item in a new window in the old one's place, and back from it still returns to the
// window the old one came from.
TEST_F(Browsing, BackUpAndAgainFollowWhereEachWindowCameFrom) {
  Gophernicus hole;
  ASSERT_TRUE(hole.start()) << hole.error();
  const std::string port = hole.portText();
  const std::string base = "gopher://127.0.0.1:" + port;
  modal::Answers none({});
  TLBoxConnect* home = openFrom(nullptr, record('1', "", port), "127.0.0.1");
  TLBoxConnect* dir = openFrom(home, record('1', "/dir/", port));
  TLBoxConnect* note = openFrom(dir, record('0', "/dir/note.txt", port));
  ASSERT_TRUE(home && dir && note);
  EXPECT_EQ(frame->OpenedFrom(note), dir);
  EXPECT_EQ(frame->OpenedFrom(dir), home);
  EXPECT_EQ(frame->OpenedFrom(home), nullptr);

  frame->ActivateChild(note);
  frame->GoUp();
  TLBoxConnect* up = newest();
  ASSERT_NE(up, note);
  EXPECT_EQ(up->address(), base + "/1/dir/");
  EXPECT_EQ(up->boxType(), '1') << "the server lists the folder";
  EXPECT_EQ(up->Title, "dir");
  frame->ActivateChild(home);
  const std::size_t count = browsers().size();
  frame->GoUp();
  EXPECT_EQ(browsers().size(), count) << "nothing above the top menu";

  up->CloseWindow();
  runDeferredDeletes();
  frame->ActivateChild(note);
  frame->GoBack();
  runDeferredDeletes();
  EXPECT_EQ(browsers().size(), 2u);
  EXPECT_EQ(active(), dir) << "back to the folder the note was opened from";

  dir->SetWindowPos(40, 30, 300, 200);
  const TRect place = dir->GetWindowPlace();
  frame->Reload();
  runDeferredDeletes();
  ASSERT_EQ(browsers().size(), 2u) << "the old window made way";
  TLBoxConnect* again = active();
  ASSERT_NE(again, nullptr);
  ASSERT_NE(again, home);
  EXPECT_EQ(again->address(), base + "/1/dir/");
  EXPECT_EQ(again->Title, " Item");
  const TRect placed = again->GetWindowPlace();
  EXPECT_EQ(std::vector<int>({placed.left, placed.top, placed.right, placed.bottom}),
            std::vector<int>({place.left, place.top, place.right, place.bottom}));
  EXPECT_EQ(frame->OpenedFrom(again), home);
  frame->GoBack();
  runDeferredDeletes();
  EXPECT_EQ(browsers(), std::vector<TLBoxConnect*>{home});
  EXPECT_EQ(active(), home);

  // With the window it came from gone, back only closes.
  TLBoxConnect* orphan = openFrom(home, record('0', "/about.txt", port));
  ASSERT_NE(orphan, nullptr);
  home->CloseWindow();
  runDeferredDeletes();
  frame->ActivateChild(orphan);
  frame->GoBack();
  runDeferredDeletes();
  EXPECT_TRUE(browsers().empty());
  EXPECT_EQ(none.seen().size(), 0u);
}

// A search answer opened again is asked with its words, without a dialog.
TEST_F(Browsing, AgainSendsASearchWithItsWordsWithoutAsking) {
  ScriptedServer search(Script("0Found\t/f\t127.0.0.1\t70\r\n.\r\n"));
  ASSERT_TRUE(search.ok());
  modal::Answers answers({modal::type("gopher")});
  TLBoxConnect* first = openFrom(nullptr, record('7', "/s", search.portText()));
  ASSERT_NE(first, nullptr);
  frame->ActivateChild(first);
  frame->Reload();
  runDeferredDeletes();
  EXPECT_EQ(answers.seen().size(), 1u) << "only the first search asked";
  EXPECT_EQ(search.connections(), 2u);
  EXPECT_EQ(search.request(), "/s\tgopher\r\n");
  ASSERT_EQ(browsers().size(), 1u) << "the old answer made way";
  EXPECT_EQ(browsers()[0]->address(), "gopher://127.0.0.1:" + search.portText() + "/7/s%09gopher");
}

// Ctrl+L proposes the active window's address; what is typed opens as the command line opens
// an address, with or without the scheme; another scheme is refused in a "Sorry!" box, and
// Cancel or nothing typed opens nothing.
TEST_F(Browsing, OpenAddressOpensWhatIsTyped) {
  Gophernicus hole;
  ASSERT_TRUE(hole.start()) << hole.error();
  const std::string port = hole.portText();
  TLBoxConnect* home = openFrom(nullptr, record('1', "", port), "127.0.0.1");
  ASSERT_NE(home, nullptr);
  {
    modal::Answers answers({modal::type("127.0.0.1:" + port + "/0/about.txt")});
    frame->ActivateChild(home);
    frame->OpenAddress();
    ASSERT_EQ(answers.seen().size(), 1u);
    EXPECT_EQ(answers.seen()[0].caption, "Open Address");
    EXPECT_EQ(answers.seen()[0].field, "gopher://127.0.0.1:" + port + "/") << "the active window's address";
    ASSERT_EQ(browsers().size(), 2u);
    EXPECT_EQ(newest()->Title, "about.txt");
    EXPECT_EQ(newest()->boxType(), '0');
  }
  const std::size_t count = browsers().size();
  for (const auto& answer : {modal::press("Cancel"), modal::type("   ")}) {
    modal::Answers answers({answer});
    frame->OpenAddress();
    EXPECT_EQ(answers.seen().size(), 1u);
    EXPECT_EQ(browsers().size(), count);
  }
  modal::Answers refused({modal::type("https://example.org/"), modal::press("OK")});
  frame->OpenAddress();
  ASSERT_EQ(refused.seen().size(), 2u);
  EXPECT_EQ(refused.seen()[1].caption, "Sorry!");
  EXPECT_EQ(refused.seen()[1].text, "Not a gopher:// address: https://example.org/");
  EXPECT_EQ(browsers().size(), count);
}

// A gopher:// link dropped onto the frame opens; a drag of other text is refused at once.
TEST_F(Browsing, ADroppedGopherLinkOpens) {
  Gophernicus hole;
  ASSERT_TRUE(hole.start()) << hole.error();
  QWidget* target = frame->HWindow();
  ASSERT_NE(target, nullptr);
  const QPoint at = target->rect().center();
  auto drag = [&](QMimeData& mime) {
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    return enter.isAccepted();
  };
  QMimeData other;
  other.setText("just some words");
  EXPECT_FALSE(drag(other));

  QMimeData link;
  link.setData("text/uri-list", QByteArray::fromStdString("# from a browser\r\ngopher://127.0.0.1:" +
                                                           hole.portText() + "/0/about.txt\r\n"));
  ASSERT_TRUE(drag(link));
  QDropEvent drop(at, Qt::CopyAction, &link, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &drop);
  EXPECT_TRUE(drop.isAccepted());
  modal::Answers none({});
  for (int i = 0; i < 50 && browsers().empty(); ++i) QCoreApplication::processEvents();
  ASSERT_EQ(browsers().size(), 1u);
  EXPECT_EQ(browsers()[0]->address(), "gopher://127.0.0.1:" + hole.portText() + "/0/about.txt");
  EXPECT_EQ(browsers()[0]->boxType(), '0');
}

// Letters typed in a menu move to the next entry whose name (past its tag) begins with them,
// in any case; one letter again steps on to the next such entry.
TEST_F(Browsing, TypedLettersFindTheNextEntryByName) {
  ScriptedServer menu(Script("0Readme\t/1\th\t70\r\n1Docs\t/2\th\t70\r\n0Recipes\t/3\th\t70\r\n"
                             "0rest\t/4\th\t70\r\n.\r\n"));
  ASSERT_TRUE(menu.ok());
  TLBoxConnect* w = open('1', "127.0.0.1", menu.portText(), "\r\n");
  ASSERT_NE(w, nullptr);
  QListView* v = view(w);
  ASSERT_NE(v, nullptr);
  struct Step {
    const char* typed;
    int selected;
  } steps[] = {
      {"d", 1},     {"r", 2},    {"rr", 3},  {"rrr", 0}, {"rrrr", 2},
      {"rec", 2},   {"REA", 0},  {"rest", 3}, {"[", 0},  {"x", 0},
  };
  // Each word is typed from the first entry, after Home, which also ends the word before.
  for (const Step& s : steps) {
    SCOPED_TRACE(s.typed);
    QTest::keyClick(v, Qt::Key_Home);
    ASSERT_EQ(selected(w), 0);
    QTest::keyClicks(v, s.typed);
    EXPECT_EQ(selected(w), s.selected);
  }
}

// Text zoom acts on the active window only, within bounds, and Ctrl+0 gives the list font back.
TEST_F(Browsing, ZoomChangesTheActiveWindowsTextOnly) {
  ScriptedServer menu(Script("0One\t/1\th\t70\r\n.\r\n"));
  ScriptedServer text(Script("Some text.\r\n.\r\n"));
  ASSERT_TRUE(menu.ok() && text.ok());
  TLBoxConnect* list = open('1', "127.0.0.1", menu.portText(), "\r\n");
  TLBoxConnect* doc = open('0', "127.0.0.1", text.portText(), "/t\r\n");
  ASSERT_TRUE(list && doc);
  auto pixels = [](TWindowsObject* control) { return control->HWindow()->font().pixelSize(); };
  const int listFont = pixels(list->menuList());
  ASSERT_EQ(listFont, 18);
  frame->ActivateChild(list);
  frame->ZoomActive(1);
  frame->ZoomActive(1);
  const int larger = pixels(list->menuList());
  EXPECT_GT(larger, listFont);
  EXPECT_EQ(pixels(doc->documentView()), listFont) << "the other window keeps its size";
  for (int i = 0; i < 40; ++i) frame->ZoomActive(-1);
  const int smallest = pixels(list->menuList());
  EXPECT_LT(smallest, listFont);
  EXPECT_GT(smallest, 0);
  frame->ZoomActive(0);
  EXPECT_EQ(pixels(list->menuList()), listFont);
  frame->ActivateChild(doc);
  frame->ZoomActive(1);
  EXPECT_GT(pixels(doc->documentView()), listFont);
}

// While a fetch holds the session, the browsing commands that would start a request, open a
// dialog or close the window being filled are refused in the status line, as the menu's are;
// copying and zoom still work.
TEST_F(Browsing, CommandsThatWouldStartASecondTransferAreRefusedMeanwhile) {
  Gophernicus hole;
  ASSERT_TRUE(hole.start()) << hole.error();
  ScriptedServer::Script silent;
  silent.ending = ScriptedServer::Hold;
  ScriptedServer mute(silent);
  ASSERT_TRUE(mute.ok());
  TLBoxConnect* home = openFrom(nullptr, record('1', "/dir/", hole.portText()), "dir");
  ASSERT_NE(home, nullptr);
  QGuiApplication::clipboard()->setText("before");
  const std::string link = "gopher://127.0.0.1:" + hole.portText() + "/0/about.txt";
  modal::Answers none({});
  std::vector<std::string> refused;
  bool done = false;
  HookSpy spy([&] {
    if (done || status() != fetchtext::Receiving) return;
    done = true;
    TWindow* filling = frame->ActiveChild();
    struct Command {
      const char* name;
      std::function<void()> run;
    } commands[] = {
        {"Ctrl+L", [&] { frame->OpenAddress(); }},
        {"Alt+Up", [&] { frame->GoUp(); }},
        {"Ctrl+R", [&] { frame->Reload(); }},
        {"Alt+Left", [&] { frame->GoBack(); }},
        {"a drop", [&] { frame->WMDrop({link}); }},
        {"Open on an entry", [&] { frame->ProcessList(home->menuList(), home->menuRecords()); }},
    };
    for (const Command& c : commands) {
      setStatus("");
      c.run();
      if (status() == transfertext::BusyText && frame->ActiveChild() == filling) refused.push_back(c.name);
    }
    home->CopySelectedAddress();
    frame->ZoomActive(1);
    WSACancelBlockingCall();
  });
  // The window being filled has an address of its own, to go up from and to fetch again.
  app().ADDRESS = "gopher://127.0.0.1:" + mute.portText() + "/0/sub/x";
  TLBoxConnect* w = open('0', "127.0.0.1", mute.portText(), "x\r\n");
  ASSERT_TRUE(done);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(refused, (std::vector<std::string>{"Ctrl+L", "Alt+Up", "Ctrl+R", "Alt+Left", "a drop", "Open on an entry"}));
  EXPECT_EQ(none.seen().size(), 0u) << "no dialog";
  EXPECT_EQ(browsers().size(), 2u) << "no window opened or closed";
  EXPECT_TRUE(QGuiApplication::clipboard()->text().toStdString().starts_with("gopher://127.0.0.1:" + hole.portText() + "/"))
      << "copying works meanwhile: " << QGuiApplication::clipboard()->text().toStdString();
}

}  // namespace
