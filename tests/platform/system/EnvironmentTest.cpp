/*
 * Checks how the program takes its directories from environment variables, strips a drive prefix
 * from a command, and reads the current date. The directory tests share a fixture that owns a
 * temporary directory and puts the process's current directory back afterwards, since that, like
 * the environment, belongs to the whole process. Variables are changed through scoped objects, so
 * each setting has to stay in scope until the call that reads it has been made. The drive and date
 * tests need neither and stand outside the fixture.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "app/AppState.h"
#include "platform/system/Environment.h"
#include "support/ScopedEnv.h"

namespace fs = std::filesystem;

namespace {

class Environment : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    cwd_ = fs::current_path();
  }
  // Runs before the members are destroyed, so the process has left the temporary directory by the
  // time that directory is removed.
  void TearDown() override { fs::current_path(cwd_); }
  std::string dir() const { return dir_.path().toStdString(); }

 private:
  QTemporaryDir dir_;
  fs::path cwd_;
};

}  // namespace

TEST_F(Environment, WorkingDirectoryComesFromTempThenTmpdirThenSlashTmp) {
  struct Case {
    const char* name;
    // No value means the variable is not set at all, while "" means it is set but empty; both must
    // lead to the next choice.
    std::optional<std::string> temp, tmpdir;
    std::string chosen;
  };
  const std::vector<Case> cases = {
      {"TEMP first", "/a", "/b", "/a"},
      {"TMPDIR without TEMP", std::nullopt, "/b", "/b"},
      {"neither", std::nullopt, std::nullopt, "/tmp"},
      {"empty TEMP counts as unset", "", "/b", "/b"},
      {"both empty", "", "", "/tmp"},
      {"kept unchanged, blanks and colons too", "/x y/c:d/", std::nullopt, "/x y/c:d/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedEnv temp("TEMP", c.temp);
    ScopedEnv tmpdir("TMPDIR", c.tmpdir);
    EXPECT_EQ(workingDirectoryFromEnvironment(), c.chosen);
  }
}

TEST_F(Environment, EnteringTheWorkingDirectoryChangesTheCurrentDirectory) {
  const std::string inner = dir() + "/with:colon";
  fs::create_directory(inner);
  std::ofstream(dir() + "/file").put('x');
  ASSERT_TRUE(enterWorkingDirectory(inner));
  // Compared in canonical form, because the current directory is reported with symbolic links
  // resolved and the temporary path may contain some.
  EXPECT_EQ(fs::current_path(), fs::canonical(inner));

  // A missing directory, a plain file and an empty name. The process is still in the directory
  // entered above, so a partial change would show.
  for (const std::string& bad : {dir() + "/missing", dir() + "/file", std::string()}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(enterWorkingDirectory(bad));
    EXPECT_EQ(fs::current_path(), fs::canonical(inner)) << "a failure leaves the directory";
  }
}

TEST_F(Environment, ConfigurationDirectoryIsXdgConfigHomeOrDotConfig) {
  const std::string home = dir() + "/home";
  fs::create_directory(home);
  // The fallback creates .config under HOME, so HOME points into the temporary directory and the
  // user's own stays untouched.
  ScopedEnv homeVar("HOME", home);
  {
    ScopedEnv xdg("XDG_CONFIG_HOME", dir());
    EXPECT_EQ(GetWindowsDirectory(), dir());
  }
  {
    // Missing directories are made, private to the user.
    const std::string nested = dir() + "/x/y/config";
    ScopedEnv xdg("XDG_CONFIG_HOME", nested);
    EXPECT_EQ(GetWindowsDirectory(), nested);
    ASSERT_TRUE(fs::is_directory(nested));
    struct stat st {};
    ASSERT_EQ(stat(nested.c_str(), &st), 0);
    // The mask drops the file type bits and leaves the permissions: 0700 is full access for the
    // owner and none for others.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
  }
  // Unset, empty and relative values all fall back to HOME. The first round creates .config, and
  // the later ones find it already there.
  for (const std::optional<std::string>& xdg :
       {std::optional<std::string>(), std::optional<std::string>(""),
        std::optional<std::string>("relative/config")}) {
    SCOPED_TRACE(xdg.value_or("(unset)"));
    ScopedEnv var("XDG_CONFIG_HOME", xdg);
    EXPECT_EQ(GetWindowsDirectory(), home + "/.config");
    EXPECT_TRUE(fs::is_directory(home + "/.config"));
  }
}

TEST(EnvironmentDrives, OnlyALetterAndColonAtTheStartIsADrive) {
  struct Case {
    std::string program, stripped;
  };
  const std::vector<Case> cases = {
      {"C:\\pctcp\\tn.exe", "\\pctcp\\tn.exe"},
      {"d:viewer", "viewer"},
      {"x-terminal-emulator -e telnet", "x-terminal-emulator -e telnet"},
      {"ssh -o ProxyCommand=x:y", "ssh -o ProxyCommand=x:y"},
      {"1:prog", "1:prog"},
      {"ab:prog", "ab:prog"},
      {":prog", ":prog"},
      {"C:", ""},
      {"C", "C"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(stripDrivePrefix(c.program), c.stripped) << c.program;
  setdisk(3);
  EXPECT_EQ(getdisk(), 0) << "selecting a drive changes nothing";
}

TEST(EnvironmentDate, GetdateGivesTodaysLocalDate) {
  auto today = [] {
    const std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    return t;
  };
  // The date is taken before and after the call, and matching either one is enough, so a run that
  // crosses midnight does not fail.
  const std::tm before = today();
  DateRecord d;
  getdate(d);
  const std::tm after = today();
  const bool matchesBefore = d.da_year == before.tm_year + 1900 &&
                             d.da_mon == before.tm_mon + 1 && d.da_day == before.tm_mday;
  const bool matchesAfter = d.da_year == after.tm_year + 1900 && d.da_mon == after.tm_mon + 1 &&
                            d.da_day == after.tm_mday;
  EXPECT_TRUE(matchesBefore || matchesAfter)
      << d.da_year << "-" << int(d.da_mon) << "-" << int(d.da_day);
}
