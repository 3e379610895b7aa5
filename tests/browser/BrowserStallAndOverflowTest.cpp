#include <gtest/gtest.h>

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "browser/BrowserFixture.h"
#include "app/Transfer.h"
#include "browser/FetchText.h"
#include "platform/windows/Application.h"
#include "platform/windows/WindowsObject.h"
#include "support/Files.h"
#include "support/Modal.h"
#include "support/ScriptedServer.h"

namespace fs = std::filesystem;

namespace {

constexpr char Question[] = "File too large to display completely. Save it to disk?";

std::string numberedLines(int count, const char* stem) {
  std::string text;
  for (int i = 0; i < count; ++i) text += std::string(stem) + " " + std::to_string(i) + "\r\n";
  return text;
}

class BrowserWithWorkDir : public BrowserFixture {
 protected:
  void SetUp() override {
    BrowserFixture::SetUp();
    ASSERT_TRUE(work.isValid());
    app().GOPHWKDR = work.path().toStdString();
  }
  std::string path(const char* name) const { return work.path().toStdString() + "/" + name; }
  QTemporaryDir work;
};

}  // namespace

TEST_F(BrowserFixture, EscapeEndsAFetchThatWaitsForAStalledServer) {
  ScriptedServer::Script silent;
  silent.ending = ScriptedServer::Hold;  // takes the request and never answers
  ScriptedServer mute(silent);
  StalledListener stalled;  // never completes the connection
  ASSERT_TRUE(mute.ok() && stalled.ok());
  // Long enough that only Escape, not a time-out, can end the waits within the test.
  app().sockets.receiveTimeout = std::chrono::seconds(90);
  app().sockets.connectTimeout = std::chrono::seconds(90);

  const struct {
    const char* name;
    std::string port;
    std::string_view pressWhile;  // the status line of the wait that Escape ends
    std::string notice;
  } cases[] = {
      {"waiting for the reply", mute.portText(), fetchtext::Receiving,
       std::string(fetchtext::NothingFound)},
      {"waiting for the connection", stalled.portText(), fetchtext::LookingUp,
       std::string(fetchtext::GopherUnavailable)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bool pressed = false;
    HookSpy spy([&] {
      if (pressed || status() != c.pressWhile) return;
      pressed = true;
      QCoreApplication::postEvent(frame->HWindow(),
                                  new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    });
    TLBoxConnect* w = open('0', "127.0.0.1", c.port, "x\r\n");
    EXPECT_TRUE(pressed);
    expectNoticeOnly(w, c.notice);
    EXPECT_EQ(status(), "");
    EXPECT_EQ(app().ITEMFLAG, '1');
    EXPECT_EQ(app().COUNFILE, 0);
  }
}

TEST_F(BrowserFixture, FrameClosedDuringAFetchClosesOnlyOnceTheFetchHasReturned) {
  ScriptedServer::Script silent;
  silent.ending = ScriptedServer::Hold;
  ScriptedServer mute(silent);
  ASSERT_TRUE(mute.ok());
  app().sockets.receiveTimeout = std::chrono::seconds(90);
  bool asked = false;
  HookSpy spy([&] {
    if (asked || status() != fetchtext::Receiving) return;
    asked = true;
    frame->HWindow()->close();  // the frame's close box while the window waits for its reply
  });

  TLBoxConnect* w = open('0', mute.host(), mute.portText(), "x\r\n");
  ASSERT_TRUE(asked);
  // The fetch was cut short and its window finished normally under a frame that still exists.
  expectNoticeOnly(w, std::string(fetchtext::NothingFound));
  ASSERT_EQ(app().CALLWINDOW, frame);
  QCoreApplication::processEvents();
  runDeferredDeletes();
  EXPECT_TRUE(QuitPosted());
  EXPECT_EQ(app().CALLWINDOW, nullptr);
}

TEST_F(BrowserWithWorkDir, OverflowSavedToAFileHoldsTheViewThenTheRestInOrder) {
  // Well past the size at which the overflow text is appended in pieces.
  const std::string document = numberedLines(400, "Line of a long document, number");
  ScriptedServer::Script script;
  script.reply = document + ".\r\n";
  ScriptedServer srv(script);
  ASSERT_TRUE(srv.ok());
  app().platform.editCapacity = 200;
  const std::string file = path("overflow.txt");
  modal::Answers answers({modal::press("Yes"), modal::chooseFile(file)});

  TLBoxConnect* w = open('0', srv.host(), srv.portText(), "big\r\n");
  ASSERT_NE(w, nullptr);
  ASSERT_GE(answers.seen().size(), 1u);
  EXPECT_EQ(answers.seen()[0].text, Question);
  EXPECT_EQ(answers.seen()[0].caption, "");
  EXPECT_EQ(answers.unexpected(), 0u);
  EXPECT_EQ(app().MEMOUT, 1);
  EXPECT_EQ(app().SAVEDS, 1);
  EXPECT_TRUE(app().MEMSAVE.empty());

  ASSERT_NE(w->documentView(), nullptr);
  const std::string shown = w->documentView()->GetText();
  EXPECT_LE(shown.size(), 200u);
  EXPECT_FALSE(shown.empty());
  EXPECT_EQ(document.compare(0, shown.size(), shown), 0) << shown;
  EXPECT_EQ(readFile(file), document);
  EXPECT_EQ(w->boxType(), '0');
  EXPECT_EQ(app().COUNFILE, 1);
}

TEST_F(BrowserWithWorkDir, OverflowFileGetsExactlyTheDocumentWhereverTheViewFillsUp) {
  // Lines of L characters: each reaches the view as its text, then CR LF.
  constexpr std::size_t L = 8;
  constexpr std::size_t k = 3;
  const auto numbered = [](int i) {
    char line[16];
    std::snprintf(line, sizeof line, "line%04d", i);
    return std::string(line);
  };
  std::string document;
  for (int i = 0; i < 12; ++i) document += numbered(i) + "\r\n";
  // Every other line empty: the view may fill up just before an empty line's line end.
  std::string spaced;
  for (int i = 0; i < 6; ++i) spaced += numbered(i) + "\r\n\r\n";
  // A line far longer than the others (and than the 297 characters a saved view line once
  // kept), whole in the file; with its CR it still fits one piece of the line reader.
  const std::string longLine = numbered(0) + "\r\n" + std::string(298, 'w') + "\r\n" + numbered(1) + "\r\n";
  const struct {
    const char* name;
    const std::string& document;
    std::size_t capacity;
    std::size_t shown;  // bytes the view keeps
  } cases[] = {
      {"full at a line's start", document, k * (L + 2), k * (L + 2)},
      {"a line's text does not fit", document, k * (L + 2) + L - 1, k * (L + 2)},
      {"full after a line's text, before its line end", document, k * (L + 2) + L, k * (L + 2) + L},
      {"room for half a line end", document, k * (L + 2) + L + 1, k * (L + 2) + L},
      {"full after a line end", document, k * (L + 2) + L + 2, (k + 1) * (L + 2)},
      {"full before an empty line's line end", spaced, L + 2, L + 2},
      {"half an empty line's line end", spaced, L + 3, L + 2},
      {"full after an empty line", spaced, L + 4, L + 4},
      {"full before an empty line, after a line's text", spaced, 2 * (L + 4) + L, 2 * (L + 4) + L},
      {"a long line does not fit", longLine, L + 2 + 297, L + 2},
      {"full after a long line's text", longLine, L + 2 + 298, L + 2 + 298},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedServer srv(ScriptedServer::Script(c.document + ".\r\n"));
    ASSERT_TRUE(srv.ok());
    app().platform.editCapacity = static_cast<int>(c.capacity);
    const std::string file = path(("overflow" + std::to_string(n++) + ".txt").c_str());
    modal::Answers answers({modal::press("Yes"), modal::chooseFile(file)});
    TLBoxConnect* w = open('0', srv.host(), srv.portText(), "doc\r\n");
    ASSERT_NE(w, nullptr);
    ASSERT_NE(w->documentView(), nullptr);
    EXPECT_EQ(answers.used(), 2u);
    EXPECT_EQ(answers.unexpected(), 0u);
    EXPECT_EQ(w->documentView()->GetText(), c.document.substr(0, c.shown));
    EXPECT_EQ(readFile(file), c.document);
  }
}

TEST_F(BrowserWithWorkDir, OverflowDeclinedWritesNothingAndStillReadsTheReplyToItsEnd) {
  const int lines = 30;
  const std::string document = numberedLines(lines, "line");
  ScriptedServer::Script script;
  script.reply = document + ".\r\n";
  script.delivery = ScriptedServer::BytePerSend;
  ScriptedServer srv(script);
  ASSERT_TRUE(srv.ok());
  srv.paceWithBlockingHook();
  std::vector<std::string> seen;
  HookSpy spy([&] {
    const std::string now = status();
    if (seen.empty() || seen.back() != now) seen.push_back(now);
  });
  app().platform.editCapacity = 60;
  modal::Answers answers({modal::press("No")});

  TLBoxConnect* w = open('0', srv.host(), srv.portText(), "big\r\n");
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(answers.seen().size(), 1u);
  EXPECT_EQ(answers.seen()[0].text, Question);
  EXPECT_EQ(app().MEMOUT, 1);
  EXPECT_EQ(app().SAVEDS, 0);
  EXPECT_TRUE(fs::is_empty(work.path().toStdString()));
  const std::string shown = w->documentView()->GetText();
  EXPECT_LE(shown.size(), 60u);
  EXPECT_EQ(document.compare(0, shown.size(), shown), 0) << shown;

  // Every line moved the spinner, and the last was seen while the fetch waited for the end
  // mark: the reply was read to its end, though nothing of it was kept.
  const auto from = std::find(seen.begin(), seen.end(), std::string(fetchtext::Receiving));
  ASSERT_NE(from, seen.end());
  EXPECT_EQ(seen.end() - from, 1 + lines);
  EXPECT_EQ(seen.back(), spinnerText((lines - 1) % 4));
}

TEST_F(BrowserWithWorkDir, OverflowFileThatVanishesIsReportedAtTheEnd) {
  const std::string document = numberedLines(40, "row");
  ScriptedServer::Script script;
  script.reply = document + ".\r\n";
  script.delivery = ScriptedServer::BytePerSend;
  ScriptedServer srv(script);
  ASSERT_TRUE(srv.ok());
  srv.paceWithBlockingHook();
  const std::string file = path("overflow.txt");
  bool replaced = false;
  HookSpy spy([&] {
    // Once the file is in use (written beside the chosen name until the document is whole),
    // something takes its place that cannot be appended to.
    if (replaced || app().SAVEDS != 1 || app().overflowPart.empty()) return;
    replaced = true;
    fs::remove(app().overflowPart);
    fs::create_directory(app().overflowPart);
  });
  app().platform.editCapacity = 60;
  modal::Answers answers({modal::press("Yes"), modal::chooseFile(file), modal::press("OK")});

  TLBoxConnect* w = open('0', srv.host(), srv.portText(), "big\r\n");
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(replaced);
  ASSERT_EQ(answers.seen().size(), 3u);
  EXPECT_EQ(answers.seen()[2].text, "Couldn't save file");
  EXPECT_EQ(answers.seen()[2].caption, "Sorry!");
  // The text that never reached the file is still there, not silently dropped.
  EXPECT_FALSE(app().MEMSAVE.empty());
  EXPECT_EQ(document.substr(document.size() - app().MEMSAVE.size()), app().MEMSAVE);
  EXPECT_FALSE(fs::exists(file)) << "no cut file under the chosen name";
  EXPECT_EQ(app().overflowPart, "");
}

// A fetch that the user stops (Escape) or that the program's end cuts short (the frame's close
// box) did not bring the whole document: its overflow file does not take the chosen name,
// which keeps the file it had or stays free, and the file written beside it goes.
TEST_F(BrowserWithWorkDir, OverflowOfAFetchCutShortLeavesTheChosenNameAsItWas) {
  const std::string document = numberedLines(400, "row");
  const std::string usersOwn = "the user's own\r\n";
  enum How { Escape, FrameClosed };
  const struct {
    const char* name;
    How how;
    bool earlierFile;
  } cases[] = {
      {"Escape, over an earlier file", Escape, true},
      {"Escape, under a new name", Escape, false},
      // Last: the frame goes once the fetch has returned.
      {"the frame closed, over an earlier file", FrameClosed, true},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Half of the document arrives, then the server waits: only the cut can end the fetch.
    ScriptedServer srv(ScriptedServer::Script(document + ".\r\n").heldAt(document.size() / 2));
    ASSERT_TRUE(srv.ok());
    const std::string name = "doc" + std::to_string(n++) + ".txt";
    const std::string file = path(name.c_str());
    if (c.earlierFile) writeFile(file, usersOwn);
    std::vector<modal::Action> actions{modal::press("Yes"), modal::chooseFile(file)};
    if (c.earlierFile) actions.push_back(modal::press("Yes"));  // replace it
    modal::Answers answers(std::move(actions));
    app().platform.editCapacity = 60;
    std::string part;
    HookSpy spy([&] {
      if (!part.empty() || app().SAVEDS != 1 || app().overflowPart.empty()) return;
      part = app().overflowPart;
      if (c.how == Escape) {
        QCoreApplication::postEvent(frame->HWindow(),
                                    new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
      } else {
        frame->HWindow()->close();
      }
    });

    TLBoxConnect* w = open('0', srv.host(), srv.portText(), "big\r\n");
    ASSERT_NE(w, nullptr);
    ASSERT_FALSE(part.empty()) << "the fetch was never cut";
    EXPECT_EQ(answers.unexpected(), 0u);
    EXPECT_FALSE(fs::exists(part)) << "the file beside the name is gone";
    EXPECT_EQ(app().overflowPart, "");
    EXPECT_EQ(app().SAVEDS, 0);
    if (c.earlierFile) {
      EXPECT_EQ(readFile(file), usersOwn);
    } else {
      EXPECT_FALSE(fs::exists(file));
    }
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(work.path().toStdString()))
      if (e.path().filename().string().starts_with(".")) left.push_back(e.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{}) << "no hidden file left";
    // The window still shows what arrived.
    ASSERT_NE(w->documentView(), nullptr);
    const std::string shown = w->documentView()->GetText();
    EXPECT_FALSE(shown.empty());
    EXPECT_EQ(document.compare(0, shown.size(), shown), 0);
  }
  QCoreApplication::processEvents();
  runDeferredDeletes();
  EXPECT_TRUE(QuitPosted());
}

// Another document's view that fills up while a fetch writes its overflow file (a paste into
// it) does not take that file over: its dialogue is refused like any dialog during a transfer,
// and the fetch's file gets the whole document.
TEST_F(BrowserWithWorkDir, AViewFilledUpDuringAnotherFetchsOverflowLeavesItAlone) {
  const std::string earlier = numberedLines(20, "bee");
  ScriptedServer first(ScriptedServer::Script(earlier + ".\r\n"));
  ASSERT_TRUE(first.ok());
  app().platform.editCapacity = 60;
  TLBoxConnect* full = nullptr;
  {
    modal::Answers answers({modal::press("No")});
    full = open('0', first.host(), first.portText(), "first\r\n");
  }
  ASSERT_NE(full, nullptr);
  ASSERT_NE(full->documentView(), nullptr);
  const std::string shownBefore = full->documentView()->GetText();

  const std::string document = numberedLines(400, "row");
  ScriptedServer second(ScriptedServer::Script(document + ".\r\n").heldAt(document.size() / 2));
  ASSERT_TRUE(second.ok());
  const std::string file = path("second.txt");
  modal::Answers answers({modal::press("Yes"), modal::chooseFile(file)});
  QGuiApplication::clipboard()->setText("a paste that does not fit the full view");
  std::string statusAfterPaste;
  HookSpy spy([&] {
    if (!statusAfterPaste.empty() || app().SAVEDS != 1 || app().overflowPart.empty()) return;
    full->documentView()->Paste();
    statusAfterPaste = status();
    second.release();
  });
  TLBoxConnect* w = open('0', second.host(), second.portText(), "second\r\n");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(statusAfterPaste, transfertext::BusyText);
  EXPECT_EQ(answers.used(), 2u);
  EXPECT_EQ(answers.unexpected(), 0u);
  EXPECT_EQ(full->documentView()->GetText(), shownBefore);
  EXPECT_EQ(readFile(file), document);
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(work.path().toStdString())) names.push_back(e.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"second.txt"});
}
