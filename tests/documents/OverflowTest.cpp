// Where a document's text goes once its view is full: the overflow file, by way of MEMSAVE.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/AppState.h"
#include "documents/Overflow.h"
#include "platform/controls/Edit.h"
#include "support/Files.h"
#include "support/Modal.h"

namespace {

// A view that, like the document view after a Yes and a file name, puts the overflow file in
// use when it runs out of room.
class SavingEdit : public TEdit {
 public:
  SavingEdit() : TEdit(nullptr, 152, "", 0, 0, 608, 373, 0, true) {}
  void ENErrSpace() override {
    ++signalCount;
    app().MEMOUT = 1;
    app().SAVEDS = saveOnSignal ? 1 : 0;
  }
  bool saveOnSignal = true;
  int signalCount = 0;
};

class Overflow : public ::testing::Test {
 protected:
  void SetUp() override {
    resetAppState();
    savedCapacity = app().platform.editCapacity;
    ASSERT_TRUE(dir.isValid());
    file = dir.filePath("overflow.txt").toStdString();
  }
  // The capacity belongs to the platform state, which outlives resetAppState.
  void TearDown() override { app().platform.editCapacity = savedCapacity; }
  std::size_t savedCapacity = 0;
  QTemporaryDir dir;
  std::string file;
};

TEST_F(Overflow, PiecesGoToTheViewWhileTheyFit) {
  SavingEdit view;
  putOut(&view, "line");
  putOut(&view, "\r\n");
  EXPECT_EQ(view.GetText(), "line\r\n");
  EXPECT_EQ(app().MEMOUT, 0);
  EXPECT_TRUE(app().MEMSAVE.empty());
  EXPECT_TRUE(finalFlush());
  EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(Overflow, PieceThatDidNotFitAndTheRestFollowInOrder) {
  app().platform.editCapacity = 6;
  app().MEMSVNM = file;
  SavingEdit view;
  putOut(&view, "abcd");
  putOut(&view, "\r\n");
  putOut(&view, "efgh");  // does not fit: the view signalCount, this piece goes to the file
  putOut(&view, "\r\n");
  putOut(&view, "ij");
  EXPECT_EQ(view.signalCount, 1) << "a full view is not asked again";
  EXPECT_EQ(view.GetText(), "abcd\r\n");
  EXPECT_EQ(app().MEMSAVE, "efgh\r\nij") << "small amounts wait in MEMSAVE";
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_TRUE(finalFlush());
  EXPECT_EQ(readFile(file), "efgh\r\nij");
  EXPECT_TRUE(app().MEMSAVE.empty());
}

TEST_F(Overflow, FullViewWithoutFileDropsTheRest) {
  app().platform.editCapacity = 4;
  app().MEMSVNM = file;
  SavingEdit view;
  view.saveOnSignal = false;
  putOut(&view, "abc");
  putOut(&view, "defg");
  putOut(&view, "hi");
  EXPECT_EQ(view.GetText(), "abc");
  EXPECT_EQ(view.signalCount, 1);
  EXPECT_TRUE(app().MEMSAVE.empty());
  EXPECT_TRUE(finalFlush());
  EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(Overflow, FileIsAppendedOncePastTheThresholdAndAgainAtTheEnd) {
  app().MEMOUT = 1;
  app().SAVEDS = 1;
  app().MEMSVNM = file;
  { std::ofstream(file, std::ios::binary) << "view text\r\n"; }
  SavingEdit view;
  const std::string chunk(1000, 'x');
  for (int i = 0; i < 3; ++i) putOut(&view, chunk);
  EXPECT_EQ(app().MEMSAVE.size(), 3000u);
  putOut(&view, std::string(584, 'y'));  // exactly the threshold: still waits
  EXPECT_EQ(app().MEMSAVE.size(), limits::MemSaveFlush);
  putOut(&view, "z");  // one past it: appended
  EXPECT_TRUE(app().MEMSAVE.empty());
  EXPECT_EQ(readFile(file).size(), 11u + 3585u);
  putOut(&view, "end\r\n");
  EXPECT_TRUE(finalFlush());
  const std::string all = readFile(file);
  EXPECT_EQ(all.substr(0, 11), "view text\r\n") << "appended, never truncated";
  EXPECT_EQ(all.substr(all.size() - 6), "zend\r\n");
  EXPECT_EQ(view.GetText(), "") << "nothing reaches a full view";
}

TEST_F(Overflow, UnwritableFileKeepsEveryByteInMemSaveAndFinalFlushReportsIt) {
  app().MEMOUT = 1;
  app().SAVEDS = 1;
  app().MEMSVNM = dir.filePath("missing/overflow.txt").toStdString();
  SavingEdit view;
  std::string sent;
  for (int i = 0; i < 10; ++i) {
    const std::string piece(1000, static_cast<char>('a' + i));
    putOut(&view, piece);
    sent += piece;
  }
  EXPECT_EQ(app().MEMSAVE, sent) << "not capped, nothing lost";
  EXPECT_FALSE(finalFlush());
  EXPECT_EQ(app().MEMSAVE, sent);

  // Once the file can be written, the next append takes all of it, in order.
  std::filesystem::create_directory(dir.filePath("missing").toStdString());
  EXPECT_TRUE(finalFlush());
  EXPECT_EQ(readFile(app().MEMSVNM), sent);
}

TEST_F(Overflow, UnwritableFileKeepsOnlyABoundedAmountAndSaysSoOnce) {
  app().MEMOUT = 1;
  app().SAVEDS = 1;
  app().MEMSVNM = dir.filePath("missing/overflow.txt").toStdString();
  SavingEdit view;
  modal::Answers answers({modal::press("OK")});
  const std::string piece(1000, 'x');
  std::size_t sent = 0;
  while (sent <= overflow::PendingMax + 10 * piece.size()) {
    putOut(&view, piece);
    sent += piece.size();
    ASSERT_LE(app().MEMSAVE.size(), overflow::PendingMax + piece.size());
  }
  ASSERT_EQ(answers.seen().size(), 1u) << "told once, not once a piece";
  EXPECT_EQ(answers.seen()[0].text, "Couldn't save file");
  EXPECT_EQ(answers.seen()[0].caption, "Sorry!");
  EXPECT_EQ(answers.unexpected(), 0u);
  EXPECT_EQ(app().SAVEDS, 0) << "the rest of the document is dropped";
  EXPECT_TRUE(app().MEMSAVE.empty());
  // Once the file could be written again, nothing of the dropped text turns up in it.
  std::filesystem::create_directory(dir.filePath("missing").toStdString());
  putOut(&view, "later\r\n");
  EXPECT_TRUE(finalFlush());
  EXPECT_FALSE(std::filesystem::exists(app().MEMSVNM));
}

}  // namespace
