// The file that takes its name only once whole, under both rule sets the program uses: a
// download's (links replaced, devices refused) and a save's (links followed, devices written
// as they are), on real files in a temporary folder.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/system/ReplacingFile.h"
#include "platform/system/ProfileUnprivileged.h"
#include "support/Files.h"

namespace {

namespace fs = std::filesystem;

constexpr ReplacingFile::Rules Download{.followLinks = false, .writeThroughDevices = false};
constexpr ReplacingFile::Rules Save{.followLinks = true, .writeThroughDevices = true};

class ReplacingFileTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir.isValid()); }
  std::string path(const std::string& name) const { return dir.filePath(QString::fromStdString(name)).toStdString(); }
  // The folder's names, sorted, with every hidden part file as ".part".
  std::vector<std::string> names(const std::string& folder = "") const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(folder.empty() ? dir.path().toStdString() : folder)) {
      std::string name = e.path().filename().string();
      if (name.starts_with(".skein-") && name.ends_with(".part")) name = ".part";
      out.push_back(name);
    }
    std::sort(out.begin(), out.end());
    return out;
  }
  QTemporaryDir dir;
};

TEST_F(ReplacingFileTest, TheNameTakesTheFileOnlyOnceItIsCommitted) {
  const std::string chosen = path("doc.txt");
  writeFile(chosen, "the user's own");
  for (const auto& rules : {Download, Save}) {
    {
      std::optional<ReplacingFile> f = ReplacingFile::create(chosen, "test", rules);
      ASSERT_TRUE(f.has_value());
      EXPECT_FALSE(f->writesThrough());
      EXPECT_EQ(fs::path(f->path()).parent_path(), fs::path(dir.path().toStdString()));
      EXPECT_TRUE(fs::path(f->path()).filename().string().starts_with(".skein-test-"));
      std::fputs("half of it", f->file());
      EXPECT_EQ(names(), (std::vector<std::string>{".part", "doc.txt"}));
      // Gone without a commit: a transfer that broke off.
    }
    EXPECT_EQ(readFile(chosen), "the user's own");
    EXPECT_EQ(names(), std::vector<std::string>{"doc.txt"});
  }
  std::optional<ReplacingFile> f = ReplacingFile::create(chosen, "test", Save);
  ASSERT_TRUE(f.has_value());
  std::fputs("whole", f->file());
  EXPECT_TRUE(f->commit());
  EXPECT_EQ(readFile(chosen), "whole");
  EXPECT_EQ(names(), std::vector<std::string>{"doc.txt"});
}

