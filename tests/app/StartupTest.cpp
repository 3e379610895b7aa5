#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "actions/Retrieval.h"
#include "app/AppState.h"
#include "app/Startup.h"
#include "app/TCMDLGApp.h"
#include "app/TMainWindow.h"
#include "platform/system/Environment.h"
#include "platform/system/ProfileUnprivileged.h"
#include "support/Files.h"
#include "support/Modal.h"
#include "support/PrivateMount.h"
#include "support/ScopedEnv.h"

namespace fs = std::filesystem;

namespace {

ino_t inodeOf(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

const std::string kDefaultFile =
    "[Host Information]\r\n"
    "host=gopher.floodgap.com\r\n"
    "port=70\r\n"
    "[Telnet Application]\r\n"
    "telnet=x-terminal-emulator -e telnet\r\n"
    "tn3270=\r\n"
    "[Image Viewer]\r\n"
    "imageviewer=xdg-open\r\n"
    "delimage=0\r\n"
    "[Startup]\r\n"
    "newgopher=0\r\n"
    "openbookmark=0\r\n";

// The settings as start-up leaves them in the shared state.
struct Settings {
  std::string host, port, telnet, tn3270, viewer;
  unsigned dele, newg, book;
  bool operator==(const Settings&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Settings& s) {
  return os << "{" << s.host << "|" << s.port << "|" << s.telnet << "|" << s.tn3270 << "|"
            << s.viewer << "|" << s.dele << s.newg << s.book << "}";
}

Settings current() {
  const AppState& a = app();
  return {a.GOPHHOST, a.GOPHPORT, a.GOPHTELN, a.GOPHT327, a.GOPHGRPH,
          a.GOPHDELE, a.GOPHNEWG, a.GOPHBOOK};
}

const Settings kDefaults{"gopher.floodgap.com", "70", "x-terminal-emulator -e telnet", "",
                         "xdg-open", 0, 0, 0};

// Start-up in a sandbox: TEMP names a working directory and XDG_CONFIG_HOME a configuration
// directory, both inside a fresh temporary directory.
class StartUpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(root_.isValid());
    cwd_ = fs::current_path();
    fs::create_directory(work());
    temp_.set(work());
    tmpdir_.set(std::nullopt);
    xdg_.set(config());
    resetAppState();
  }
  void TearDown() override {
    fs::current_path(cwd_);
    resetAppState();
  }
  std::string root() const { return root_.path().toStdString(); }
  std::string work() const { return root() + "/work"; }
  std::string config() const { return root() + "/config"; }
  std::string ini() const { return config() + "/skein.ini"; }

  ScopedEnv temp_{"TEMP", std::nullopt};
  ScopedEnv tmpdir_{"TMPDIR", std::nullopt};
  ScopedEnv xdg_{"XDG_CONFIG_HOME", std::nullopt};

 private:
  QTemporaryDir root_;
  fs::path cwd_;
};

}  // namespace

TEST_F(StartUpTest, FirstRunWritesTheEightDefaultsInOrder) {
  StartUp();
  EXPECT_EQ(app().MGOON, 1);
  EXPECT_FALSE(app().settingsUnsaved);
  EXPECT_EQ(app().GOPHWKDR, work());
  EXPECT_EQ(fs::current_path(), fs::canonical(work()));
  EXPECT_EQ(app().CGDESC, ini());
  EXPECT_EQ(readFile(ini()), kDefaultFile);
  EXPECT_EQ(current(), kDefaults);
}

TEST_F(StartUpTest, SecondRunReadsAndChangesNothing) {
  StartUp();
  const ino_t inode = inodeOf(ini());
  resetAppState();
  StartUp();
  EXPECT_EQ(readFile(ini()), kDefaultFile);
  EXPECT_EQ(inodeOf(ini()), inode) << "the file was replaced";
  EXPECT_EQ(current(), kDefaults);
}

