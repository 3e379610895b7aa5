#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ActionFixture.h"
#include "RecordingProgram.h"
#include "actions/Retrieval.h"
#include "support/Files.h"
#include "support/FullDisk.h"
#include "support/Gophernicus.h"
#include "support/Modal.h"

namespace {

namespace fs = std::filesystem;
using Script = ScriptedServer::Script;

std::string digest(const std::string& bytes) {
  return QCryptographicHash::hash(QByteArray::fromStdString(bytes), QCryptographicHash::Sha256)
      .toHex()
      .toStdString();
}

// Bytes of every value in an order that repeats only after a long stretch.
std::string binaryData(std::size_t size) {
  std::string out(size, '\0');
  unsigned x = 12345;
  for (char& c : out) {
    x = x * 1103515245u + 12345u;
    c = static_cast<char>(x >> 16);
  }
  return out;
}

class Retrieval : public ActionFixture {
 protected:
  std::vector<std::string> workFiles() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(workDir.path().toStdString()))
      names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(Retrieval, LargeBinaryFromGophernicusArrivesByteForByte) {
  Gophernicus server;
  ASSERT_TRUE(server.start()) << server.error();
  const std::string data = binaryData(3 * 1024 * 1024 + 17);
  ASSERT_TRUE(server.addFile("files/big.bin", data));

  const std::string chosen = workPath("saved.bin");
  modal::Answers answers({modal::chooseFile(chosen), modal::press("OK")});
  openEntry("[B] Big file", record('9', "/files/big.bin", server));
  ASSERT_EQ(answers.seen().size(), 2u);
  EXPECT_EQ(answers.seen()[0].field, workPath("big.bin")) << "proposed path";
  EXPECT_EQ(answers.seen()[1].text, "Binary file retrieval complete!");
  EXPECT_EQ(answers.seen()[1].caption, chosen);
  EXPECT_EQ(digest(readFile(chosen)), digest(data));
  EXPECT_EQ(workFiles(), (std::vector<std::string>{"saved.bin"})) << "no temporary file left";
  EXPECT_EQ(app().ITEMFLAG, '1');
  EXPECT_EQ(status(), "");
}

TEST_F(Retrieval, ProposesWorkingDirectoryWithSelectorsLastComponent) {
  ItemServer item{Script("x")};
  ASSERT_TRUE(item.ok());
  for (const char* selector : {"\\dos\\game.exe", "whole.bin", "/pub/files/tool.tar.gz"}) {
    modal::Answers answers({modal::press("Cancel")});
    openEntry("[B] File", record('5', selector, item));
    ASSERT_EQ(answers.seen().size(), 1u);
    EXPECT_EQ(answers.seen()[0].field, proposeBinaryPath(workDir.path().toStdString(), selector));
  }
  EXPECT_EQ(item.server.connections(), 0u) << "a cancelled save connects nowhere";
}

TEST_F(Retrieval, SavedNameKeepsTheSelectorsBytes) {
  // File names are bytes: the proposal shows them as the list shows names, and the file is
  // saved under exactly the selector's bytes.
  const struct {
    const char* name;
    std::string selector;
    std::string shown;  // the proposed name as the dialog shows it, in UTF-8
    std::string saved;  // the name on disk
  } cases[] = {
      {"Latin-1", "/pub/caf\xe9.zip", "caf\xc3\xa9.zip", "caf\xe9.zip"},
      {"UTF-8", "/pub/na\xc3\xafve.zip", "na\xc3\xafve.zip", "na\xc3\xafve.zip"},
      {"Latin-1 after a backslash", "\\dos\\\xc4rger.exe", "\xc3\x84rger.exe", "\xc4rger.exe"},
      // Shown with the mark of the direction override, saved under the server's bytes.
      {"direction override", "/pub/report\xe2\x80\xaetxt.exe", "report\xe2\x87\x90txt.exe",
       "report\xe2\x80\xaetxt.exe"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ItemServer item{Script("payload")};
    ASSERT_TRUE(item.ok());
    modal::Answers answers({modal::press("Save"), modal::press("OK")});
    openEntry("[B] File", record('9', c.selector, item));
    ASSERT_EQ(answers.seen().size(), 2u);
    EXPECT_EQ(answers.seen()[0].field, workPath(c.shown)) << "proposed path";
    EXPECT_EQ(answers.seen()[1].text, "Binary file retrieval complete!");
    EXPECT_EQ(app().MEMSVNM, workPath(c.saved));
    EXPECT_EQ(readFile(workPath(c.saved)), "payload");
    EXPECT_EQ(workFiles(), (std::vector<std::string>{c.saved}));
    fs::remove(workPath(c.saved));
  }
}

TEST_F(Retrieval, ResetMidTransferKeepsExistingFileAndLeavesNoPartialOne) {
  ItemServer item{Script(std::string(50'000, 'B')).resetAtEnd()};
  ASSERT_TRUE(item.ok());
  const std::string existing = workPath("keep.bin");
  std::ofstream(existing) << "the user's own file";
  const std::string fresh = workPath("fresh.bin");

  modal::Answers first({modal::chooseFile(existing), modal::press("Yes"), modal::press("OK")});
  openEntry("[B] Broken", record('9', "/broken.bin", item));
  EXPECT_EQ(readFile(existing), "the user's own file");
  for (const auto& seen : first.seen()) EXPECT_NE(seen.text, "Binary file retrieval complete!");
  ASSERT_EQ(first.seen().size(), 3u);
  EXPECT_EQ(first.seen()[2].caption, "Data received failed") << "the receive error is reported";
  EXPECT_EQ(first.seen()[2].text, "Receive failed error: " + std::to_string(ECONNRESET) + "\n");

  modal::Answers second({modal::chooseFile(fresh), modal::press("OK")});
  openEntry("[B] Broken", record('9', "/broken.bin", item));
  EXPECT_FALSE(fs::exists(fresh));
  ASSERT_EQ(second.seen().size(), 2u);
  EXPECT_EQ(second.seen()[1].caption, "Data received failed");
  EXPECT_EQ(workFiles(), (std::vector<std::string>{"keep.bin"}));
}

TEST_F(Retrieval, ADownloadNeverWidensWhoMayReadTheFile) {
  // Answering Yes to the replace question gives the file new bytes, not new permissions.
  const struct {
    const char* name;
    int existing;  // mode of the file already there, or -1 for none
    mode_t expected;
  } cases[] = {
      {"private file replaced", 0600, 0600},
      {"group-readable file replaced", 0640, 0640},
      {"new file: 0666 less the umask", -1, 0644},
  };
  const mode_t savedMask = ::umask(022);
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string chosen = workPath("file" + std::to_string(n++) + ".bin");
    std::vector<modal::Action> steps{modal::chooseFile(chosen)};
    if (c.existing >= 0) {
      std::ofstream(chosen) << "old";
      ASSERT_EQ(::chmod(chosen.c_str(), static_cast<mode_t>(c.existing)), 0);
      steps.push_back(modal::press("Yes"));
    }
    steps.push_back(modal::press("OK"));
    ItemServer item{Script("new bytes")};
    ASSERT_TRUE(item.ok());
    modal::Answers answers(steps);
    openEntry("[B] File", record('9', "/file.bin", item));
    EXPECT_EQ(answers.used(), steps.size());
    EXPECT_EQ(answers.seen().back().text, "Binary file retrieval complete!");
    EXPECT_EQ(readFile(chosen), "new bytes");
    struct stat st {};
    ASSERT_EQ(::stat(chosen.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.expected);
  }
  ::umask(savedMask);
}

TEST_F(Retrieval, FailedConnectionReportsAndWritesNothing) {
  const std::string chosen = workPath("never.bin");
  modal::Answers answers({modal::chooseFile(chosen), modal::press("OK")});
  openEntry("[B] Nowhere", "9\t/x.bin\t127.0.0.1\t9");  // the discard port: nobody listens
  ASSERT_EQ(answers.seen().size(), 2u);
  EXPECT_EQ(answers.seen()[1].text, "Gopher not available");
  EXPECT_EQ(answers.seen()[1].caption, "Sorry!");
  EXPECT_FALSE(fs::exists(chosen));
  EXPECT_TRUE(workFiles().empty());
}

class Images : public Retrieval {
 protected:
  void SetUp() override {
    Retrieval::SetUp();
    app().GOPHGRPH = "'" + viewer.path() + "' --view";
  }
  QTemporaryDir programDir;
  RecordingProgram viewer{programDir.path().toStdString(), "viewer"};
};

TEST_F(Images, WritesNumberedFilesAndStartsViewerWithThePath) {
  const std::string gif("GIF89a\x01\x00\x01\x00\x00\xff\x00,", 14);
  const struct {
    const char* name;
    int number;
    const char* selector;
    const char* file;
  } cases[] = {
      {"first", 0, "/pics/cat.gif", "tempCV00.gif"},
      {"second", 1, "/pics/cat.gif", "tempCV01.gif"},
      {"sixteenth", 15, "/dog.png", "tempCV0f.png"},
      {"257th", 256, "/dog.png", "tempCV100.png"},
      {"no extension", 3, "/pics/picture", "tempCV03"},
  };
  for (const auto& c : cases) {
    ItemServer item{Script(gif)};
    ASSERT_TRUE(item.ok());
    RecordingProgram rec(programDir.path().toStdString(), "viewer" + std::to_string(c.number));
    app().GOPHGRPH = rec.path();
    app().TEMPFL = c.number;
    modal::Answers none({});
    openEntry("[G] Picture", record(c.number % 2 ? 'g' : 'G', c.selector, item));
    const std::string path = workPath(c.file);
    EXPECT_EQ(app().GRPHTEMP, path) << c.name;
    EXPECT_EQ(readFile(path), gif) << c.name;
    EXPECT_EQ(app().TEMPFL, c.number + 1) << c.name;
    EXPECT_EQ(item.server.request(), std::string(c.selector) + "\r\n") << c.name;
    EXPECT_EQ(rec.waitForArguments(), (std::vector<std::string>{path})) << c.name;
    EXPECT_EQ(none.seen().size(), 0u) << c.name;
    EXPECT_EQ(app().DELEFILE, 1);
    EXPECT_EQ(app().ITEMFLAG, '1');
  }
}

TEST_F(Images, UnsafeNamesWriteNothingAndStartNoViewer) {
  ItemServer item{Script("GIF89a")};
  ASSERT_TRUE(item.ok());
  // A selector whose last '.' lies in a directory name.
  modal::Answers none({});
  openEntry("[I] Picture", record('I', "/pics.d/cat", item));
  EXPECT_EQ(item.server.request(), "/pics.d/cat\r\n") << "the request goes out before the file is made";
  EXPECT_TRUE(workFiles().empty());
  EXPECT_EQ(app().TEMPFL, 1) << "the number is used up all the same";

  // A link planted at the next temporary name is not followed.
  const std::string victim = programDir.filePath("victim").toStdString();
  std::ofstream(victim) << "keep";
  ASSERT_EQ(::symlink(victim.c_str(), workPath("tempCV01.gif").c_str()), 0);
  openEntry("[G] Picture", record('g', "/cat.gif", item));
  EXPECT_EQ(readFile(victim), "keep");
  EXPECT_EQ(none.seen().size(), 0u);
  EXPECT_FALSE(viewer.wasStarted());
  EXPECT_EQ(app().DELEFILE, 0);
}

// Where a full disk shows: blocks that no longer fit fail as they are written; a small file
// waits in the stream's buffer, and only its close finds the disk full.
struct FullDiskCase {
  const char* name;
  std::size_t size;  // bytes of the file sent
  rlim_t room;       // bytes the disk takes
};
constexpr FullDiskCase FullDiskCases[] = {
    {"a write fails", 200'000, 16'384},
    {"the close fails", 300, 100},
};

TEST_F(Images, FullDiskEndsTheTransferWithAMessageAndStartsNoViewer) {
  for (const FullDiskCase& c : FullDiskCases) {
    SCOPED_TRACE(c.name);
    ItemServer item{Script("GIF89a" + binaryData(c.size - 6))};
    ASSERT_TRUE(item.ok());
    modal::Answers answers({modal::press("OK")});
    {
      FullDiskAfter full(c.room);
      ASSERT_TRUE(full.ok());
      openEntry("[G] Picture", record('G', "/big.gif", item));
    }
    ASSERT_EQ(answers.seen().size(), 1u);
    EXPECT_EQ(answers.seen()[0].text, "Couldn't save file");
    EXPECT_EQ(answers.seen()[0].caption, "Sorry!");
    EXPECT_TRUE(workFiles().empty()) << "the cut-short image is removed";
    EXPECT_FALSE(viewer.wasStarted());
    EXPECT_EQ(app().ITEMFLAG, '1');
    EXPECT_EQ(status(), "");
  }
}

// A picture whose transfer breaks off is still shown as far as it came, once the user has
// been told of the error.
TEST_F(Images, AReceiveErrorIsToldAndTheViewerStillGetsWhatArrived) {
  const std::string sent = "GIF89a" + binaryData(50'000);
  ItemServer item{Script(sent).resetAtEnd()};
  ASSERT_TRUE(item.ok());
  modal::Answers answers({modal::press("OK")});
  openEntry("[G] Picture", record('G', "/broken.gif", item));
  ASSERT_EQ(answers.seen().size(), 1u);
  EXPECT_EQ(answers.seen()[0].caption, "Data received failed");
  const std::string path = workPath("tempCV00.gif");
  EXPECT_EQ(viewer.waitForArguments(), (std::vector<std::string>{"--view", path}));
  const std::string arrived = readFile(path);
  EXPECT_EQ(arrived, sent.substr(0, arrived.size())) << "what arrived, as it was sent";
  EXPECT_EQ(app().DELEFILE, 1) << "and deleted at Exit like any other";
}

TEST_F(Retrieval, FullDiskDuringADownloadKeepsTheOldFileAndSaysSo) {
  const std::string chosen = workPath("kept.bin");
  for (const FullDiskCase& c : FullDiskCases) {
    SCOPED_TRACE(c.name);
    std::ofstream(chosen) << "the user's own file";
    ItemServer item{Script(binaryData(c.size))};
    ASSERT_TRUE(item.ok());
    modal::Answers answers({modal::chooseFile(chosen), modal::press("Yes"), modal::press("OK")});
    {
      FullDiskAfter full(c.room);
      ASSERT_TRUE(full.ok());
      openEntry("[B] File", record('9', "/file.bin", item));
    }
    ASSERT_EQ(answers.seen().size(), 3u);
    EXPECT_EQ(answers.seen()[2].text, "Couldn't save file");
    EXPECT_EQ(answers.seen()[2].caption, "Sorry!");
    EXPECT_EQ(readFile(chosen), "the user's own file");
    EXPECT_EQ(workFiles(), (std::vector<std::string>{"kept.bin"}));
  }
}

TEST_F(Images, ViewerThatCannotStartIsReported) {
  ItemServer item{Script("GIF89a")};
  ASSERT_TRUE(item.ok());
  for (const std::string& setting : {std::string("/nonexistent/viewer"), std::string("")}) {
    app().GOPHGRPH = setting;
    modal::Answers answers({modal::press("OK")});
    openEntry("[G] Picture", record('G', "/a.gif", item));
    ASSERT_EQ(answers.seen().size(), 1u) << setting;
    EXPECT_EQ(answers.seen()[0].text, "Image viewer not available");
    EXPECT_EQ(answers.seen()[0].caption, "Sorry!");
  }
}

TEST_F(Images, ExitDeletesThisRunsImagesWhenAsked) {
  ItemServer item{Script("GIF89a")};
  ASSERT_TRUE(item.ok());
  std::ofstream(workPath("other.gif")) << "not ours to delete";
  modal::Answers none({});
  openEntry("[G] Picture", record('G', "/a.gif", item));
  openEntry("[G] Picture", record('G', "/b", item));
  ASSERT_EQ(workFiles(), (std::vector<std::string>{"other.gif", "tempCV00.gif", "tempCV01"}));
  app().GOPHDELE = 1;
  frame->CMExit();
  EXPECT_EQ(workFiles(), (std::vector<std::string>{"other.gif"}));
}

}  // namespace
