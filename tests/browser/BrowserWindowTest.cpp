#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "browser/BrowserFixture.h"
#include "browser/FetchText.h"
#include "platform/windows/Cursor.h"
#include "platform/windows/Menu.h"
#include "platform/windows/Window.h"
#include "platform/windows/WindowsObject.h"
#include "support/Gophernicus.h"
#include "support/ScriptedServer.h"

namespace {

const std::string Sep = std::string(115, '-') + "\r\n";

ScriptedServer::Script replying(std::string reply) {
  ScriptedServer::Script s;
  s.reply = std::move(reply);
  return s;
}

class BrowserWithGophernicus : public BrowserFixture {
 protected:
  void SetUp() override {
    BrowserFixture::SetUp();
    ASSERT_TRUE(server.start({"-nf"})) << server.error();
  }
  Gophernicus server;
};

}  // namespace

TEST_F(BrowserWithGophernicus, NewGopherListsTheHomeMenuWithTagsAndRecords) {
  app().GOPHHOST = server.host();
  app().GOPHPORT = server.portText();
  frame->GetMenu()->Choose(cmd::NewGopher);

  const std::vector<TWindow*> kids = frame->ChildWindows();
  ASSERT_EQ(kids.size(), 1u);
  auto* w = dynamic_cast<TLBoxConnect*>(kids[0]);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->Title, "Home Gopher Server");
  EXPECT_EQ(app().COMD, "\r\n");
  EXPECT_EQ(app().ITEMFLAG, '1');
  EXPECT_EQ(w->boxType(), '1');
  EXPECT_EQ(w->notice(), nullptr);
  ASSERT_NE(w->menuList(), nullptr);

  const std::vector<std::string> shown = entries(w);
  // The info lines of the gophermap name no host, so the menu step does not list them.
  const std::vector<std::string> expected = {
      "[F] About this gopherhole",  "[F] Lines that begin with a hash",
      "[F] Text beyond ASCII",      "[B] A small binary file",
      "[G] A tiny picture",         "[D] A directory without a gophermap"};
  ASSERT_EQ(shown, expected);
  const std::vector<std::string> sites = records(w);
  ASSERT_EQ(sites.size(), shown.size());
  EXPECT_EQ(sites[0], "0\t/about.txt\t" + server.host() + "\t" + server.portText());
  EXPECT_EQ(sites[5], "1\t/dir\t" + server.host() + "\t" + server.portText());

  EXPECT_EQ(app().COUNLIST, 1);
  EXPECT_EQ(app().COUNFILE, 0);
  EXPECT_EQ(status(), "");
  EXPECT_FALSE(itemEnabled(cmd::SetBookmark));  // the bookmark window is not open
}

TEST_F(BrowserWithGophernicus, TextDocumentShowsEveryLineEndedByCrLf) {
  TLBoxConnect* w = open('0', server.host(), server.portText(), "/about.txt\r\n", "About");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->boxType(), '0');
  ASSERT_NE(w->documentView(), nullptr);
  EXPECT_EQ(w->notice(), nullptr);
  EXPECT_EQ(w->documentView()->GetText(),
            "This small gopherhole is served by a real gophernicus while Skein's tests run.\r\n"
            "Its items are few and small, each there for a test that reads it:\r\n"
            "menus, text documents, a binary file and an image.\r\n");
  EXPECT_EQ(app().COUNFILE, 1);
  EXPECT_EQ(documentItems(), 1);
  EXPECT_EQ(app().ITEMFLAG, '0');  // until the window closes
}

TEST_F(BrowserWithGophernicus, DoubleClickOnADirectoryOpensItsMenu) {
  TLBoxConnect* home = open('1', server.host(), server.portText(), "\r\n", "Home Gopher Server");
  ASSERT_NE(home, nullptr);
  ASSERT_EQ(home->boxType(), '1');
  const std::vector<std::string> shown = entries(home);
  const int dir = static_cast<int>(
      std::find(shown.begin(), shown.end(), "[D] A directory without a gophermap") -
      shown.begin());
  ASSERT_LT(dir, static_cast<int>(shown.size()));
  home->menuList()->SetSelIndex(dir);

  home->menuList()->onNotify(1);  // a selection change opens nothing
  EXPECT_EQ(frame->ChildWindows().size(), 1u);

  home->menuList()->onNotify(LBN_DBLCLK);
  const std::vector<TWindow*> kids = frame->ChildWindows();
  ASSERT_EQ(kids.size(), 2u);
  auto* opened = dynamic_cast<TLBoxConnect*>(kids[1]);
  ASSERT_NE(opened, nullptr);
  // The dispatch took the request from the entry's own site record, and the new window
  // fetched the directory from the real server.
  EXPECT_EQ(opened->Title, " A directory without a gophermap");
  EXPECT_EQ(app().HOST, server.host());
  EXPECT_EQ(app().PORT, server.portText());
  EXPECT_EQ(app().COMD, "/dir\r\n");
  EXPECT_EQ(opened->boxType(), '1');
  EXPECT_FALSE(entries(opened).empty());
}

