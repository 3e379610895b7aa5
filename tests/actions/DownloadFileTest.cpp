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
#include "support/Files.h"

namespace {

namespace fs = std::filesystem;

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
    EXPECT_EQ(parentDirectory(dl->temporaryPath()), dir.path().toStdString());
    // Leaving without commit is a failed transfer.
  }
  EXPECT_EQ(readFile(chosen), "old contents");
  EXPECT_EQ(entriesIn(dir), 1);

  auto dl = DownloadFile::create(chosen);
  ASSERT_TRUE(dl.has_value());
  std::fwrite("new\0bytes", 1, 9, dl->file());
  EXPECT_TRUE(dl->commit());
  EXPECT_EQ(readFile(chosen), std::string("new\0bytes", 9));
  EXPECT_EQ(entriesIn(dir), 1);
}

// Sets the umask for as long as it lives.
class ScopedUmask {
 public:
  explicit ScopedUmask(mode_t mask) : saved_(::umask(mask)) {}
  ~ScopedUmask() { ::umask(saved_); }
  ScopedUmask(const ScopedUmask&) = delete;
  ScopedUmask& operator=(const ScopedUmask&) = delete;

 private:
  mode_t saved_;
};

mode_t permissionsOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

TEST_F(FilesTest, ReplacedFileKeepsItsPermissionsAndNewFileGetsTheUmasksOwn) {
  const struct {
    const char* name;
    int existing;  // mode of the file already there, or -1 for none
    mode_t umask;
    mode_t expected;
  } cases[] = {
      {"private file replaced", 0600, 022, 0600},
      {"group-readable file replaced", 0640, 022, 0640},
      {"executable kept executable", 0755, 022, 0755},
      {"world-writable file stays so, the user made it", 0666, 022, 0666},
      {"replaced under a strict umask", 0644, 077, 0644},
      {"set-user-ID is not carried over", 04755, 022, 0755},
      {"new file, usual umask", -1, 022, 0644},
      {"new file, strict umask", -1, 077, 0600},
      {"new file, open umask", -1, 0, 0666},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string chosen = path(("file" + std::to_string(n++) + ".bin").c_str());
    if (c.existing >= 0) {
      std::ofstream(chosen) << "old";
      ASSERT_EQ(::chmod(chosen.c_str(), static_cast<mode_t>(c.existing)), 0);
    }
    ScopedUmask mask(c.umask);
    auto dl = DownloadFile::create(chosen);
    ASSERT_TRUE(dl.has_value());
    std::fputs("new", dl->file());
    ASSERT_TRUE(dl->commit());
    EXPECT_EQ(readFile(chosen), "new");
    EXPECT_EQ(permissionsOf(chosen), c.expected);
  }
}

TEST_F(FilesTest, DownloadCannotStartInMissingDirectory) {
  EXPECT_FALSE(DownloadFile::create(path("missing/file.bin")).has_value());
}

TEST_F(FilesTest, DownloadCannotStartOverSomethingThatCouldNotBeWritten) {
  // The final rename would replace a directory or a device as readily as a file.
  ASSERT_EQ(::mkdir(path("a-directory").c_str(), 0755), 0);
  EXPECT_FALSE(DownloadFile::create(path("a-directory")).has_value());
  ASSERT_EQ(::mkfifo(path("a-fifo").c_str(), 0600), 0);
  EXPECT_FALSE(DownloadFile::create(path("a-fifo")).has_value());
  EXPECT_EQ(entriesIn(dir), 2) << "no temporary file was made";

  // A file the user has made read-only stays as it is (root may write it regardless).
  const std::string readOnly = path("read-only.bin");
  std::ofstream(readOnly) << "protected";
  ASSERT_EQ(::chmod(readOnly.c_str(), 0444), 0);
  if (::access(readOnly.c_str(), W_OK) != 0) {
    EXPECT_FALSE(DownloadFile::create(readOnly).has_value());
    EXPECT_EQ(readFile(readOnly), "protected");
  }
}

TEST_F(FilesTest, PrivateFileIsNewOrOursAndNeverFollowsLinks) {
  const std::string target = path("victim");
  std::ofstream(target) << "keep me";
  const std::string link = path("tempCV00.gif");
  ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
  EXPECT_EQ(createPrivateFile(link), nullptr);
  EXPECT_EQ(readFile(target), "keep me");

  // A hard link planted at the name: emptying it would empty the file it shares.
  const std::string hardLink = path("tempCV03.gif");
  ASSERT_EQ(::link(target.c_str(), hardLink.c_str()), 0);
  EXPECT_EQ(createPrivateFile(hardLink), nullptr);
  EXPECT_EQ(readFile(target), "keep me");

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
  EXPECT_EQ(readFile(fresh), "new");
  struct stat st {};
  ASSERT_EQ(::stat(fresh.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

}  // namespace
