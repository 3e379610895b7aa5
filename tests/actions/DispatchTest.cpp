#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ActionFixture.h"
#include "support/Modal.h"

namespace {

using Script = ScriptedServer::Script;

class Dispatch : public ActionFixture {};

TEST_F(Dispatch, OpensTextAndMenuWindowsWithTheRecordsRequestLine) {
  const struct {
    const char* name;
    char type;
    const char* entry;
    const char* selector;
    const char* reply;
    signed char itemflag;
    const char* title;
  } cases[] = {
      {"text file", '0', "[F] Read me", "/readme.txt", "Hello\r\n.\r\n", '0', " Read me"},
      {"directory", '1', "[D] Weather", "/weather", "0Today\t/t\th\t70\r\n", '1', " Weather"},
      {"directory with empty selector", '1', "[D] Top", "", "0Today\t/t\th\t70\r\n", '1', " Top"},
      {"entry text without a tag", '0', "plain", "/p", "x\r\n.\r\n", '0', "plain"},
  };
  for (const auto& c : cases) {
    ItemServer item(Script(c.reply));
    ASSERT_TRUE(item.ok());
    const std::size_t before = windows();
    modal::Answers none({});
    openEntry(c.entry, record(c.type, c.selector, item));
    EXPECT_EQ(windows(), before + 1) << c.name;
    ASSERT_NE(newest(), nullptr);
    EXPECT_EQ(newest()->Title, c.title) << c.name;
    EXPECT_EQ(newest()->boxType(), c.type) << c.name;
    EXPECT_EQ(app().ITEMFLAG, c.itemflag) << c.name;
    EXPECT_EQ(item.server.request(), std::string(c.selector) + "\r\n") << c.name;
    EXPECT_EQ(none.seen().size(), 0u) << c.name;
    EXPECT_EQ(app().platform.currentCursor, app().CURSE) << c.name << ": cursor restored";
  }
}

TEST_F(Dispatch, UnhandledTypesSayNotAvailableAndSendNothing) {
  ItemServer item(Script("x"));
  ASSERT_TRUE(item.ok());
  for (const char type : {'3', 'h', 's', '+', 'w'}) {
    const std::size_t before = windows();
    app().ITEMFLAG = '1';
    modal::Answers answers({modal::press("OK")});
    openEntry("[?] Something", record(type, "/sel", item));
    ASSERT_EQ(answers.seen().size(), 1u) << type;
    EXPECT_EQ(answers.seen()[0].text, "not available") << type;
    EXPECT_EQ(answers.seen()[0].caption, "Sorry!") << type;
    EXPECT_EQ(windows(), before) << type;
    EXPECT_EQ(app().ITEMFLAG, '1') << type;
  }
  EXPECT_EQ(item.server.connections(), 0u);
}

TEST_F(Dispatch, IncompleteRecordsDoNothingAtAll) {
  ItemServer item(Script("x"));
  ASSERT_TRUE(item.ok());
  const std::string h = item.host();
  const std::string p = item.portText();
  const struct {
    const char* name;
    std::string record;
  } cases[] = {
      {"no TAB", "1just a name"},
      {"selector only", "1\t/sel"},
      {"no port field", "1\t/sel\t" + h},
      {"256-character selector", "1\t" + std::string(256, 's') + "\t" + h + "\t" + p},
      {"256-character host", "1\t/sel\t" + std::string(256, 'h') + "\t" + p},
  };
  for (const auto& c : cases) {
    AppState& s = app();
    s.TITLE = "unchanged";
    s.ITEMFLAG = '7';
    const HCURSOR cursor = s.platform.currentCursor;
    const std::size_t before = windows();
    modal::Answers none({});
    openEntry("[D] Broken", c.record);
    EXPECT_EQ(windows(), before) << c.name;
    EXPECT_EQ(none.seen().size(), 0u) << c.name;
    EXPECT_EQ(s.TITLE, "unchanged") << c.name;
    EXPECT_EQ(s.ITEMFLAG, '7') << c.name;
    EXPECT_EQ(s.platform.currentCursor, cursor) << c.name;
    EXPECT_EQ(s.PORT, "") << c.name;
  }
  EXPECT_EQ(item.server.connections(), 0u);
}

// A line break inside a selector or host cannot go into a request line: opening such an
// entry of a real menu says why, and asks no server for anything.
TEST_F(Dispatch, LineBreakInsideASelectorOrHostIsToldAndNothingIsSent) {
  ItemServer item(Script("x"));
  ASSERT_TRUE(item.ok());
  const std::string h = item.host();
  const std::string p = item.portText();
  const struct {
    const char* name;
    std::string line;
  } cases[] = {
      {"CR inside the selector", "1Odd\t/a\rb\t" + h + "\t" + p + "\r\n"},
      {"CR at the selector's end", "0Odd\t/a\r\t" + h + "\t" + p + "\r\n"},
      {"CR inside the host", "1Odd\t/a\t" + h + "\rx\t" + p + "\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedServer server{Script(c.line)};
    ASSERT_TRUE(server.ok());
    TLBoxConnect* odd = open('1', server.host(), server.portText(), "\r\n");
    ASSERT_NE(odd, nullptr);
    ASSERT_NE(odd->menuList(), nullptr);
    ASSERT_EQ(odd->menuList()->GetCount(), 1);
    ASSERT_GE(odd->menuList()->SetSelIndex(0), 0);
    const std::size_t before = windows();
    modal::Answers answers({modal::press("OK")});
    odd->HandleListBox(LBN_DBLCLK);
    ASSERT_EQ(answers.seen().size(), 1u);
    EXPECT_EQ(answers.seen()[0].text,
              "This item cannot be opened: the server put a line break inside its selector or host.");
    EXPECT_EQ(answers.seen()[0].caption, "Sorry!");
    EXPECT_EQ(windows(), before);
  }
  EXPECT_EQ(item.server.connections(), 0u);
}

TEST_F(Dispatch, NothingSelectedEmptiesTheRequestAndOpensNothing) {
  AppState& s = app();
  s.HOST = "old";
  s.PORT = "70";
  s.COMD = "old\r\n";
  menu->menuList()->SetSelIndex(-1);
  const std::size_t before = windows();
  modal::Answers none({});
  menu->HandleListBox(LBN_DBLCLK);
  EXPECT_EQ(windows(), before);
  EXPECT_EQ(s.HOST, "");
  EXPECT_EQ(s.PORT, "");
  EXPECT_EQ(s.COMD, "");
  EXPECT_EQ(none.seen().size(), 0u);
}

TEST_F(Dispatch, FiveDigitPortIsKeptAndFurtherFieldsAreIgnored) {
  ItemServer item(Script("x"));
  modal::Answers answers({modal::press("OK")});
  openEntry("[?] Error", "3\terr\thost.example\t10070\t+");
  EXPECT_EQ(app().PORT, "10070");
  EXPECT_EQ(app().HOST, "host.example");
  EXPECT_EQ(app().COMD, "err\r\n");
}

}  // namespace
