// The document view: the file it writes, its widget, and the out-of-space dialogue.

#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QClipboard>
#include <QFontInfo>
#include <QGuiApplication>
#include <QPalette>
#include <QScrollBar>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "app/AppState.h"
#include "documents/Overflow.h"
#include "documents/TFileEd.h"
#include "documents/ViewLines.h"
#include "support/Modal.h"
#include "support/Files.h"
#include "support/ListFont.h"

namespace {

class ViewFile : public ::testing::Test {
 protected:
  void SetUp() override {
    resetAppState();
    ASSERT_TRUE(dir.isValid());
    path = dir.filePath("doc.txt").toStdString();
  }
  QTemporaryDir dir;
  std::string path;
};

struct WriteCase {
  const char* name;
  std::string text;  // as the view keeps it
  std::string file;
};

TEST_F(ViewFile, WritesWholeLinesEachEndedByCrLfExceptAnEmptyLastLine) {
  const std::string longLine(1000, 'L');
  const std::vector<WriteCase> cases = {
      {"text ending with its line end", "abc\r\n\r\ndef\r\n", "abc\r\n\r\ndef\r\n"},
      {"last line without line end", "abc\r\ndef", "abc\r\ndef\r\n"},
      {"last line ending in a lone CR", "abc\r", "abc\r\r\n"},
      {"empty view", "", ""},
      {"only line ends", "\r\n\r\n", "\r\n\r\n"},
      {"long line whole", longLine + "\r\n", longLine + "\r\n"},
      {"bytes kept", "caf\xE9\rx\r\n", "caf\xE9\rx\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(writeViewText(c.text, path), ViewWrite::Written);
    EXPECT_EQ(readFile(path), c.file);
  }
}

TEST_F(ViewFile, ReplacesAnExistingFileAndReportsOneThatCannotBeCreated) {
  { std::ofstream(path, std::ios::binary) << "a much longer old content\r\n"; }
  EXPECT_EQ(writeViewText("new\r\n", path), ViewWrite::Written);
  EXPECT_EQ(readFile(path), "new\r\n");

  EXPECT_EQ(writeViewText("x", dir.filePath("no/such/dir.txt").toStdString()),
            ViewWrite::NotCreated);
  EXPECT_EQ(writeViewText("x", dir.path().toStdString()), ViewWrite::NotCreated)
      << "a directory is not a file";
  // A full disk, for a text in the stream's buffer and for one far beyond it.
  if (std::filesystem::exists("/dev/full")) {
    EXPECT_EQ(writeViewText("x\r\n", "/dev/full"), ViewWrite::WriteFailed);
    EXPECT_EQ(writeViewText(std::string(1 << 20, 'x'), "/dev/full"), ViewWrite::WriteFailed);
  }
}

TEST_F(ViewFile, ViewLinesAreTheViewsWholeLines) {
  TFileEd view(nullptr, 152, "", 0, 0, 608, 373, 0, true);
  const std::string longLine(300, 'x');
  view.Insert(longLine);
  view.Insert("\r\n");
  view.Insert("");
  view.Insert("\n");  // a lone LF ends a line as well
  EXPECT_EQ(viewLines(view), (std::vector<std::string>{longLine, "", ""}));
  EXPECT_EQ(writeViewText(view.text(), path), ViewWrite::Written);
  EXPECT_EQ(readFile(path), longLine + "\r\n\r\n");
}

TEST(TFileEdWidget, EditableUnwrappedFixedPitchWithBothScrollBarsAndSelectionKeptVisible) {
  resetAppState();
  TFileEd view(nullptr, 152, "", 0, 0, 608, 373, 0, true);
  ASSERT_TRUE(view.Create());
  auto* w = qobject_cast<QAbstractScrollArea*>(view.HWindow());
  ASSERT_NE(w, nullptr);
  QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
  ASSERT_NE(a, nullptr);
  EXPECT_FALSE(a->state().readOnly);
  EXPECT_TRUE(a->state().editable);
  EXPECT_EQ(w->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_EQ(w->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_EQ(w->size(), QSize(608, 373));
  const QPalette p = w->palette();
  EXPECT_EQ(p.color(QPalette::Inactive, QPalette::Highlight),
            p.color(QPalette::Active, QPalette::Highlight));
  // A long line is not wrapped: it stays one line and scrolls sideways.
  view.Insert(std::string(400, 'x') + "\r\nend");
  view.Flush();
  EXPECT_EQ(view.GetNumLines(), 2);
  EXPECT_GT(w->horizontalScrollBar()->maximum(), 0);
  const QRect first = a->textInterface()->characterRect(0);
  const QRect second = a->textInterface()->characterRect(401);
  EXPECT_GT(second.top(), first.top()) << "the next line is drawn below, not beside it";

  const LOGFONT lf = listFont();
  view.SetFont(lf);
  EXPECT_TRUE(QFontInfo(w->font()).fixedPitch());
  EXPECT_EQ(w->font().pixelSize(), 18);
}

// The out-of-space dialogue, answered through the real message boxes and file dialog.
class OverflowDialogue : public ::testing::Test {
 protected:
  void SetUp() override {
    resetAppState();
    savedCapacity = app().platform.editCapacity;
    ASSERT_TRUE(work.isValid());
    // An earlier test in this process may have left us in a directory since removed.
    std::error_code gone;
    startDir = std::filesystem::current_path(gone);
    if (gone) startDir = std::filesystem::temp_directory_path();
    app().GOPHWKDR = work.path().toStdString();
    app().platform.editCapacity = 16;
    ASSERT_TRUE(view.Create());
  }
  void TearDown() override {
    std::filesystem::current_path(startDir);
    // The capacity belongs to the platform state, which outlives resetAppState.
    app().platform.editCapacity = savedCapacity;
  }
  std::size_t savedCapacity = 0;

  // A document of four lines as the fetch puts it out; the third does not fit the view.
  void fetchDocument() {
    for (const char* line : {"first", "second", "third line", "fourth"}) {
      putOut(&view, line);
      putOut(&view, "\r\n");
    }
  }
  std::string inWork(const char* name) const { return work.filePath(name).toStdString(); }
  std::vector<std::string> filesInWork() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(work.path().toStdString()))
      names.push_back(e.path().filename().string());
    return names;
  }

  QTemporaryDir work;
  std::filesystem::path startDir;
  TFileEd view{nullptr, 152, "", 0, 0, 608, 373, 0, true};
};

const char* const kQuestion = "File too large to display completely. Save it to disk?";

TEST_F(OverflowDialogue, DocumentThatFitsAsksNothing) {
  modal::Answers answers({});
  putOut(&view, "short");
  putOut(&view, "\r\n");
  EXPECT_TRUE(answers.seen().empty());
  EXPECT_EQ(app().MEMOUT, 0);
  EXPECT_EQ(app().SAVEDS, 0);
}

TEST_F(OverflowDialogue, YesAndAFileSavesTheViewThenTheRestInOrder) {
  const std::string file = inWork("doc.txt");
  modal::Answers answers({modal::press("Yes"), modal::chooseFile(file)});
  fetchDocument();
  EXPECT_TRUE(finalFlush());

  ASSERT_EQ(answers.seen().size(), 2u);
  EXPECT_EQ(answers.unexpected(), 0u);
  EXPECT_EQ(answers.seen()[0].text, kQuestion);
  EXPECT_EQ(answers.seen()[0].caption, "");
  EXPECT_EQ(answers.seen()[0].buttons, (std::vector<std::string>{"Yes", "No"}));
  // The file dialog opens in the working directory, which is now the current one.
  EXPECT_EQ(std::filesystem::path(answers.seen()[1].field).parent_path(),
            std::filesystem::path(app().GOPHWKDR));
  EXPECT_EQ(std::filesystem::current_path(), std::filesystem::path(app().GOPHWKDR));

  EXPECT_EQ(app().MEMOUT, 1);
  EXPECT_EQ(app().SAVEDS, 1);
  EXPECT_EQ(app().MEMSVNM, file);
  EXPECT_EQ(view.GetText(), "first\r\nsecond\r\n") << "the view keeps what fitted";
  EXPECT_EQ(readFile(file), "first\r\nsecond\r\nthird line\r\nfourth\r\n");
}

TEST_F(OverflowDialogue, SavingOverAnExistingFileReplacesIt) {
  const std::string file = inWork("old.txt");
  { std::ofstream(file, std::ios::binary) << std::string(5000, 'o'); }
  modal::Answers answers({modal::press("Yes"), modal::chooseFile(file), modal::press("Yes")});
  fetchDocument();
  EXPECT_TRUE(finalFlush());
  EXPECT_EQ(answers.unexpected(), 0u);
  EXPECT_EQ(readFile(file), "first\r\nsecond\r\nthird line\r\nfourth\r\n");
}

TEST_F(OverflowDialogue, NoOrCancelKeepsWhatFittedAndWritesNothing) {
  struct Case {
    const char* name;
    std::vector<modal::Action> actions;
    std::size_t dialogs;
  };
  std::vector<Case> cases;
  cases.push_back({"No", {modal::press("No")}, 1});
  cases.push_back({"Yes then Cancel", {modal::press("Yes"), modal::press("Cancel")}, 2});
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    resetAppState();
    app().platform.editCapacity = 16;
    app().GOPHWKDR = work.path().toStdString();
    view.SetText("");
    modal::Answers answers(std::move(c.actions));
    fetchDocument();
    EXPECT_TRUE(finalFlush());
    EXPECT_EQ(answers.seen().size(), c.dialogs) << "a full view asks once";
    EXPECT_EQ(answers.unexpected(), 0u);
    EXPECT_EQ(app().MEMOUT, 1);
    EXPECT_EQ(app().SAVEDS, 0);
    EXPECT_EQ(app().MEMSVNM, "");
    EXPECT_TRUE(app().MEMSAVE.empty());
    EXPECT_EQ(view.GetText(), "first\r\nsecond\r\n");
    EXPECT_TRUE(filesInWork().empty());
  }
}

TEST_F(OverflowDialogue, FileThatCannotBeCreatedIsReportedAndTheRestDropped) {
  // A link to a place that does not exist: the dialog takes it as a new file, creating it fails
  // (even for root).
  const std::string file = inWork("link.txt");
  std::filesystem::create_symlink(inWork("missing/doc.txt"), file);
  modal::Answers answers({modal::press("Yes"), modal::chooseFile(file), modal::press("OK")});
  fetchDocument();
  EXPECT_TRUE(finalFlush());
  ASSERT_EQ(answers.seen().size(), 3u);
  EXPECT_EQ(answers.seen()[2].text, "Couldn't save file");
  EXPECT_EQ(answers.seen()[2].caption, "Sorry!");
  EXPECT_EQ(app().MEMOUT, 1);
  EXPECT_EQ(app().SAVEDS, 0);
  EXPECT_TRUE(app().MEMSAVE.empty());
  EXPECT_FALSE(std::filesystem::exists(inWork("missing")));
}

TEST_F(OverflowDialogue, AViewDestroyedWhileItsDocumentIsWrittenBesideLeavesTheNameAsItWas) {
  const std::string file = inWork("doc.txt");
  writeFile(file, "the user's own\r\n");
  auto doomed = std::make_unique<TFileEd>(nullptr, 152, "", 0, 0, 608, 373, 0, true);
  ASSERT_TRUE(doomed->Create());
  doomed->SetFetching(true);
  modal::Answers answers({modal::press("Yes"), modal::chooseFile(file), modal::press("Yes")});
  for (const char* line : {"first", "second", "third line"}) {
    putOut(doomed.get(), line);
    putOut(doomed.get(), "\r\n");
  }
  EXPECT_EQ(answers.unexpected(), 0u);
  ASSERT_EQ(app().SAVEDS, 1);
  const std::string part = app().overflowPart;
  ASSERT_FALSE(part.empty());
  EXPECT_TRUE(std::filesystem::exists(part));

  doomed.reset();  // its window gone in the middle of the fetch
  EXPECT_FALSE(std::filesystem::exists(part));
  EXPECT_EQ(app().overflowPart, "");
  EXPECT_EQ(app().SAVEDS, 0) << "nothing more goes to the file";
  EXPECT_EQ(readFile(file), "the user's own\r\n");
  EXPECT_EQ(filesInWork(), std::vector<std::string>{"doc.txt"});
}

TEST_F(OverflowDialogue, PasteIntoAFullViewRunsTheSameDialogue) {
  const std::string file = inWork("pasted.txt");
  view.Insert("0123456789");
  QGuiApplication::clipboard()->setText("far too much to paste");
  modal::Answers answers({modal::press("Yes"), modal::chooseFile(file)});
  view.Paste();
  EXPECT_EQ(answers.seen().size(), 2u);
  EXPECT_EQ(view.GetText(), "0123456789");
  EXPECT_EQ(app().SAVEDS, 1);
  EXPECT_EQ(readFile(file), "0123456789\r\n");
}

}  // namespace
