#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "actions/RecordingProgram.h"
#include "app/CommandLine.h"
#include "app/TCMDLGApp.h"
#include "app/Version.h"
#include "app/WinMain.h"
#include "browser/BrowserFixture.h"
#include "platform/windows/Window.h"
#include "support/Files.h"
#include "support/Gophernicus.h"
#include "support/Modal.h"
#include "support/ScopedEnv.h"
#include "support/ScriptedServer.h"

namespace {

using Script = ScriptedServer::Script;

// Runs f from the message loop once start-up is over: the start-up actions ran and no fetch
// or handler is under way (a fetch runs the loop too, and would run f in its middle).
void afterStartUp(std::function<void()> f) {
  QMetaObject::invokeMethod(
      QCoreApplication::instance(),
      [f = std::move(f)]() mutable {
        const bool busy = app().MAINSTART != 0 || app().platform.dispatchDepth > 0 ||
                          app().sockets.inBlockingCall;
        if (busy) afterStartUp(std::move(f));
        else f();
      },
      Qt::QueuedConnection);
}

class OpenUrls : public BrowserFixture {
 protected:
  std::vector<TLBoxConnect*> browsers() const {
    std::vector<TLBoxConnect*> out;
    for (TWindow* w : frame->ChildWindows())
      if (auto* b = dynamic_cast<TLBoxConnect*>(w)) out.push_back(b);
    return out;
  }
  void open(std::vector<std::string> addresses) {
    frame->queueAddresses(std::move(addresses));
    frame->OpenPendingUrls();
    EXPECT_FALSE(frame->hasPendingAddresses());
  }
};

TEST_F(OpenUrls, EachAddressOpensTheItemItNamesInOrder) {
  Gophernicus hole;
  ASSERT_TRUE(hole.start()) << hole.error();
  const std::string base = "gopher://127.0.0.1:" + hole.portText();
  modal::Answers none({});
  open({base + "/0/about.txt", base + "/1/dir", base});

  const auto windows = browsers();
  ASSERT_EQ(windows.size(), 3u);
  const struct {
    const char* title;
    signed char boxType;
  } expected[] = {{"about.txt", '0'}, {"dir", '1'}, {"127.0.0.1", '1'}};
  for (std::size_t i = 0; i < windows.size(); ++i) {
    SCOPED_TRACE(expected[i].title);
    EXPECT_EQ(windows[i]->Title, expected[i].title);
    EXPECT_EQ(windows[i]->boxType(), expected[i].boxType);
  }
  ASSERT_NE(windows[0]->documentView(), nullptr);
  EXPECT_EQ(windows[0]->documentView()->GetLine(0, 200),
            "This small gopherhole is served by a real gophernicus while Skein's tests run.");
  ASSERT_NE(windows[1]->menuList(), nullptr);
  EXPECT_GT(windows[1]->menuList()->GetCount(), 0) << "the folder's listing";
  ASSERT_NE(windows[2]->menuList(), nullptr);
  EXPECT_GT(windows[2]->menuList()->GetCount(), 0) << "the gophermap";
  EXPECT_TRUE(none.seen().empty());
}

TEST_F(OpenUrls, AnIpv6LiteralAndEscapedSelectorReachTheServer) {
  ScriptedServer srv(Script("over six\r\n.\r\n"), ScriptedServer::IPv6);
  if (!srv.ok()) GTEST_SKIP() << "no IPv6 loopback here";
  modal::Answers none({});
  open({"gopher://[::1]:" + srv.portText() + "/0/notes/a%20b%2B%C3%A9.txt"});
  EXPECT_EQ(srv.request(), "/notes/a b+\xC3\xA9.txt\r\n");
  ASSERT_EQ(browsers().size(), 1u);
  EXPECT_EQ(browsers()[0]->Title, "a b+\xC3\xA9.txt");
  ASSERT_NE(browsers()[0]->documentView(), nullptr);
  EXPECT_EQ(browsers()[0]->documentView()->GetLine(0, 200), "over six");
  EXPECT_TRUE(none.seen().empty());
}

TEST_F(OpenUrls, SearchWordsInTheAddressAreSentWithoutAsking) {
  const struct {
    const char* name;
    std::string path;
    std::vector<modal::Action> answers;
    std::size_t dialogs;
    std::string request;
  } cases[] = {
      {"search with words", "/7/find%09two%20words", {}, 0, "/find\ttwo words\r\n"},
      {"search without words asks", "/7/find", {modal::type("typed")}, 1, "/find\ttyped\r\n"},
      {"CSO item with a name", "/2%09smith", {}, 0, "query smith return all \n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedServer srv(Script("0Found\t/f\th\t70\r\n"));
    ASSERT_TRUE(srv.ok());
    modal::Answers answers(c.answers);
    const std::size_t before = browsers().size();
    open({"gopher://127.0.0.1:" + srv.portText() + c.path});
    EXPECT_EQ(answers.seen().size(), c.dialogs);
    EXPECT_EQ(srv.request(), c.request);
    EXPECT_EQ(browsers().size(), before + 1);
  }
}

// The types that open no window of their own: an address of one does what opening the same
// menu entry does, with the item fetched from the real server.
TEST_F(OpenUrls, EveryOtherItemTypeActsAsItsMenuEntryDoes) {
  Gophernicus hole;
  ASSERT_TRUE(hole.start()) << hole.error();
  QTemporaryDir work, programs;
  ASSERT_TRUE(work.isValid() && programs.isValid());
  const std::string workPath = work.path().toStdString();
  app().GOPHWKDR = workPath;
  app().IMAGFLNM = "tempCV";
  const std::string base = "gopher://127.0.0.1:" + hole.portText();
  const std::string binary = readFile(Gophernicus::sourceDir() + "/data.bin");
  const std::string picture = readFile(Gophernicus::sourceDir() + "/pixel.gif");
  ASSERT_FALSE(binary.empty() || picture.empty());

  enum class Effect { Saved, Viewed, Terminal, Refused };
  const struct {
    const char* name;
    std::string address;
    Effect effect;
    std::vector<std::string> texts;  // the message boxes, in order
    std::vector<std::string> args;   // a started program's arguments
  } cases[] = {
      {"binary file saved where the user says", base + "/9/data.bin", Effect::Saved,
       {"Binary file retrieval complete!"}, {}},
      {"other binary type", base + "/5/data.bin", Effect::Saved, {"Binary file retrieval complete!"}, {}},
      {"GIF image to the viewer", base + "/g/pixel.gif", Effect::Viewed, {}, {}},
      {"image to the viewer", base + "/I/pixel.gif", Effect::Viewed, {}, {}},
      {"telnet session with the address's port", "gopher://bbs.example:2323/8", Effect::Terminal, {},
       {"-e", "telnet", "bbs.example", "2323"}},
      {"telnet login name from the selector", "gopher://bbs.example:23/8guest", Effect::Terminal,
       {"When connected, log in as guest\r\n"}, {"-e", "telnet", "bbs.example", "23"}},
      {"tn3270 session", "gopher://[::1]:23/T", Effect::Terminal, {}, {"-e", "tn3270", "::1", "23"}},
      {"error item", base + "/3/broken", Effect::Refused, {"not available"}, {}},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingProgram program(programs.path().toStdString(), "program" + std::to_string(n++));
    app().GOPHGRPH = program.path();
    app().GOPHTELN = program.path() + " -e telnet";
    app().GOPHT327 = program.path() + " -e tn3270";
    const std::string saved = workPath + "/saved" + std::to_string(n) + ".bin";
    std::vector<modal::Action> actions;
    if (c.effect == Effect::Saved) actions.push_back(modal::chooseFile(saved));
    for (std::size_t i = 0; i < c.texts.size(); ++i) actions.push_back(modal::press("OK"));
    modal::Answers answers(actions);
    const std::size_t before = browsers().size();

    open({c.address});

    EXPECT_EQ(browsers().size(), before) << "no window of its own";
    std::vector<std::string> texts;
    for (const auto& seen : answers.seen())
      if (seen.buttons == std::vector<std::string>{"OK"}) texts.push_back(seen.text);
    EXPECT_EQ(texts, c.texts);
    EXPECT_EQ(answers.unexpected(), 0u);
    switch (c.effect) {
      case Effect::Saved:
        EXPECT_EQ(readFile(saved), binary);
        break;
      case Effect::Viewed:
        EXPECT_EQ(readFile(app().GRPHTEMP), picture);
        EXPECT_EQ(program.waitForArguments(), std::vector<std::string>{app().GRPHTEMP});
        break;
      case Effect::Terminal:
        EXPECT_EQ(program.waitForArguments(), c.args);
        break;
      case Effect::Refused:
        EXPECT_FALSE(program.wasStarted());
        break;
    }
  }
}

TEST_F(OpenUrls, ABadAddressIsToldAndTheOthersStillOpen) {
  ScriptedServer srv(Script("hello\r\n.\r\n"));
  ASSERT_TRUE(srv.ok());
  modal::Answers answers({modal::press("OK"), modal::press("OK"), modal::press("OK")});
  open({"http://example.org/", "gopher://127.0.0.1:" + srv.portText() + "/0/note", "gopher://h:0/",
        "gopher://127.0.0.1:" + srv.portText() + "/3/error"});
  ASSERT_EQ(answers.seen().size(), 3u);
  EXPECT_EQ(answers.seen()[0].text, "Not a gopher:// address: http://example.org/");
  EXPECT_EQ(answers.seen()[1].text, "Not a port from 1 to 65535 in the gopher:// address: gopher://h:0/");
  EXPECT_EQ(answers.seen()[2].text, "not available") << "an error item, as from a menu";
  for (const auto& seen : answers.seen()) EXPECT_EQ(seen.caption, "Sorry!");
  ASSERT_EQ(browsers().size(), 1u);
  EXPECT_EQ(browsers()[0]->Title, "note");
  EXPECT_EQ(srv.connections(), 1u);
}

TEST(OpenUrlsAtStart, StartUpActionsRunFirstThenTheAddresses) {
  resetAppState();
  ScriptedServer home(Script("0Read me\t/readme\t127.0.0.1\t70\r\n"));
  ScriptedServer item(Script("Some text\r\n.\r\n"));
  ASSERT_TRUE(home.ok() && item.ok());
  QTemporaryDir work;
  QTemporaryDir config;
  ASSERT_TRUE(work.isValid() && config.isValid());
  std::ofstream(config.path().toStdString() + "/skein.ini", std::ios::binary)
      << "[Host Information]\r\nhost=127.0.0.1\r\nport=" << home.portText()
      << "\r\n[Startup]\r\nnewgopher=1\r\n";
  ScopedEnv temp("TEMP", work.path().toStdString());
  ScopedEnv xdg("XDG_CONFIG_HOME", config.path().toStdString());

  std::vector<std::string> titles;
  afterStartUp([&] {
    TMainWindow* frame = app().CALLWINDOW;
    if (frame == nullptr) return;
    for (TWindow* w : frame->ChildWindows()) titles.push_back(w->Title);
    frame->Command(cmd::Exit);
  });

  const std::string address = "gopher://127.0.0.1:" + item.portText() + "/0/docs/notes.txt";
  std::string name = "skein";
  std::vector<char*> argv{name.data(), const_cast<char*>(address.c_str()), nullptr};
  EXPECT_EQ(WinMain(2, argv.data()), 0);
  EXPECT_EQ(titles, (std::vector<std::string>{"Home Gopher Server", "notes.txt"}));
  EXPECT_EQ(item.request(), "/docs/notes.txt\r\n");
}

TEST(OpenUrlsAtStart, HelpVersionAndUnknownOptionsEndAtOnce) {
  const struct {
    const char* option;
    int status;
    std::string out;
    std::string err;
  } cases[] = {
      {"--help", 0, usageText(), ""},
      {"--version", 0, std::string("skein ") + SkeinVersion + "\n", ""},
      {"--bogus", 2, "", "skein: unknown option '--bogus'\nTry 'skein --help' for more information.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.option);
    resetAppState();
    std::string name = "skein";
    std::string option = c.option;
    std::vector<char*> argv{name.data(), option.data(), nullptr};
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int status = WinMain(2, argv.data());
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(out, c.out);
    EXPECT_EQ(err, c.err);
    EXPECT_EQ(app().CALLWINDOW, nullptr) << "no window was made";
  }
}

}  // namespace