TEST_F(BrowserFixture, TextRepliesShowWhatTheDocumentHolds) {
  const struct {
    const char* name;
    std::string reply;
    std::string shown;
  } cases[] = {
      {"empty last line before the end mark is shown", "a\r\n\r\n.\r\n", "a\r\n\r\n"},
      {"dot lines that are not the end mark stay", "..\r\n.x\r\n. \r\n.\r\n",
       "..\r\n.x\r\n. \r\n"},
      {"no end mark: everything up to the close", "a\r\nb\r\nlast", "a\r\nb\r\nlast\r\n"},
      {"LF alone ends lines too", "a\nb\n.\n", "a\r\nb\r\n"},
      {"the CR before LF does not double", "x\r\n", "x\r\n"},
      {"lines beginning with a hash are text", "#one\r\n# two\r\n.\r\n", "#one\r\n# two\r\n"},
      {"nothing after the end mark", "a\r\n.\r\nhidden\r\n", "a\r\n"},
      {"a line of 300 or more comes in pieces", std::string(650, 'x') + "\r\n.\r\n",
       std::string(300, 'x') + "\r\n" + std::string(300, 'x') + "\r\n" + std::string(50, 'x') +
           "\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedServer srv(replying(c.reply));
    ASSERT_TRUE(srv.ok());
    TLBoxConnect* w = open('0', srv.host(), srv.portText(), "doc\r\n");
    ASSERT_NE(w, nullptr);
    ASSERT_NE(w->documentView(), nullptr);
    EXPECT_EQ(w->documentView()->GetText(), c.shown);
    EXPECT_EQ(srv.request(), "doc\r\n");
    closeByUser(w);
  }
  EXPECT_EQ(app().COUNFILE, 0);
}

TEST_F(BrowserFixture, CsoAnswersShowMessagesAndFramedEntries) {
  const struct {
    const char* name;
    std::string reply;
    std::string shown;
  } cases[] = {
      {"two entries of three fields",
       "102:There were 2 matches to your query.\r\n"
       "-200:1:  name: Ann Lee\r\n-200:1: phone: 1234\r\n-200:1: email: ann@x.org\r\n"
       "-200:2:  name: Bob Ray\r\n-200:2: phone: 5678\r\n-200:2: email: bob@x.org\r\n"
       "200:Ok.\r\n",
       "There were 2 matches to your query.\r\n" + Sep +
           "  name: Ann Lee\r\n phone: 1234\r\n email: ann@x.org\r\n" + Sep +
           "  name: Bob Ray\r\n phone: 5678\r\n email: bob@x.org\r\n" + Sep},
      {"no match: the message alone, reading ends there",
       "501:No matches to your query.\r\n102:not read\r\n", "No matches to your query.\r\n"},
      {"reply cut off after an entry still closes it", "-200:1: name: Cy\r\n",
       Sep + " name: Cy\r\n" + Sep},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedServer srv(replying(c.reply));
    ASSERT_TRUE(srv.ok());
    TLBoxConnect* w = open('2', srv.host(), srv.portText(), "query lee return all\n");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->boxType(), '0');
    ASSERT_NE(w->documentView(), nullptr);
    EXPECT_EQ(w->documentView()->GetText(), c.shown);
    EXPECT_EQ(srv.request(), "query lee return all\n");
    EXPECT_EQ(app().COUNFILE, 1);
    EXPECT_EQ(documentItems(), 1);
    closeByUser(w);
    EXPECT_EQ(app().COUNFILE, 0);
    EXPECT_EQ(app().ITEMFLAG, '1');
  }
}

TEST_F(BrowserFixture, MenuKeepsNoRecordsPastTheListLimit) {
  std::string menu;
  for (int i = 0; i < 5; ++i) {
    menu += "0Doc " + std::to_string(i) + "\t/d" + std::to_string(i) + "\texample.org\t70\r\n";
    menu += "3Error line\t\terror.host\t1\r\n";  // not listed
  }
  ScriptedServer srv(replying(menu + ".\r\n"));
  ASSERT_TRUE(srv.ok());
  app().platform.listBoxLimit = 3;
  TLBoxConnect* w = open('1', srv.host(), srv.portText(), "\r\n");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(entries(w), (std::vector<std::string>{"[F] Doc 0", "[F] Doc 1", "[F] Doc 2"}));
  // Only the listed entries have records, in list order: no one can see or open the rest.
  EXPECT_EQ(records(w), (std::vector<std::string>{"0\t/d0\texample.org\t70", "0\t/d1\texample.org\t70",
                                                  "0\t/d2\texample.org\t70"}));
  EXPECT_EQ(w->boxType(), '1');
  EXPECT_EQ(app().COUNLIST, 1);
}