TEST_F(StartUpTest, ExistingFileIsReadAsItStandsAndNeverWritten) {
  struct Case {
    const char* name;
    std::string file;
    Settings expected;
  };
  Settings newgopherOnly = kDefaults;
  newgopherOnly.newg = 1;
  Settings integers = kDefaults;
  integers.dele = 2;
  integers.book = 1;
  Settings cut = kDefaults;
  cut.host = std::string(259, 'h');
  cut.port = "123456789";
  cut.tn3270 = "x3270";  // blanks around a value are not part of it
  Settings handEdited = kDefaults;
  handEdited.host = "127.0.0.1";
  handEdited.newg = 1;
  const std::vector<Case> cases = {
      {"only Startup with newgopher", "[Startup]\r\nnewgopher=1\r\n", newgopherOnly},
      {"integers other than 1 and words", "[Image Viewer]\ndelimage=2\n[startup]\nnewgopher=yes\nOPENBOOKMARK=1\n",
       integers},
      {"values cut to their buffers",
       "[Host Information]\nhost=" + std::string(300, 'h') + "\nport=123456789012\n"
       "[Telnet Application]\ntn3270= x3270\n",
       cut},
      {"everything set, names in any case",
       "[HOST INFORMATION]\nHost=localhost\nPort=7070\n[telnet application]\ntelnet=telnet\n"
       "tn3270=x3270\n[image viewer]\nimageviewer=feh\ndelimage=1\n[STARTUP]\nnewgopher=1\n"
       "openbookmark=1\n[bookmark1]\ntype=1\n",
       {"localhost", "7070", "telnet", "x3270", "feh", 1, 1, 1}},
      {"empty file", "", kDefaults},
      {"byte-order mark and blanks around names and values",
       "\xEF\xBB\xBF[Host Information]\r\nhost = 127.0.0.1 \r\n[ Startup ]\r\n newgopher = 1\r\n",
       handEdited},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::create_directories(config());
    writeFile(ini(), c.file);
    const ino_t inode = inodeOf(ini());
    resetAppState();
    StartUp();
    EXPECT_EQ(current(), c.expected);
    EXPECT_EQ(readFile(ini()), c.file);
    EXPECT_EQ(inodeOf(ini()), inode);
  }
}

TEST_F(StartUpTest, WorkingDirectoryThatCannotBeEnteredStopsStartUp) {
  for (const std::string& bad : {root() + "/missing", root() + "/plainfile"}) {
    SCOPED_TRACE(bad);
    writeFile(root() + "/plainfile", "x");
    temp_.set(bad);
    resetAppState();
    const fs::path before = fs::current_path();
    StartUp();
    EXPECT_EQ(app().MGOON, 0);
    EXPECT_EQ(app().GOPHWKDR, bad);
    EXPECT_EQ(fs::current_path(), before);
    EXPECT_TRUE(app().CGDESC.empty());
    EXPECT_TRUE(app().IMAGFLNM.empty());
    EXPECT_EQ(current(), (Settings{"", "", "", "", "", 0, 0, 0}));
    EXPECT_FALSE(fs::exists(config())) << "no settings file may be created";
  }
}

TEST_F(StartUpTest, TmpdirServesWhereTempIsNotSet) {
  temp_.set(std::nullopt);
  tmpdir_.set(work());
  StartUp();
  EXPECT_EQ(app().MGOON, 1);
  EXPECT_EQ(app().GOPHWKDR, work());
  EXPECT_EQ(fs::current_path(), fs::canonical(work()));
}

TEST_F(StartUpTest, MissingConfigurationDirectoryIsCreated) {
  const std::string nested = root() + "/a/b";
  xdg_.set(nested);
  StartUp();
  EXPECT_EQ(app().CGDESC, nested + "/skein.ini");
  EXPECT_EQ(readFile(nested + "/skein.ini"), kDefaultFile);
}

TEST_F(StartUpTest, SettingsFileThatCannotBeUpdatedGivesDefaults) {
  // A directory in the file's place can be neither opened for update nor replaced: the
  // defaults serve in memory, and the failed writes are not reported.
  fs::create_directories(ini());
  StartUp();
  EXPECT_EQ(app().MGOON, 1);
  EXPECT_EQ(current(), kDefaults);
  EXPECT_TRUE(fs::is_directory(ini()));
}

TEST_F(StartUpTest, ReadOnlySettingsFileGivesDefaultsAndStaysAsItIs) {
  // A user who made the file read-only keeps it: the defaults serve this run only.
  const std::string mine =
      "[Host Information]\r\nhost=mine.example\r\n[Startup]\r\nnewgopher=1\r\n";
  fs::create_directories(config());
  writeFile(ini(), mine);
  ASSERT_EQ(chmod(root().c_str(), 0755), 0);
  ASSERT_EQ(chmod(work().c_str(), 0755), 0);
  ASSERT_TRUE(unprivileged::giveToRunner(config()));
  ASSERT_TRUE(unprivileged::giveToRunner(ini()));
  ASSERT_EQ(chmod(ini().c_str(), 0444), 0);

  const bool defaults = unprivileged::run([] {
    StartUp();
    if (app().MGOON != 1 || !(current() == kDefaults)) {
      std::ostringstream got;
      got << current();
      std::fprintf(stderr, "MGOON %d, settings %s\n", app().MGOON, got.str().c_str());
      return false;
    }
    return true;
  });
  EXPECT_TRUE(defaults);
  EXPECT_EQ(readFile(ini()), mine);
}

