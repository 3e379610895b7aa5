#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/Version.h"
#include "bookmarks/TBookMark.h"
#include "browser/BrowserFixture.h"
#include "browser/FetchText.h"
#include "platform/controls/Static.h"
#include "platform/windows/Application.h"
#include "platform/windows/Cursor.h"
#include "platform/windows/Menu.h"
#include "platform/windows/Window.h"
#include "platform/windows/WindowsObject.h"
#include "support/Modal.h"
#include "support/ScriptedServer.h"

namespace fs = std::filesystem;

namespace {

ScriptedServer::Script replying(std::string reply) {
  ScriptedServer::Script s;
  s.reply = std::move(reply);
  return s;
}

void writeFile(const fs::path& p, const std::string& content = "x") {
  std::ofstream(p, std::ios::binary) << content;
}

}  // namespace

TEST(Frame, ConstructorPlacesTheFrameAndFillsTheSharedFont) {
  resetAppState();
  app().SEARCHTEMP.SearchText = "left over";
  TCMDLGApp application("CMDLGAP", 0, nullptr);
  application.InitInstance();
  TMainWindow* frame = app().CALLWINDOW;
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(application.MainWindow, frame);
  EXPECT_EQ(frame->Title, "Skein for Windows");
  EXPECT_EQ(frame->Attr.X, 5);
  EXPECT_EQ(frame->Attr.Y, 5);
  EXPECT_EQ(frame->Attr.W, 630);
  EXPECT_EQ(frame->Attr.H, 470);
  EXPECT_EQ(frame->ChildMenuPos, 4);
  EXPECT_TRUE(app().SEARCHTEMP.SearchText.empty());
  const LOGFONT& lf = app().LF;
  EXPECT_EQ(lf.lfHeight, 18);
  EXPECT_EQ(lf.lfWidth, 9);
  EXPECT_EQ(lf.lfWeight, 400);
  EXPECT_EQ(lf.lfQuality, 2);
  EXPECT_EQ(lf.lfPitchAndFamily, 0x11);
  EXPECT_EQ(lf.lfFaceName, "Fixedsys");
  ASSERT_NE(app().DESCSTATIC, nullptr);
  EXPECT_EQ(app().DESCSTATIC->Parent(), frame);
  EXPECT_EQ(app().DESCSTATIC->GetText(), "");
  EXPECT_EQ(frame->GetMenu()->ItemText(cmd::FindNext), "Find &Next      F3");
  EXPECT_FALSE(QuitPosted());
}

TEST(Frame, MissingWorkingDirectoryIsToldOnceAndEndsTheRun) {
  resetAppState();
  app().MGOON = 0;
  modal::Answers answers({modal::press("OK")});
  TCMDLGApp application("CMDLGAP", 0, nullptr);
  EXPECT_EQ(application.Run(), 0);
  EXPECT_EQ(application.Status, 0);
  ASSERT_EQ(answers.seen().size(), 1u);
  EXPECT_EQ(answers.seen()[0].text, "I cannot find the TEMP directory. Please create it first.");
  EXPECT_EQ(answers.seen()[0].caption, "Sorry!");
  EXPECT_EQ(answers.seen()[0].buttons, std::vector<std::string>{"OK"});
  EXPECT_TRUE(QuitPosted());
  EXPECT_TRUE(application.MainWindow == nullptr || application.MainWindow->ChildWindows().empty());
}

// The status line and a failed window's notice are both a bordered box with centred text.
bool isBorderedCentredBox(const QWidget* w) {
  const auto* label = qobject_cast<const QLabel*>(w);
  return label != nullptr && label->frameShape() == QFrame::Box &&
         (label->alignment() & Qt::AlignHorizontal_Mask) == Qt::AlignHCenter &&
         (label->alignment() & Qt::AlignVertical_Mask) == Qt::AlignVCenter;
}

TEST_F(BrowserFixture, FrameSizeKeepsTheStatusLineOnTheBottomEdge) {
  QWidget* top = frame->HWindow();
  ASSERT_NE(top, nullptr);
  QCoreApplication::sendPostedEvents();
  TRect r = frame->GetClientRect();
  top->resize(top->width() + 40, top->height() + 100 - (r.bottom - r.top));
  QCoreApplication::sendPostedEvents();
  r = frame->GetClientRect();
  ASSERT_EQ(r.bottom - r.top, 100);
  const int rw = r.right - r.left;

  const QRect status = app().DESCSTATIC->HWindow()->geometry();
  EXPECT_EQ(status, QRect(0, 80, rw, 20));
  EXPECT_TRUE(isBorderedCentredBox(app().DESCSTATIC->HWindow()));
  const TRect mdi = frame->GetMDIClientRect();
  EXPECT_EQ(mdi.left, 0);
  EXPECT_EQ(mdi.top, 0);
  EXPECT_EQ(mdi.right, rw);
  EXPECT_EQ(mdi.bottom, 80);
}