TEST_F(BrowserFixture, FailedOrEmptyFetchesShowTheirNotice) {
  // Held for the whole test, so no other process can start listening on it meanwhile.
  const ReservedPort held;
  ASSERT_TRUE(held.ok());
  const unsigned short nobody = held.port();
  ScriptedServer empty(replying(""));
  ScriptedServer onlyEnd(replying(".\r\n"));
  ScriptedServer untagged(replying("3No such item\t\terror.host\t1\r\nhNot here\tURL:x\th\t70\r\n"));
  ASSERT_TRUE(empty.ok() && onlyEnd.ok() && untagged.ok());
  const std::string tooLong(600, 'x');

  const struct {
    const char* name;
    signed char kind;
    std::string port;
    std::string comd;
    std::string notice;
  } cases[] = {
      {"menu, nobody listens", '1', std::to_string(nobody), "\r\n",
       std::string(fetchtext::GopherUnavailable)},
      {"text, nobody listens", '0', std::to_string(nobody), "\r\n",
       std::string(fetchtext::GopherUnavailable)},
      {"CSO, nobody listens", '2', std::to_string(nobody), "query x\n",
       std::string(fetchtext::CsoUnavailable)},
      {"CSO, request cannot be sent", '2', empty.portText(), tooLong,
       std::string(fetchtext::GopherUnavailable)},
      {"menu, request cannot be sent", '1', empty.portText(), tooLong,
       std::string(fetchtext::GopherUnavailable)},
      {"text, only the end mark", '0', onlyEnd.portText(), "x\r\n",
       std::string(fetchtext::NothingFound)},
      {"menu, no line with a tag", '1', untagged.portText(), "\r\n",
       std::string(fetchtext::NothingFound)},
      {"CSO, the server says nothing", '2', empty.portText(), "query x\n",
       std::string(fetchtext::NothingFound)},
      {"an item type no window shows", '7', empty.portText(), "\r\n",
       std::string(fetchtext::NothingFound)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TLBoxConnect* w = open(c.kind, "127.0.0.1", c.port, c.comd);
    expectNoticeOnly(w, c.notice);
    EXPECT_EQ(status(), "");
    EXPECT_EQ(app().COUNLIST, 0);
    EXPECT_EQ(app().COUNFILE, 0);
    EXPECT_EQ(documentItems(), 0);
    if (c.kind == '0' || c.kind == '2') {
      EXPECT_EQ(app().ITEMFLAG, '1');
    }
    closeByUser(w);
    EXPECT_EQ(app().COUNLIST, 0);
    EXPECT_EQ(app().COUNFILE, 0);
  }
  // The window for an unknown type never connected.
  EXPECT_EQ(empty.connections(), 3u);
}

TEST_F(BrowserFixture, StatusLineSpinsOncePerLineAndEndsEmpty) {
  ScriptedServer::Script script = replying("one\r\ntwo\r\nthree\r\nfour\r\nfive\r\n.\r\n");
  script.delivery = ScriptedServer::BytePerSend;
  ScriptedServer srv(script);
  ASSERT_TRUE(srv.ok());
  srv.paceWithBlockingHook();
  std::vector<std::string> seen;
  HookSpy spy([&] {
    const std::string now = status();
    if (seen.empty() || seen.back() != now) seen.push_back(now);
  });

  TLBoxConnect* w = open('0', srv.host(), srv.portText(), "x\r\n");
  ASSERT_NE(w, nullptr);
  const auto from = std::find(seen.begin(), seen.end(), std::string(fetchtext::Receiving));
  ASSERT_NE(from, seen.end());
  const std::vector<std::string> spun(from, seen.end());
  EXPECT_EQ(spun, (std::vector<std::string>{
                      "- receiving response -", "\\ receiving response \\",
                      "| receiving response |", "/ receiving response /",
                      "- receiving response -", "\\ receiving response \\"}));
  EXPECT_EQ(status(), "");
  EXPECT_EQ(app().platform.currentCursor, LoadCursor(IDC_ARROW));
}

TEST_F(BrowserFixture, ResizedMenuWindowListCoversTheClientAreaAndSixPixelsMore) {
  ScriptedServer srv(replying("1Sub\t/s\th\t70\r\n"));
  ASSERT_TRUE(srv.ok());
  TLBoxConnect* w = open('1', srv.host(), srv.portText(), "\r\n");
  ASSERT_NE(w, nullptr);
  ASSERT_NE(w->menuList(), nullptr);
  // The client area lies inside the MDI child's frame: grow the frame until it is 400 x 300.
  w->SetWindowPos(3, 3, 500, 400);
  QCoreApplication::sendPostedEvents();
  TRect r = w->GetClientRect();
  w->SetWindowPos(3, 3, 500 + 400 - (r.right - r.left), 400 + 300 - (r.bottom - r.top));
  QCoreApplication::sendPostedEvents();
  r = w->GetClientRect();
  ASSERT_EQ(r.right - r.left, 400);
  ASSERT_EQ(r.bottom - r.top, 300);
  const TRect list = w->menuList()->GetClientRect();
  EXPECT_EQ(list.right - list.left, 400);
  EXPECT_EQ(list.bottom - list.top, 306);
}