TEST_F(StartUpTest, ImageBaseNameComesFromTodaysDate) {
  StartUp();
  const DateRecord& d = app().TODAY;
  EXPECT_GE(d.da_mon, 1);
  EXPECT_LE(d.da_mon, 12);
  EXPECT_EQ(app().IMAGFLNM, imageBaseName(d.da_mon, d.da_day));
  EXPECT_EQ(app().IMAGFLNM, std::string("temp") + app().MONDATE + app().DAYDATE);
}

TEST(StartUpPure, ImageBaseNameSpellsMonthAndDayAsOneCharacterEach) {
  struct Case {
    int month, day;
    const char* name;
  };
  const std::vector<Case> cases = {
      {3, 5, "temp35"},   {10, 10, "tempAA"}, {12, 25, "tempCP"},
      {12, 31, "tempCV"}, {1, 1, "temp11"},   {9, 9, "temp99"},
  };
  for (const Case& c : cases) EXPECT_EQ(imageBaseName(c.month, c.day), c.name);
}

TEST(StartUpPure, SettingsFileLivesInTheConfigurationDirectory) {
  EXPECT_EQ(settingsFilePath("/home/u/.config"), "/home/u/.config/skein.ini");
  EXPECT_EQ(settingsFilePath("/home/u/.config/"), "/home/u/.config/skein.ini");
  EXPECT_EQ(settingsFilePath("/"), "/skein.ini");
}

// A relative TEMP names the folder it names when the program starts; every path built from the
// working directory afterwards lies in that folder, however often the program enters it again.
TEST_F(StartUpTest, RelativeWorkingDirectoryStandsForTheFolderEntered) {
  fs::current_path(root());
  temp_.set("work");
  StartUp();
  ASSERT_EQ(app().MGOON, 1);
  EXPECT_EQ(app().GOPHWKDR, fs::canonical(work()).string());
  EXPECT_EQ(fs::current_path(), fs::canonical(work()));
  const std::optional<std::string> picture = imageTempPath(app().GOPHWKDR, "tempCV", 0, "/a.gif");
  ASSERT_TRUE(picture.has_value());
  const std::string download = proposeBinaryPath(app().GOPHWKDR, "/files/data.bin");
  for (const std::string& path : {*picture, download}) {
    writeFile(path, "x");
    EXPECT_EQ(fs::path(path).parent_path(), fs::canonical(work())) << path;
    EXPECT_TRUE(fs::exists(fs::canonical(work()) / fs::path(path).filename())) << path;
  }
  // Entering it again, as Exit and the file dialogs do, stays there.
  ASSERT_TRUE(enterWorkingDirectory(app().GOPHWKDR));
  EXPECT_EQ(fs::current_path(), fs::canonical(work()));
}

// A settings folder that cannot be written on the first start: the program runs on the
// defaults and says once, naming the file, that no change will be kept.
TEST_F(StartUpTest, ReadOnlySettingsFolderOnFirstStartIsToldOnce) {
  std::string why;
  switch (privatemount::runAlone(why)) {
    case privatemount::Run::Unsupported: GTEST_SKIP() << why;
    case privatemount::Run::Reported: return;
    case privatemount::Run::Here: break;
  }
  fs::create_directories(config());
  privatemount::mountTmpfs(config(), "size=64k", true);
  StartUp();
  EXPECT_EQ(app().MGOON, 1);
  EXPECT_EQ(current(), kDefaults);
  EXPECT_FALSE(fs::exists(ini()));
  EXPECT_TRUE(app().settingsUnsaved);

  auto application = std::make_unique<TCMDLGApp>("CMDLGAP", 0, nullptr);
  application->InitInstance();
  ASSERT_NE(app().CALLWINDOW, nullptr);
  modal::Answers answers({modal::press("OK")});
  app().CALLWINDOW->RunStartUpActions();
  ASSERT_EQ(answers.seen().size(), 1u);
  EXPECT_EQ(answers.seen()[0].caption, "Sorry!");
  EXPECT_EQ(answers.seen()[0].text,
            "I cannot save the settings. Changes to them will be lost until this file can be "
            "written:\r\n" + ini());
  EXPECT_FALSE(app().settingsUnsaved) << "said once";
  application.reset();
}
