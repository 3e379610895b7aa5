// Saving a document on a disk that fills up: a real 1 MiB tmpfs, mounted in a namespace of the
// test's own. A save that cannot be finished leaves no file under the chosen name and an
// earlier file of that name as it was.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/Commands.h"
#include "browser/BrowserFixture.h"
#include "support/Files.h"
#include "support/Modal.h"
#include "support/PrivateMount.h"
#include "support/ScriptedServer.h"

namespace {

using Script = ScriptedServer::Script;
constexpr std::size_t KiB = 1024;
constexpr std::size_t MiB = 1024 * KiB;
const std::string UsersOwn = "the user's own file\r\n";

// Numbered lines of text, size bytes or a little more, each ended by CR LF.
std::string document(std::size_t size) {
  std::string text;
  for (int i = 0; text.size() < size; ++i) text += "line " + std::to_string(i) + " of a long document\r\n";
  return text;
}

class FullDisk : public BrowserFixture {
 protected:
  void TearDown() override {
    app().platform.editCapacity = PlatformState{}.editCapacity;
    BrowserFixture::TearDown();
  }
  // In the child: a 1 MiB disk holding one file of the user's, the working directory.
  void mountSmallDisk() {
    ASSERT_TRUE(disk.isValid());
    privatemount::mountTmpfs(disk.path().toStdString(), "size=1m", false);
    app().GOPHWKDR = disk.path().toStdString();
    writeFile(chosen(), UsersOwn);
  }
  std::string chosen() const { return disk.filePath("doc.txt").toStdString(); }
  std::vector<std::string> filesOnDisk() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(disk.path().toStdString()))
      names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  QTemporaryDir disk;
};

TEST_F(FullDisk, OverflowThatDoesNotFitLeavesTheChosenFileAsItWas) {
  std::string why;
  switch (privatemount::runAlone(why)) {
    case privatemount::Run::Unsupported: GTEST_SKIP() << why;
    case privatemount::Run::Reported: return;
    case privatemount::Run::Here: break;
  }
  mountSmallDisk();
  const struct {
    const char* name;
    std::size_t capacity;  // of the view
    std::size_t size;      // of the document
  } cases[] = {
      {"the view's text alone fills the disk", 3 * MiB / 2, 3 * MiB},
      {"the rest of the document fills it", 64 * KiB, 2 * MiB},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    app().platform.editCapacity = c.capacity;
    ScriptedServer server{Script(document(c.size) + ".\r\n")};
    ASSERT_TRUE(server.ok());
    modal::Answers answers({modal::press("Yes"), modal::chooseFile(chosen()), modal::press("Yes"),
                            modal::press("OK")});
    TLBoxConnect* w = open('0', server.host(), server.portText(), "/doc\r\n");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(answers.unexpected(), 0u);
    ASSERT_EQ(answers.seen().size(), 4u);
    EXPECT_EQ(answers.seen()[3].text, "Couldn't save file");
    EXPECT_EQ(answers.seen()[3].caption, "Sorry!");
    EXPECT_EQ(readFile(chosen()), UsersOwn);
    EXPECT_EQ(filesOnDisk(), std::vector<std::string>{"doc.txt"}) << "nothing left beside it";
    closeByUser(w);
  }
  {
    SCOPED_TRACE("a document that fits the disk replaces the file");
    app().platform.editCapacity = 64 * KiB;
    const std::string text = document(512 * KiB);
    ScriptedServer server{Script(text + ".\r\n")};
    ASSERT_TRUE(server.ok());
    modal::Answers answers({modal::press("Yes"), modal::chooseFile(chosen()), modal::press("Yes")});
    TLBoxConnect* w = open('0', server.host(), server.portText(), "/doc\r\n");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(answers.unexpected(), 0u);
    EXPECT_EQ(readFile(chosen()), text);
    EXPECT_EQ(filesOnDisk(), std::vector<std::string>{"doc.txt"});
  }
}

TEST_F(FullDisk, SaveAsThatDoesNotFitLeavesNoFileAndAnEarlierOneAsItWas) {
  std::string why;
  switch (privatemount::runAlone(why)) {
    case privatemount::Run::Unsupported: GTEST_SKIP() << why;
    case privatemount::Run::Reported: return;
    case privatemount::Run::Here: break;
  }
  mountSmallDisk();
  ScriptedServer server{Script("placeholder\r\n.\r\n")};
  ASSERT_TRUE(server.ok());
  TLBoxConnect* w = open('0', server.host(), server.portText(), "/doc\r\n");
  ASSERT_NE(w, nullptr);
  ASSERT_NE(w->documentView(), nullptr);
  w->documentView()->SetText(document(3 * MiB / 2));
  {
    SCOPED_TRACE("over an earlier file");
    modal::Answers answers({modal::chooseFile(chosen()), modal::press("Yes"), modal::press("OK")});
    frame->Command(cmd::SaveAs);
    EXPECT_EQ(answers.unexpected(), 0u);
    ASSERT_EQ(answers.seen().size(), 3u);
    EXPECT_EQ(answers.seen()[2].text, "Couldn't save file");
    EXPECT_EQ(readFile(chosen()), UsersOwn);
    EXPECT_EQ(filesOnDisk(), std::vector<std::string>{"doc.txt"});
  }
  {
    SCOPED_TRACE("under a new name");
    const std::string fresh = disk.filePath("new.txt").toStdString();
    modal::Answers answers({modal::chooseFile(fresh), modal::press("OK")});
    frame->Command(cmd::SaveAs);
    ASSERT_EQ(answers.seen().size(), 2u);
    EXPECT_EQ(answers.seen()[1].text, "Couldn't save file");
    EXPECT_EQ(filesOnDisk(), std::vector<std::string>{"doc.txt"});
  }
}

}  // namespace
