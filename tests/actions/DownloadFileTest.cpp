#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "actions/DownloadFile.h"
#include "actions/FileCreation.h"

namespace {

namespace fs = std::filesystem;

std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int entriesIn(const QTemporaryDir& dir) {
  return static_cast<int>(std::distance(fs::directory_iterator(dir.path().toStdString()),
                                        fs::directory_iterator()));
}

class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir.isValid()); }
  std::string path(const char* name) const { return dir.filePath(name).toStdString(); }
  QTemporaryDir dir;
};

TEST_F(FilesTest, DownloadReplacesChosenFileOnlyWhenCommitted) {
  const std::string chosen = path("file.bin");
  std::ofstream(chosen) << "old contents";
  {
    auto dl = DownloadFile::create(chosen);
    ASSERT_TRUE(dl.has_value());
    std::fputs("partial", dl->file());
    EXPECT_EQ(directoryOf(dl->temporaryPath()), dir.path().toStdString());
    // Leaving without commit is a failed transfer.
  }
  EXPECT_EQ(readAll(chosen), "old contents");
  EXPECT_EQ(entriesIn(dir), 1);

  auto dl = DownloadFile::create(chosen);
  ASSERT_TRUE(dl.has_value());
  std::fwrite("new\0bytes", 1, 9, dl->file());
  EXPECT_TRUE(dl->commit());
  EXPECT_EQ(readAll(chosen), std::string("new\0bytes", 9));
  EXPECT_EQ(entriesIn(dir), 1);
}

TEST_F(FilesTest, DownloadCannotStartInMissingDirectory) {
  EXPECT_FALSE(DownloadFile::create(path("missing/file.bin")).has_value());
}

TEST_F(FilesTest, PrivateFileIsNewOrOursAndNeverFollowsLinks) {
  const std::string target = path("victim");
  std::ofstream(target) << "keep me";
  const std::string link = path("tempCV00.gif");
  ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
  EXPECT_EQ(createPrivateFile(link), nullptr);
  EXPECT_EQ(readAll(target), "keep me");

  const std::string fifo = path("tempCV01.gif");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(createPrivateFile(fifo), nullptr);  // and does not block waiting for a reader

  const std::string fresh = path("tempCV02.gif");
  std::ofstream(fresh) << "an earlier run's image, longer than the new one";
  ::chmod(fresh.c_str(), 0644);
  {
    FilePtr f = createPrivateFile(fresh);
    ASSERT_NE(f, nullptr);
    std::fputs("new", f.get());
  }
  EXPECT_EQ(readAll(fresh), "new");
  struct stat st {};
  ASSERT_EQ(::stat(fresh.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

}  // namespace
