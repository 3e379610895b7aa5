// The input and save-file dialogs, answered through the real widgets.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include "app/AppState.h"
#include "platform/dialogs/Dialog.h"
#include "platform/dialogs/InputDialog.h"
#include "platform/dialogs/FileDialog.h"
#include "platform/windows/Application.h"
#include "support/Modal.h"

namespace {

// Runs each dialog against prepared modal::Answers and then checks three things: the result code,
// the caller's string, and what the answers saw on screen. The string passed to a dialog is both
// proposal and result, changed on OK and left alone on Cancel, so it is declared before the dialog
// and read after it. The size given to TInputDialog is one more than the bytes it hands back, so
// 260 means 259 and 76 means 75. File tests work inside a temporary directory belonging to the
// fixture.
class DialogTest : public ::testing::Test {
 protected:
  // A fatal failure in SetUp keeps the test body from running, so no test goes on with an unusable
  // directory.
  void SetUp() override {
    resetAppState();
    ASSERT_TRUE(dir.isValid());
  }
  std::string path(const char* name) const { return QDir(dir.path()).filePath(name).toStdString(); }
  // ASSERT_TRUE returns from the enclosing function, which is why this one returns void; a failure
  // here ends touch but not the calling test. The QFile closes, and so writes its data out, when
  // it goes out of scope.
  static void touch(const std::string& p) {
    QFile f(QString::fromStdString(p));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("old");
  }
  // gtest builds a new fixture for each test, and QTemporaryDir deletes its directory when
  // destroyed, so files do not carry over from one test to the next.
  QTemporaryDir dir;
};

TEST_F(DialogTest, InputDialogShowsItsTextsAndCopiesWhatWasTypedOnOk) {
  struct Case {
    const char* name;
    std::string initial;
    modal::Action answer;
    int result;
    std::string buffer;
  };
  const std::string long300(300, 'x');
  const Case cases[] = {
      {"typed words", "", modal::type("  gopher  "), IDOK, "  gopher  "},
      {"empty field", "", modal::press("OK"), IDOK, ""},
      {"at most 259 characters", "", modal::type(long300), IDOK, std::string(259, 'x')},
      {"Cancel keeps the buffer", "earlier", modal::type("new", "Cancel"), IDCANCEL, "earlier"},
      {"initial text proposed", "earlier", modal::press("OK"), IDOK, "earlier"},
      // The text becomes one line of a request or of the settings file.
      {"a paste ends at its first line end", "", modal::paste("one\r\n[two]\r\nthree"), IDOK, "one"},
      {"a paste ends at a lone LF", "", modal::paste("one\ntwo"), IDOK, "one"},
      {"a pasted TAB stays where no search words are asked for", "", modal::paste("a\tb"), IDOK,
       "a\tb"},
  };
  for (const Case& c : cases) {
    std::string buffer = c.initial;
    modal::Answers answers({c.answer});
    // The dialog object is handed over, while the buffer stays with the caller and is read after
    // the call.
    const int result = execDialog(std::make_unique<TInputDialog>(
        nullptr, "Search", "Enter test to search for :", buffer, 260));
    EXPECT_EQ(result, c.result) << c.name;
    EXPECT_EQ(buffer, c.buffer) << c.name;
    ASSERT_EQ(answers.seen().size(), 1u) << c.name;
    EXPECT_EQ(answers.seen()[0].caption, "Search");
    EXPECT_EQ(answers.seen()[0].text, "Enter test to search for :");
    // The recorded field is what was there when the dialog opened, not what was typed: in the
    // first case it is empty although the buffer ends up as "  gopher  ".
    EXPECT_EQ(answers.seen()[0].field, c.initial) << c.name;
    EXPECT_EQ(answers.seen()[0].fieldLimit, 259);
  }
}

TEST_F(DialogTest, InputDialogNeverHandsBackMoreBytesThanTheBufferHolds) {
  // 259 characters of two bytes each do not fit 259 bytes: the text is cut at a character.
  std::string buffer;
  std::string typed;
  for (int i = 0; i < 259; ++i) typed += "\xc3\xa9";
  modal::Answers answers({modal::type(typed)});
  TInputDialog dialog(nullptr, "CSO Name Server", "Search by name for :", buffer, 260);
  EXPECT_EQ(dialog.Execute(), IDOK);
  // 129 letters of two bytes make 258; the one byte left over cannot hold half a letter.
  EXPECT_EQ(buffer.size(), 258u);
  EXPECT_EQ(buffer.substr(0, 2), "\xc3\xa9");
}

// What the field shows when the user presses OK is what the buffer gets: a proposal is made
// to fit before it is shown, and left alone it keeps its own bytes.
TEST_F(DialogTest, InputDialogShowsAProposalAsItWillBeKept) {
  // Sixty letters make 120 bytes. The limit of 75 leaves room for 37 of them, 74 bytes, which is
  // the length of e37.
  std::string e60, e37;
  for (int i = 0; i < 60; ++i) e60 += "\xc3\xa9";
  for (int i = 0; i < 37; ++i) e37 += "\xc3\xa9";
  struct Case {
    const char* name;
    std::string proposed;
    modal::Action answer;
    std::string shown;  // UTF-8
    std::string buffer;
  };
  // A line end is treated differently here than in a paste: the proposal "a\rb" keeps what follows
  // and becomes "a b", whereas a paste is cut at that point.
  const Case cases[] = {
      {"two-byte letters cut on a boundary", e60, modal::press("OK"), e37, e37},
      {"Latin-1 kept as Latin-1", "caf\xe9", modal::press("OK"), "caf\xc3\xa9", "caf\xe9"},
      {"Latin-1 edited becomes UTF-8", "caf\xe9", modal::type("th\xc3\xa9"), "caf\xc3\xa9",
       "th\xc3\xa9"},
      {"a line end inside is a blank", "a\rb", modal::press("OK"), "a b", "a b"},
      {"typed letters stop at the bytes kept", "", modal::type(e60), "", e37},
      {"a direction character shows as its mark and is kept", "report\xe2\x80\xaetxt.exe",
       modal::press("OK"), "report\xe2\x87\x90txt.exe", "report\xe2\x80\xaetxt.exe"},
      {"a right-to-left mark too", "\xe2\x80\x8fname", modal::press("OK"), "\xe2\x86\xbcname",
       "\xe2\x80\x8fname"},
  };
  for (const Case& c : cases) {
    std::string buffer = c.proposed;
    modal::Answers answers({c.answer});
    EXPECT_EQ(execDialog(std::make_unique<TInputDialog>(nullptr, "Set Bookmark", "Name :", buffer, 76)),
              IDOK)
        << c.name;
    ASSERT_EQ(answers.seen().size(), 1u) << c.name;
    EXPECT_EQ(answers.seen()[0].field, c.shown) << c.name;
    EXPECT_EQ(answers.seen()[0].fieldLimit, 75) << c.name;
    EXPECT_EQ(buffer, c.buffer) << c.name;
  }
}

// A name proposed with a hidden character shows its mark, and the field still takes as many
// bytes as the name is kept with: the mark counts as the character it stands for.
TEST_F(DialogTest, InputDialogTakesTheBytesItKeepsWhateverMarksItShows) {
  // Goes to the end of the proposal, as End does, and types there; then OK.
  const auto typeAtEnd = [](const std::string& text) -> modal::Action {
    // The text is captured by value because the action runs after typeAtEnd has returned.
    return [text](QWidget* dialog) {
      auto* edit = dialog->findChild<QLineEdit*>();
      if (edit == nullptr) return false;
      // End drops any selection, so the keys that follow add to the proposal instead of replacing
      // it.
      QTest::keyClick(edit, Qt::Key_End);
      // Sends one key for each byte, which is right only for ASCII text such as these cases type.
      for (const char c : text) QTest::keyClick(edit, c);
      return modal::press("OK")(dialog);
    };
  };
  const std::string x72(72, 'x');
  struct Case {
    const char* name;
    std::string proposed;
    std::string typed;
    std::string buffer;
  };
  // 72 letters and a one-byte character make 73 bytes, so two more fit into 75. The byte 85
  // becomes two bytes once edited, making 74, so only the "a" fits. The literals are split because
  // a hex escape would otherwise take the letters a and b as further digits.
  const Case cases[] = {
      {"plain text, up to the limit and one over", x72 + "y", "abc", x72 + "yab"},
      {"a control character", x72 + "\x1b", "abc", x72 + "\x1b" "ab"},
      {"a C1 control of a Latin-1 name, kept in UTF-8 once edited", x72 + "\x85", "ab",
       x72 + "\xc2\x85" "a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string buffer = c.proposed;
    modal::Answers answers({typeAtEnd(c.typed)});
    EXPECT_EQ(execDialog(std::make_unique<TInputDialog>(nullptr, "Set Bookmark", "Name :", buffer, 76)),
              IDOK);
    EXPECT_EQ(answers.unexpected(), 0u);
    EXPECT_EQ(buffer, c.buffer);
  }
}

TEST_F(DialogTest, FileDialogProposesThePathAndHandsBackTheChosenOne) {
  struct Case {
    const char* name;
    std::string proposed;
    std::string expectedProposal;
  };
  const Case cases[] = {
      {"full path", path("report.txt"), path("report.txt")},
      {"directory only", dir.path().toStdString(), path("")},
  };
  for (const Case& c : cases) {
    // Holds the proposal going in and the chosen path coming out.
    std::string chosen = c.proposed;
    // No file of this name exists, so no question about replacing comes up and one dialog is seen.
    const std::string target = path("saved.bin");
    modal::Answers answers({modal::chooseFile(target)});
    EXPECT_EQ(execDialog(std::make_unique<TFileDialog>(nullptr, chosen)), IDOK) << c.name;
    EXPECT_EQ(chosen, target) << c.name;
    ASSERT_EQ(answers.seen().size(), 1u) << c.name;
    EXPECT_EQ(answers.seen()[0].caption, "File Save As");
    // Both paths are cleaned first, so a separator at the end of the directory makes no
    // difference.
    EXPECT_EQ(QDir::cleanPath(QString::fromStdString(answers.seen()[0].field)),
              QDir::cleanPath(QString::fromStdString(c.expectedProposal)))
        << c.name;
  }
}

TEST_F(DialogTest, FileDialogAsksBeforeReplacingAnExistingFile) {
  const std::string existing = path("gopher.zip");
  // The file has to exist before the dialog runs, or the question would not be asked.
  touch(existing);
  {
    std::string chosen = path("proposal");
    // The answers are used in order: the first goes to the file dialog, the second to the question
    // it raises.
    modal::Answers answers({modal::chooseFile(existing), modal::press("Yes")});
    EXPECT_EQ(execDialog(std::make_unique<TFileDialog>(nullptr, chosen)), IDOK);
    EXPECT_EQ(chosen, existing);
    ASSERT_EQ(answers.seen().size(), 2u);
    EXPECT_NE(answers.seen()[1].text.find("already exists"), std::string::npos);
  }
  {
    // No to replacing goes back to the file dialog; then Cancel.
    std::string chosen = path("proposal");
    modal::Answers answers(
        {modal::chooseFile(existing), modal::press("No"), modal::press("Cancel")});
    TFileDialog dialog(nullptr, chosen);
    EXPECT_EQ(dialog.Execute(), IDCANCEL);
    // The file picked before No is forgotten: Cancel leaves the caller's string as it was
    // proposed.
    EXPECT_EQ(chosen, path("proposal"));
    EXPECT_EQ(answers.used(), 3u);
    EXPECT_EQ(answers.unexpected(), 0u);
    // The three entries are the file dialog, the question, and the file dialog again.
    ASSERT_EQ(answers.seen().size(), 3u);
    EXPECT_EQ(answers.seen()[2].caption, "File Save As");
  }
}

}  // namespace
