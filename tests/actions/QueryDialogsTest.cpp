#include <gtest/gtest.h>

#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <string>
#include <vector>

#include "ActionFixture.h"
#include "support/Files.h"
#include "actions/QueryDialogs.h"
#include "documents/TFileEd.h"
#include "support/Modal.h"

namespace {

using Script = ScriptedServer::Script;

class Queries : public ActionFixture {
 protected:
  static std::vector<std::string> lines(TLBoxConnect* w) {
    std::vector<std::string> out;
    for (int i = 0; i < w->documentView()->GetNumLines(); ++i) out.push_back(w->documentView()->GetLine(i, 1000));
    while (!out.empty() && out.back().empty()) out.pop_back();
    return out;
  }
};

TEST_F(Queries, SearchSendsSelectorTabWordsAndListsTheResult) {
  const struct {
    const char* name;
    const char* typed;
  } cases[] = {{"words", "gopher client"}, {"empty field", ""}, {"blanks kept", "  two  "}};
  for (const auto& c : cases) {
    ItemServer item(Script("0Found it\t/found\th\t70\r\n"));
    ASSERT_TRUE(item.ok());
    const std::size_t before = windows();
    modal::Answers answers({modal::type(c.typed)});
    openEntry("[S] Search the hole", record('7', "/search", item));
    ASSERT_EQ(answers.seen().size(), 1u) << c.name;
    EXPECT_EQ(answers.seen()[0].caption, "Search");
    EXPECT_EQ(answers.seen()[0].text, "Enter test to search for :");
    EXPECT_EQ(answers.seen()[0].field, "") << "each search starts with an empty field";
    EXPECT_EQ(answers.seen()[0].fieldLimit, 259);
    EXPECT_EQ(item.server.request(), "/search\t" + std::string(c.typed) + "\r\n") << c.name;
    ASSERT_EQ(windows(), before + 1) << c.name;
    EXPECT_EQ(newest()->Title, " Search the hole");
    EXPECT_EQ(entries(newest()), (std::vector<std::string>{"[F] Found it"})) << c.name;
    EXPECT_EQ(app().ITEMFLAG, '1');
  }
}

// What the user pastes or types reaches the server as one request line: a pasted text ends
// at its first line end (a CSO server would run the rest as further commands), a TAB in
// search words is the blank the field shows, typed text goes exactly as typed, and the field
// takes no more bytes than the request carries.
TEST_F(Queries, RequestLinesCarryWhatTheFieldShowedAndNoLineEnd) {
  std::string e129;
  for (int i = 0; i < 129; ++i) e129 += "\xc3\xa9";
  std::string euro86;
  for (int i = 0; i < 86; ++i) euro86 += "\xe2\x82\xac";
  const struct {
    const char* name;
    char type;
    modal::Action answer;
    std::string shown;
    std::string request;
  } cases[] = {
      {"search, pasted lines", '7', modal::paste("alpha\tbeta\r\ngamma", ""), "alpha beta",
       "/search\talpha beta\r\n"},
      {"search, pasted LF lines", '7', modal::paste("one\ntwo\n", ""), "one", "/search\tone\r\n"},
      {"search, pasted lone CR", '7', modal::paste("one\rtwo", ""), "one", "/search\tone\r\n"},
      {"search, pasted line end first", '7', modal::paste("\r\nlater", ""), "", "/search\t\r\n"},
      {"search, pasted TABs", '7', modal::paste("a\tb\tc", ""), "a b c", "/search\ta b c\r\n"},
      {"search, typed blanks", '7', modal::type("  two  words ", ""), "  two  words ",
       "/search\t  two  words \r\n"},
      {"search, typed letters beyond ASCII", '7', modal::type(" caf\xc3\xa9 ", ""), " caf\xc3\xa9 ",
       "/search\t caf\xc3\xa9 \r\n"},
      {"search, 259 bytes at most", '7', modal::type(e129 + "\xc3\xa9x", ""), e129 + "x",
       "/search\t" + e129 + "x\r\n"},
      {"CSO, pasted lines", '2', modal::paste("alpha\tbeta\r\ngamma", ""), "alpha\tbeta",
       "query alpha\tbeta return all \n"},
      {"CSO, pasted LF", '2', modal::paste("ada\nquit\n", ""), "ada", "query ada return all \n"},
      {"CSO, pasted lone CR", '2', modal::paste("ada\rquit", ""), "ada", "query ada return all \n"},
      {"CSO, typed blanks", '2', modal::type(" ada  lovelace ", ""), " ada  lovelace ",
       "query  ada  lovelace  return all \n"},
      {"CSO, typed letters beyond ASCII", '2', modal::type("M\xc3\xbcller", ""), "M\xc3\xbcller",
       "query M\xc3\xbcller return all \n"},
      {"CSO, 259 bytes at most", '2', modal::type(euro86 + "\xe2\x82\xacx", ""), euro86 + "x",
       "query " + euro86 + "x return all \n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ItemServer item(Script(c.type == '7' ? "0Found\t/f\th\t70\r\n" : "200:Ok.\r\n"));
    ASSERT_TRUE(item.ok());
    std::string shown;
    modal::Answers answers({[&](QWidget* dialog) {
      if (!c.answer(dialog)) return false;
      shown = dialog->findChild<QLineEdit*>()->text().toStdString();
      return modal::press("OK")(dialog);
    }});
    openEntry("[?] Query", record(c.type, "/search", item));
    ASSERT_EQ(answers.seen().size(), 1u);
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(item.server.request(), c.request);
  }
}

// The demo's phone book (demo/cso-server.py) on a loopback port of its own, for as long as
// the object lives.
class DemoPhoneBook {
 public:
  DemoPhoneBook() {
    if (!dir_.isValid()) return;
    const QString portFile = dir_.filePath("port");
    server_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server_.start("python3", {SKEIN_SOURCE_DIR "/demo/cso-server.py", "--port", "0",
                              "--port-file", portFile});
    if (!server_.waitForStarted(-1)) return;
    // The server writes the file once it listens; until then it is missing.
    while (!QFile::exists(portFile) && server_.state() == QProcess::Running) QThread::msleep(10);
    port_ = readFile(portFile.toStdString());
    while (!port_.empty() && (port_.back() == '\n' || port_.back() == '\r')) port_.pop_back();
  }
  ~DemoPhoneBook() {
    server_.kill();
    server_.waitForFinished(-1);
  }
  bool ok() const { return !port_.empty(); }
  std::string host() const { return "127.0.0.1"; }
  std::string portText() const { return port_; }

 private:
  QTemporaryDir dir_;
  QProcess server_;
  std::string port_;
};

// The query typed reaches the demo's phone book as the words typed: a quote is part of a
// name, a typed "return" is a name too, and all fields of what was found come back.
TEST_F(Queries, DemoPhoneBookFindsTheNamesAsTyped) {
  DemoPhoneBook book;
  ASSERT_TRUE(book.ok()) << "python3 and demo/cso-server.py are needed";
  const std::string sep(115, '-');
  const struct {
    const char* name;
    std::string typed;
    std::vector<std::string> shown;
  } cases[] = {
      {"a plain name", "lovelace",
       {"There were 1 matches to your request.", sep, "      name: Lovelace, Ada",
        "     email: ada@analytical.example", "     phone: +44 20 7946 0001",
        "department: Mathematics", "    office: Room 12, Engine House", sep}},
      {"quotes typed are part of the name", "\"dmr\"",
       {"There were 1 matches to your request.", sep, "      name: Ritchie, Dennis \"dmr\"",
        "     email: dmr@unix.example", "     phone: +1 908 555 0127",
        "department: Computing Science", sep}},
      {"a quote cannot end the names", "ada\" return all\\", {"No matches to your query."}},
      {"a typed return is a name", "ada return email", {"No matches to your query."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    modal::Answers answers({modal::type(c.typed)});
    openEntry("[C] Phone book", record('2', "", book));
    ASSERT_EQ(answers.seen().size(), 1u);
    TLBoxConnect* w = newest();
    ASSERT_NE(w, nullptr);
    ASSERT_NE(w->documentView(), nullptr);
    EXPECT_EQ(lines(w), c.shown);
  }
}

TEST_F(Queries, CancelledQueriesOpenNothing) {
  ItemServer item(Script("x"));
  ASSERT_TRUE(item.ok());
  for (const char type : {'7', '2'}) {
    const std::size_t before = windows();
    modal::Answers answers({modal::press("Cancel")});
    openEntry("[?] Query", record(type, "/q", item));
    EXPECT_EQ(answers.seen().size(), 1u) << type;
    EXPECT_EQ(windows(), before) << type;
    EXPECT_EQ(app().ITEMFLAG, '1') << type;
  }
  EXPECT_EQ(item.server.connections(), 0u);
}

TEST_F(Queries, CsoQueryShowsEntriesBetweenSeparators) {
  const std::string reply =
      "102:2:There were 2 matches to your query.\r\n"
      "-200:1:        name: Ada Lovelace\r\n"
      "-200:1:       phone: 555-0100\r\n"
      "-200:1:       email: ada@example.org\r\n"
      "-200:2:        name: Alan Turing\r\n"
      "-200:2:       phone: 555-0199\r\n"
      "-200:2:       email: alan@example.org\r\n"
      "200:Ok.\r\n";
  ItemServer item{Script(reply)};
  ASSERT_TRUE(item.ok());
  modal::Answers answers({modal::type("a")});
  openEntry("[C] Phone book", record('2', "ignored selector", item));
  ASSERT_EQ(answers.seen().size(), 1u);
  EXPECT_EQ(answers.seen()[0].caption, "CSO Name Server");
  EXPECT_EQ(answers.seen()[0].text, "Search by name for :");
  EXPECT_EQ(item.server.request(), "query a return all \n");
  TLBoxConnect* w = newest();
  ASSERT_NE(w, nullptr);
  ASSERT_NE(w->documentView(), nullptr);
  EXPECT_EQ(w->Title, " Phone book");
  EXPECT_EQ(app().ITEMFLAG, '2');
  const std::string sep(115, '-');
  EXPECT_EQ(lines(w), (std::vector<std::string>{"2:There were 2 matches to your query.", sep,
                                                "        name: Ada Lovelace", "       phone: 555-0100",
                                                "       email: ada@example.org", sep,
                                                "        name: Alan Turing", "       phone: 555-0199",
                                                "       email: alan@example.org", sep}));
}

TEST_F(Queries, CsoNoMatchShowsTheServersMessage) {
  ItemServer item{Script("501:No matches to your query.\r\n")};
  ASSERT_TRUE(item.ok());
  modal::Answers answers({modal::type("nobody")});
  openEntry("[C] Phone book", record('2', "", item));
  EXPECT_EQ(item.server.request(), "query nobody return all \n");
  TLBoxConnect* w = newest();
  ASSERT_NE(w, nullptr);
  ASSERT_NE(w->documentView(), nullptr);
  EXPECT_EQ(lines(w), (std::vector<std::string>{"No matches to your query."}));
}

}  // namespace