TEST(Frame, StartUpOpensTheHomeMenuOnlyWhenAskedAndOnlyOnce) {
  const struct {
    const char* name;
    unsigned openbookmark;
    unsigned newgopher;
    std::size_t windows;
    bool cascaded;
  } cases[] = {{"newgopher 1", 0, 1, 1, false},
               {"newgopher 0", 0, 0, 0, false},
               {"newgopher 2 is off", 0, 2, 0, false},
               {"both options: the children are cascaded", 1, 1, 1, true},
               {"openbookmark 2 is off: no cascade", 2, 1, 1, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    resetAppState();
    ScriptedServer srv(replying("1Sub\t/s\th\t70\r\n"));
    ASSERT_TRUE(srv.ok());
    app().GOPHHOST = srv.host();
    app().GOPHPORT = srv.portText();
    app().GOPHBOOK = c.openbookmark;
    app().GOPHNEWG = c.newgopher;
    TCMDLGApp application("CMDLGAP", 0, nullptr);
    application.InitInstance();
    TMainWindow* frame = app().CALLWINDOW;
    ASSERT_NE(frame, nullptr);
    // Nothing runs inside the frame's creation: the actions wait until it is on screen.
    EXPECT_EQ(app().MAINSTART, 1);
    EXPECT_EQ(srv.connections(), 0u);
    ASSERT_TRUE(QTest::qWaitFor([] { return app().MAINSTART == 0; }, 30000));
    // Later size messages and exposures open nothing more.
    frame->HWindow()->resize(frame->HWindow()->width() + 30, frame->HWindow()->height() + 30);
    frame->HWindow()->hide();
    frame->HWindow()->show();
    QTest::qWait(0);
    QCoreApplication::processEvents();
    std::vector<TLBoxConnect*> browsers;
    for (TWindow* w : frame->ChildWindows())
      if (auto* b = dynamic_cast<TLBoxConnect*>(w)) browsers.push_back(b);
    ASSERT_EQ(browsers.size(), c.windows);
    EXPECT_EQ(srv.connections(), c.windows);
    if (c.windows == 1) {
      EXPECT_EQ(browsers[0]->Title, "Home Gopher Server");
      EXPECT_EQ(srv.request(), "\r\n");
      // A browser window starts at 3, 3 with 615 x 399; cascading moves and sizes it.
      ASSERT_NE(browsers[0]->subWindow(), nullptr);
      EXPECT_EQ(browsers[0]->subWindow()->geometry() != QRect(3, 3, 615, 399), c.cascaded)
          << "geometry after start-up";
    }
    if (c.cascaded) {
      // Staircased and readable: each window a few hundred pixels each way, not one on top
      // of the other, the home menu (made last) lower right and active.
      ASSERT_NE(frame->bookmarkWindow(), nullptr);
      const QRect book = frame->bookmarkWindow()->subWindow()->geometry();
      const QRect home = browsers[0]->subWindow()->geometry();
      for (const QRect& g : {book, home}) {
        EXPECT_GE(g.width(), 300) << g.width();
        EXPECT_GE(g.height(), 200) << g.height();
        EXPECT_TRUE(frame->mdiArea()->viewport()->rect().contains(g)) << "inside the frame";
      }
      EXPECT_GT(home.x(), book.x());
      EXPECT_GT(home.y(), book.y());
      EXPECT_EQ(frame->ActiveChild(), browsers[0]);
    }
  }
}

TEST_F(BrowserFixture, NewGopherTwiceOpensTwoWindowsEachWithItsOwnFetch) {
  ScriptedServer srv(replying("0Doc\t/d\th\t70\r\n"));
  ASSERT_TRUE(srv.ok());
  app().GOPHHOST = srv.host();
  app().GOPHPORT = srv.portText();
  frame->Command(cmd::NewGopher);
  frame->Command(cmd::NewGopher);
  const std::vector<TWindow*> kids = frame->ChildWindows();
  ASSERT_EQ(kids.size(), 2u);
  for (TWindow* w : kids) EXPECT_EQ(w->Title, "Home Gopher Server");
  EXPECT_EQ(srv.connections(), 2u);
  EXPECT_EQ(app().COUNLIST, 2);
  // The wait cursor went with the command.
  EXPECT_EQ(app().platform.currentCursor, LoadCursor(IDC_ARROW));
}

TEST_F(BrowserFixture, DocumentItemsFollowTheOpenTextAndCsoWindows) {
  ScriptedServer text(replying("some text\r\n.\r\n"));
  ScriptedServer cso(replying("-200:1: name: A\r\n200:Ok.\r\n"));
  ASSERT_TRUE(text.ok() && cso.ok());
  const ReservedPort held;  // refuses every connect while the test holds it
  ASSERT_TRUE(held.ok());
  const std::string refused = held.portText();
  EXPECT_EQ(documentItems(), 0);

  TLBoxConnect* first = open('0', text.host(), text.portText(), "a\r\n");
  EXPECT_EQ(app().COUNFILE, 1);
  EXPECT_EQ(documentItems(), 1);
  TLBoxConnect* second = open('2', cso.host(), cso.portText(), "query a\n");
  EXPECT_EQ(app().COUNFILE, 2);
  TLBoxConnect* failed = open('0', text.host(), refused, "a\r\n");
  EXPECT_EQ(failed->boxType(), '2');
  EXPECT_EQ(app().COUNFILE, 2);

  closeByUser(failed);  // never counted: changes nothing
  EXPECT_EQ(app().COUNFILE, 2);
  EXPECT_EQ(documentItems(), 1);
  closeByUser(first);
  EXPECT_EQ(app().COUNFILE, 1);
  EXPECT_EQ(documentItems(), 1);
  EXPECT_EQ(app().ITEMFLAG, '1');
  closeByUser(second);  // a CSO window is a document window
  EXPECT_EQ(app().COUNFILE, 0);
  EXPECT_EQ(documentItems(), 0);
  EXPECT_TRUE(frame->ChildWindows().empty());
}

TEST_F(BrowserFixture, SetBookmarkFollowsTheMenuWindowsWhileBookmarksAreOpen) {
  ScriptedServer srv(replying("1Sub\t/s\th\t70\r\n"));
  ASSERT_TRUE(srv.ok());
  TLBoxConnect* closedBook = open('1', srv.host(), srv.portText(), "\r\n");
  EXPECT_FALSE(itemEnabled(cmd::SetBookmark));  // the bookmark window is closed
  closeByUser(closedBook);
  EXPECT_EQ(app().COUNLIST, 0);

  app().SHOWBOOK = 1;  // as while the bookmark window is open
  TLBoxConnect* a = open('1', srv.host(), srv.portText(), "\r\n");
  EXPECT_TRUE(itemEnabled(cmd::SetBookmark));
  TLBoxConnect* b = open('1', srv.host(), srv.portText(), "\r\n");
  EXPECT_EQ(app().COUNLIST, 2);
  closeByUser(a);
  EXPECT_TRUE(itemEnabled(cmd::SetBookmark));
  closeByUser(b);
  EXPECT_EQ(app().COUNLIST, 0);
  EXPECT_FALSE(itemEnabled(cmd::SetBookmark));
  EXPECT_EQ(documentItems(), 0);  // menu windows never touch the document items
}

TEST_F(BrowserFixture, NoticeCoversTheWholeWindowAfterAResize) {
  const ReservedPort nobody;
  ASSERT_TRUE(nobody.ok());
  TLBoxConnect* w = open('1', "127.0.0.1", nobody.portText(), "\r\n");
  expectNoticeOnly(w, std::string(fetchtext::GopherUnavailable));
  w->SetWindowPos(10, 10, 450, 350);
  QCoreApplication::sendPostedEvents();
  const TRect r = w->GetClientRect();
  const QRect notice = w->notice()->HWindow()->geometry();
  EXPECT_EQ(notice, QRect(0, 0, r.right - r.left, r.bottom - r.top + 6));
  EXPECT_TRUE(isBorderedCentredBox(w->notice()->HWindow()));
}

TEST_F(BrowserFixture, AboutNamesTheProgramAndItsVersion) {
  modal::Answers answers({modal::press("OK")});
  EXPECT_TRUE(frame->GetMenu()->Choose(cmd::About));
  ASSERT_EQ(answers.seen().size(), 1u);
  const std::string& text = answers.seen()[0].text;
  EXPECT_EQ(text.rfind("Skein for Windows", 0), 0u) << text;
  EXPECT_NE(text.find(SkeinVersion), std::string::npos) << text;
}

// Exit and the frame's close box: both end the run the same way.
class FrameExit : public BrowserFixture {
 protected:
  void SetUp() override {
    BrowserFixture::SetUp();
    ASSERT_TRUE(dir.isValid() && outside.isValid());
    work = dir.path().toStdString();
    plant();
  }

  // The working directory of a run started on 25 December, with files of this day's runs
  // and files that only look like them.
  void plant() {
    for (const auto& e : fs::directory_iterator(work)) fs::remove_all(e.path());
    app().GOPHWKDR = work;
    app().IMAGFLNM = "tempCP";
    for (const char* name : {"tempCP00.gif", "tempCP1a", "tempCPold.png"}) writeFile(work + "/" + name);
    writeFile(work + "/tempCQ00.gif");  // another day's
    writeFile(work + "/keep-tempCP00");
    fs::create_directory(work + "/tempCPdir");
    writeFile(outside.path().toStdString() + "/target");
    fs::create_symlink(outside.path().toStdString() + "/target", work + "/tempCPlink");
    if (geteuid() == 0) {
      writeFile(work + "/tempCPnobody");
      ASSERT_EQ(chown((work + "/tempCPnobody").c_str(), 65534, 65534), 0);
    }
  }

  std::vector<std::string> left() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(work)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  std::vector<std::string> everything() const {
    std::vector<std::string> all = {"keep-tempCP00", "tempCP00.gif", "tempCP1a", "tempCPdir",
                                    "tempCPlink",    "tempCPold.png", "tempCQ00.gif"};
    if (geteuid() == 0) all.push_back("tempCPnobody");
    std::sort(all.begin(), all.end());
    return all;
  }

  std::vector<std::string> afterDeletion() const {
    std::vector<std::string> kept = {"keep-tempCP00", "tempCPdir", "tempCPlink", "tempCQ00.gif"};
    if (geteuid() == 0) kept.push_back("tempCPnobody");
    std::sort(kept.begin(), kept.end());
    return kept;
  }

  QTemporaryDir dir;
  QTemporaryDir outside;
  std::string work;
};

TEST_F(FrameExit, DeletesThisRunsImageFilesOnlyWhenWrittenAndAsked) {
  const struct {
    const char* name;
    int delefile;
    unsigned delimage;
    bool deletes;
  } cases[] = {{"images written, delimage 1", 1, 1, true},
               {"delimage 0", 1, 0, false},
               {"delimage 2 is off", 1, 2, false},
               {"no image written in this run", 0, 1, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    BrowserFixture::SetUp();
    plant();
    app().DELEFILE = c.delefile;
    app().GOPHDELE = c.delimage;
    frame->GetMenu()->Choose(cmd::Exit);
    runDeferredDeletes();
    EXPECT_EQ(left(), c.deletes ? afterDeletion() : everything());
    EXPECT_TRUE(fs::exists(outside.path().toStdString() + "/target"));
    EXPECT_TRUE(QuitPosted());
    EXPECT_EQ(app().CALLWINDOW, nullptr);  // the frame is gone
  }
}

TEST_F(FrameExit, ExitClosesChildrenWithoutTheirCloseWork) {
  ScriptedServer srv(replying("text\r\n.\r\n"));
  ASSERT_TRUE(srv.ok());
  open('0', srv.host(), srv.portText(), "a\r\n");
  open('0', srv.host(), srv.portText(), "b\r\n");
  ASSERT_EQ(app().COUNFILE, 2);
  app().DELEFILE = 1;
  app().GOPHDELE = 1;
  frame->GetMenu()->Choose(cmd::Exit);
  runDeferredDeletes();
  EXPECT_EQ(app().CALLWINDOW, nullptr);
  EXPECT_EQ(application->MainWindow, nullptr);
  // The windows were destroyed directly: their counters stay as they were.
  EXPECT_EQ(app().COUNFILE, 2);
  EXPECT_EQ(app().ITEMFLAG, '0');
  EXPECT_EQ(left(), afterDeletion());
}

TEST_F(FrameExit, CloseBoxRunsTheExitSequence) {
  app().DELEFILE = 1;
  app().GOPHDELE = 1;
  frame->HWindow()->close();
  runDeferredDeletes();
  EXPECT_TRUE(QuitPosted());
  EXPECT_EQ(app().CALLWINDOW, nullptr);
  EXPECT_EQ(left(), afterDeletion());
}