TEST_F(ReplacingFileTest, AKeptFileTakesMoreTextAndReplacesTheNameLater) {
  const std::string chosen = path("doc.txt");
  writeFile(chosen, "old");
  ::chmod(chosen.c_str(), 0600);
  std::optional<ReplacingFile> f = ReplacingFile::create(chosen, "save", Save);
  ASSERT_TRUE(f.has_value());
  std::fputs("first part, ", f->file());
  std::optional<std::string> part = f->keep();
  ASSERT_TRUE(part.has_value());
  f.reset();  // kept: it stays when its object goes
  ASSERT_TRUE(fs::exists(*part));
  EXPECT_EQ(readFile(chosen), "old");
  {
    std::FILE* more = std::fopen(part->c_str(), "ab");
    ASSERT_NE(more, nullptr);
    std::fputs("the rest", more);
    std::fclose(more);
  }
  EXPECT_TRUE(ReplacingFile::replace(*part, chosen, Save));
  EXPECT_EQ(readFile(chosen), "first part, the rest");
  struct stat st {};
  ASSERT_EQ(::stat(chosen.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u) << "a private file stays private";
  EXPECT_EQ(names(), std::vector<std::string>{"doc.txt"});

  // A rename that fails takes the part with it.
  const std::string another = *ReplacingFile::create(path("b.txt"), "save", Save)->keep();
  EXPECT_FALSE(ReplacingFile::replace(another, path("no/such/folder/b.txt"), Save));
  EXPECT_FALSE(fs::exists(another));
}

// What each rule set does with a name that is not a plain file of the user's.
TEST_F(ReplacingFileTest, LinksDevicesAndFoldersAsEachRuleSetTakesThem) {
  ASSERT_EQ(::mkdir(path("elsewhere").c_str(), 0755), 0);
  const std::string target = path("elsewhere/target.txt");
  enum Outcome {
    Refused,
    ReplacesTheLink,     // the link becomes a file of its own; its target stays as it was
    ReplacesTheTarget,   // the target gets the new bytes, beside it; the link stays a link
    WritesThrough,       // the bytes go where the name leads, as they come
  };
  struct Case {
    const char* name;
    ReplacingFile::Rules rules;
    const char* kind;  // "link", "dangling link", "folder", "fifo", "device"
    Outcome outcome;
  };
  const Case cases[] = {
      {"a download replaces a link planted at the name", Download, "link", ReplacesTheLink},
      {"a save writes the file the link names", Save, "link", ReplacesTheTarget},
      {"a download over a link to nowhere makes a file there", Download, "dangling link", ReplacesTheLink},
      {"a save through a link to nowhere is refused", Save, "dangling link", Refused},
      {"a download refuses a pipe", Download, "fifo", Refused},
      {"a save writes into a pipe", Save, "fifo", WritesThrough},
      {"a download refuses a device", Download, "device", Refused},
      {"a save writes to a device", Save, "device", WritesThrough},
      {"a folder is refused by a download", Download, "folder", Refused},
      {"and by a save", Save, "folder", Refused},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string kind = c.kind;
    std::string name = path("name" + std::to_string(n++));
    int reader = -1;
    writeFile(target, "target's own");
    if (kind == "link") {
      ASSERT_EQ(::symlink(target.c_str(), name.c_str()), 0);
    } else if (kind == "dangling link") {
      ASSERT_EQ(::symlink(path("elsewhere/none").c_str(), name.c_str()), 0);
    } else if (kind == "folder") {
      ASSERT_EQ(::mkdir(name.c_str(), 0755), 0);
    } else if (kind == "fifo") {
      ASSERT_EQ(::mkfifo(name.c_str(), 0600), 0);
      reader = ::open(name.c_str(), O_RDONLY | O_NONBLOCK);  // so that a writer's open returns
      ASSERT_GE(reader, 0);
    } else if (kind == "device") {
      if (!fs::exists("/dev/null")) continue;
      name = "/dev/null";
    }
    const std::vector<std::string> before = names();
    std::optional<ReplacingFile> f = ReplacingFile::create(name, "test", c.rules);
    if (c.outcome == Refused) {
      EXPECT_FALSE(f.has_value());
      EXPECT_EQ(names(), before) << "nothing was made";
      EXPECT_EQ(names(path("elsewhere")), std::vector<std::string>{"target.txt"});
    } else {
      ASSERT_TRUE(f.has_value());
      EXPECT_EQ(f->writesThrough(), c.outcome == WritesThrough);
      std::fputs("new", f->file());
      std::fflush(f->file());
      if (reader >= 0) {
        char got[8] = {};
        EXPECT_EQ(::read(reader, got, sizeof got), 3);
        EXPECT_EQ(std::string(got), "new");
      }
      EXPECT_TRUE(f->commit());
      if (c.outcome == ReplacesTheLink) {
        EXPECT_FALSE(fs::is_symlink(name));
        EXPECT_EQ(readFile(name), "new");
        EXPECT_EQ(readFile(target), "target's own");
      } else if (c.outcome == ReplacesTheTarget) {
        EXPECT_TRUE(fs::is_symlink(name));
        EXPECT_EQ(readFile(target), "new");
        EXPECT_EQ(names(path("elsewhere")), std::vector<std::string>{"target.txt"});
      } else if (kind == "fifo") {
        EXPECT_FALSE(fs::is_regular_file(name)) << "the pipe is still a pipe";
      }
      const std::vector<std::string> after = names();
      EXPECT_EQ(std::count(after.begin(), after.end(), ".part"), 0) << "no part file left";
    }
    if (reader >= 0) ::close(reader);
  }
}

TEST_F(ReplacingFileTest, NothingIsMadeWhereNoFileCanBeOrTheUserMayNotWrite) {
  const std::string readOnly = path("read-only.txt");
  writeFile(readOnly, "protected");
  ASSERT_EQ(::chmod(readOnly.c_str(), 0444), 0);
  // As an ordinary user, where the permission bits bind: the folder may be written, the file
  // may not, and a rename over it would replace it all the same.
  ASSERT_TRUE(unprivileged::giveToRunner(dir.path().toStdString()));
  ASSERT_TRUE(unprivileged::giveToRunner(readOnly));
  for (const auto& rules : {Download, Save}) {
    EXPECT_FALSE(ReplacingFile::create(path("missing/doc.txt"), "test", rules).has_value());
    EXPECT_TRUE(unprivileged::run([&] {
      const bool refused = !ReplacingFile::create(readOnly, "test", rules).has_value();
      if (!refused) std::fprintf(stderr, "a file the user may not write was taken\n");
      return refused;
    }));
    EXPECT_EQ(readFile(readOnly), "protected");
    EXPECT_EQ(names(), std::vector<std::string>{"read-only.txt"}) << "nothing was made";
  }
}

}  // namespace
