#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <algorithm>
#include <climits>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/system/Profile.h"
#include "platform/system/ProfileUnprivileged.h"
#include "support/Files.h"
#include "support/FullDisk.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> namesIn(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class ProfileFile : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
  std::string dir() const { return dir_.path().toStdString(); }
  std::string path(const std::string& name = "skein.ini") const { return dir() + "/" + name; }
  std::string read(const std::string& section, const std::string& key, const std::string& def,
                   int size = 300) const {
    std::string out = "garbage";
    const int n = GetPrivateProfileString(section, key, def, out, size, path());
    EXPECT_EQ(n, static_cast<int>(out.size()));
    return out;
  }

 private:
  QTemporaryDir dir_;
};

// A settings file as people edit them by hand: LF line ends, odd case, blanks, comments,
// keys we do not know, a bookmark section, and no line end at the very end.
const std::string kHandEdited =
    "; my settings\n"
    "[host information]\n"
    "Host=gopher.example\n"
    "  port =7070\n"
    "colour=blue\n"
    "\n"
    "[bookmark1]\r\n"
    "type=1\r\n"
    "name=Floodgap = home\r\n"
    "[Startup]\n"
    "newgopher=1";

}  // namespace

TEST(Profile, FindsValuesWithoutRegardToCase) {
  struct Case {
    const char* name;
    std::string section, key;
    std::optional<std::string> value;
  };
  const std::vector<Case> cases = {
      {"section and key in other case", "Host Information", "host", "gopher.example"},
      {"blanks around the key name", "HOST INFORMATION", "PORT", "7070"},
      {"value is the rest after the first '='", "bookmark1", "name", "Floodgap = home"},
      {"CR LF lines read like LF lines", "BOOKMARK1", "type", "1"},
      {"last line without line end", "startup", "NewGopher", "1"},
      {"unknown key of ours is still a key", "host information", "colour", "blue"},
      {"key in another section", "Startup", "host", std::nullopt},
      {"missing section", "Telnet Application", "telnet", std::nullopt},
      {"comment is not a key", "host information", "; my settings", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(profile::findValue(kHandEdited, c.section, c.key), c.value);
  }
  // Keys before the first section belong to none; the first of two equal keys counts,
  // also across two sections of one name.
  EXPECT_EQ(profile::findValue("a=1\n[s]\nb=2\n", "s", "a"), std::nullopt);
  EXPECT_EQ(profile::findValue("[s]\nk=first\n[t]\nk=x\n[S]\nk=second\nj=3\n", "s", "k"), "first");
  EXPECT_EQ(profile::findValue("[s]\nk=first\n[S]\nj=3\n", "s", "j"), "3");
  // Blanks around a value are not part of it, nor is a byte-order mark part of the first
  // section name.
  EXPECT_EQ(profile::findValue("[ s ] ; note\nk= v \r\n", "s", "k"), "v");
  EXPECT_EQ(profile::findValue("[s]\nhost = 127.0.0.1 \t\n", "s", "host"), "127.0.0.1");
  // A NUL byte ends the value; the blanks before it then end nothing, so that the value
  // written back reads the same again.
  EXPECT_EQ(profile::findValue(std::string("[s]\nname=Ma\t \0junk\n", 19), "s", "name"), "Ma");
  EXPECT_EQ(profile::findValue("\xEF\xBB\xBF[Host Information]\r\nhost=h\r\n", "Host Information",
                               "host"),
            "h");
}

TEST(Profile, WritesChangeOnlyTheirOwnLine) {
  struct Case {
    const char* name;
    std::string before;
    const char* section;
    const char* key;
    const char* value;
    std::string after;
  };
  const std::vector<Case> cases = {
      {"new file", "", "Host Information", "host", "h", "[Host Information]\r\nhost=h\r\n"},
      {"new section after a final line end", "[a]\nx=1\n", "b", "k", "v",
       "[a]\nx=1\n[b]\nk=v\n"},
      {"new section after a last line without line end", "[a]\nx=1", "b", "k", "v",
       "[a]\nx=1\n[b]\nk=v\n"},
      {"value replaced, key keeps its spelling", "[a]\n  HOST = old\nz=9\n", "A", "host", "new",
       "[a]\n  HOST =new\nz=9\n"},
      {"new key behind the last line of its section", "[a]\nx=1\n\n[b]\ny=2\n", "a", "k", "v",
       "[a]\nx=1\nk=v\n\n[b]\ny=2\n"},
      {"new key in an empty last section", "[a]", "a", "k", "v", "[a]\r\nk=v\r\n"},
      {"empty value", "[a]\nk=v\n", "a", "k", "", "[a]\nk=\n"},
      {"CR LF file keeps CR LF", "[a]\r\nx=1\r\n", "b", "k", "v", "[a]\r\nx=1\r\n[b]\r\nk=v\r\n"},
      {"replaced line keeps its own line end", "[a]\r\nx=1\r\nk=v\n", "a", "k", "w",
       "[a]\r\nx=1\r\nk=w\n"},
      {"replaced last line without a line end gets the file's", "[a]\r\nk=v", "a", "k", "w",
       "[a]\r\nk=w\r\n"},
      {"blanks around names: the same section and key", "[ Startup ]\n newgopher = 0 \n",
       "Startup", "newgopher", "1", "[ Startup ]\n newgopher =1\n"},
      {"byte-order mark: first section found, mark kept",
       "\xEF\xBB\xBF[Host Information]\r\nhost=old\r\n", "Host Information", "host", "new",
       "\xEF\xBB\xBF[Host Information]\r\nhost=new\r\n"},
      {"byte-order mark before a key of no section", "\xEF\xBB\xBFk=1\n[a]\n", "a", "k", "2",
       "\xEF\xBB\xBFk=1\n[a]\nk=2\n"},
      {"key removed", "[a]\nk=1\nj=2\n[b]\nk=3\n", "a", "K", nullptr, "[a]\nj=2\n[b]\nk=3\n"},
      {"missing key removed: no change", "[a]\nj=2", "a", "k", nullptr, "[a]\nj=2"},
      {"section removed with its comments", "[a]\nx=1\n[b]\n; c\ny=2\n\n[c]\nz=3", "B", nullptr,
       nullptr, "[a]\nx=1\n[c]\nz=3"},
      {"every section of that name removed", "[b]\nx=1\n[a]\n[b]\ny=2\n", "b", nullptr, nullptr,
       "[a]\n"},
      {"missing section removed: no change", "[a]\nx=1\n", "b", nullptr, nullptr, "[a]\nx=1\n"},
      {"last line ending in a CR gets only its LF", "[Startup\r", "Startup", "newgopher", "1",
       "[Startup\r\nnewgopher=1\r\n"},
      {"key line ending in a CR keeps its value", "[a]\nx=1\r", "b", "k", "v",
       "[a]\nx=1\r\n[b]\nk=v\n"},
      {"section name with blanks around it", "[ a ]\nx=1\n", " A\t", "x", "2", "[ a ]\nx=2\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(profile::applyWrite(c.before, c.section, c.key, c.value), c.after);
  }
}

// A write that reports success must be readable, whatever shape the file had.
TEST_F(ProfileFile, WrittenKeysReadBack) {
  struct Case {
    const char* name;
    std::string before;
    std::string section;
    std::string other;  // a key of the body, still "1" afterwards
  };
  const std::vector<Case> cases = {
      {"unclosed section line, no line end", "[Startup\r", "Startup", ""},
      {"closed section line ending in a CR", "[Startup]\r", "startup", ""},
      {"key line ending in a CR", "[Startup]\r\nopenbookmark=1\r", "Startup", "openbookmark"},
      {"key line ending in a CR, new section", "[Image Viewer]\nopenbookmark=1\r", "Startup", ""},
      {"blanks around the written name", "", " Startup\t", ""},
      {"blanks around the name in the file", "[ Startup ]\nopenbookmark=1\n", "Startup",
       "openbookmark"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeFile(path(), c.before);
    ASSERT_EQ(WritePrivateProfileString(c.section.c_str(), "newgopher", "1", path()), 1);
    EXPECT_EQ(read(c.section, "newgopher", "missing"), "1");
    if (!c.other.empty()) {
      EXPECT_EQ(read(c.section, c.other, "missing"), "1");
    }
    EXPECT_EQ(read("Image Viewer", "openbookmark", "missing"),
              c.before.rfind("[Image", 0) == 0 ? "1" : "missing");
  }
}

TEST(Profile, RefusesNamesAndValuesThatWouldBreakTheFile) {
  struct Case {
    const char* name;
    const char* section;
    const char* key;
    const char* value;
  };
  const std::vector<Case> cases = {
      {"no section", nullptr, "k", "v"},
      {"line end in the value", "a", "k", "x\r\n[evil]"},
      {"LF in the value", "a", "k", "x\ny=1"},
      {"'=' in the key", "a", "k=j", "v"},
      {"empty key", "a", "", "v"},
      {"key that reads as a section", "a", "[b", "v"},
      {"key that reads as a comment", "a", ";k", "v"},
      {"']' in the section", "a]x", "k", "v"},
      {"line end in the section", "a\r\n", "k", "v"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(profile::applyWrite("[a]\nk=1\n", c.section, c.key, c.value), std::nullopt);
  }
}

// Which lines give a key its value, which open a section, and which are neither: what the
// bookmark store keeps as a section's notes rests on the same answer.
TEST(Profile, TellsSectionKeyAndOtherLinesApart) {
  using profile::LineKind;
  struct Case {
    const char* name;
    std::string raw;
    bool fileStart;
    LineKind kind;
    std::string body, lineName, value;
  };
  const std::vector<Case> cases = {
      {"key", "host = gopher.example \r\n", false, LineKind::Key, "host = gopher.example ", "host", "gopher.example"},
      {"empty value", "k=\n", false, LineKind::Key, "k=", "k", ""},
      {"second '=' is the value's", "k=a=b", false, LineKind::Key, "k=a=b", "k", "a=b"},
      {"section with blanks", "  [ Gopher ]\r\n", false, LineKind::Section, "  [ Gopher ]", "Gopher", ""},
      {"section with a '='", "[a=b]", false, LineKind::Section, "[a=b]", "a=b", ""},
      {"comment with a '='", " ;k=v\n", false, LineKind::Other, " ;k=v", "", ""},
      {"text without '='", "just words\n", false, LineKind::Other, "just words", "", ""},
      {"blank", " \t\r\n", false, LineKind::Other, " \t", "", ""},
      {"mark at the file's start", "\xEF\xBB\xBF[Gopher]\n", true, LineKind::Section, "[Gopher]", "Gopher", ""},
      {"mark further on", "\xEF\xBB\xBFk=v\n", false, LineKind::Key, "\xEF\xBB\xBFk=v", "\xEF\xBB\xBFk", "v"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const profile::Line line = profile::classifyLine(c.raw, c.fileStart);
    EXPECT_EQ(line.kind, c.kind);
    EXPECT_EQ(line.raw, c.raw);
    EXPECT_EQ(line.body, c.body);
    EXPECT_EQ(line.name, c.lineName);
    EXPECT_EQ(line.value, c.value);
  }

  // Split, the lines keep every byte, each line end with its line.
  const std::string text = "\xEF\xBB\xBF[a]\r\nk=v\n\nlast";
  const std::vector<profile::Line> lines = profile::splitLines(text);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].name, "a") << "the mark before the first line is no part of it";
  std::string joined;
  for (const profile::Line& line : lines) joined += line.raw;
  EXPECT_EQ(joined, text);
  EXPECT_EQ(lines[3].body, "last");
  EXPECT_EQ(profile::splitLines(text, false)[0].kind, LineKind::Other)
      << "a mark inside the file is part of the line";
}

TEST(Profile, LeadingDigitsMakeTheNumber) {
  struct Case {
    std::string value;
    int number;
  };
  const std::vector<Case> cases = {
      {"1", 1},   {"2", 2},   {"0", 0},    {"12abc", 12},   {"abc", 0},
      {"", 0},    {" 1", 0},  {"-1", 0},   {"+1", 0},       {"007", 7},
      {"99999999999999999999", INT_MAX},
  };
  for (const Case& c : cases) EXPECT_EQ(profile::leadingNumber(c.value), c.number) << c.value;
}

TEST_F(ProfileFile, ReadsDefaultsForMissingFileSectionAndKey) {
  EXPECT_EQ(read("Host Information", "host", "dflt"), "dflt") << "no file";
  writeFile(path(), kHandEdited);
  EXPECT_EQ(read("Image Viewer", "imageviewer", "xdg-open"), "xdg-open") << "no section";
  EXPECT_EQ(read("Host Information", "telnet", ""), "") << "no key";
  EXPECT_EQ(read("HOST information", "host", "dflt"), "gopher.example");
  EXPECT_EQ(GetPrivateProfileInt("startup", "NEWGOPHER", 5, path()), 1);
  EXPECT_EQ(GetPrivateProfileInt("startup", "openbookmark", 5, path()), 5) << "missing key";
  EXPECT_EQ(GetPrivateProfileInt("host information", "colour", 5, path()), 0) << "no digits";
  EXPECT_EQ(GetPrivateProfileInt("x", "y", 3, path() + ".none"), 3) << "no file";
}

TEST_F(ProfileFile, CutsValuesAndDefaultsToBufferSizeMinusOne) {
  writeFile(path(), "[Host Information]\r\nport=123456789012\r\nhost=" + std::string(400, 'h') + "\r\n");
  EXPECT_EQ(read("Host Information", "port", "70", 10), "123456789");
  EXPECT_EQ(read("Host Information", "host", "", 260), std::string(259, 'h'));
  EXPECT_EQ(read("Host Information", "missing", "abcdef", 4), "abc");
  EXPECT_EQ(read("Host Information", "port", "70", 1), "");
  EXPECT_EQ(read("Host Information", "port", "70", 0), "");
}

TEST_F(ProfileFile, WriteKeepsEveryOtherByteAndTheFilesLineEnds) {
  writeFile(path(), kHandEdited);
  ASSERT_EQ(WritePrivateProfileString("Host Information", "host", "other.example", path()), 1);
  std::string expected = kHandEdited;
  const std::string oldLine = "Host=gopher.example\n";
  expected.replace(expected.find(oldLine), oldLine.size(), "Host=other.example\n");
  EXPECT_EQ(readFile(path()), expected);

  ASSERT_EQ(WritePrivateProfileString("Startup", "openbookmark", "1", path()), 1);
  expected += "\nopenbookmark=1\n";
  EXPECT_EQ(readFile(path()), expected);
  EXPECT_EQ(read("startup", "openbookmark", "0"), "1");
  EXPECT_EQ(read("startup", "newgopher", "0"), "1");
}

TEST_F(ProfileFile, RemovesSectionsAndKeys) {
  writeFile(path(), kHandEdited);
  ASSERT_EQ(WritePrivateProfileString("BOOKMARK1", nullptr, nullptr, path()), 1);
  EXPECT_EQ(read("bookmark1", "type", "none"), "none");
  EXPECT_EQ(readFile(path()).find("Floodgap"), std::string::npos);
  EXPECT_EQ(read("Startup", "newgopher", "0"), "1") << "the next section stays";

  ASSERT_EQ(WritePrivateProfileString("host information", "colour", nullptr, path()), 1);
  EXPECT_EQ(read("host information", "colour", "none"), "none");
  EXPECT_EQ(read("host information", "port", ""), "7070");

  // Removing what is not there succeeds, and does not create a file.
  ASSERT_EQ(WritePrivateProfileString("bookmark7", nullptr, nullptr, path()), 1);
  ASSERT_EQ(WritePrivateProfileString("x", nullptr, nullptr, path("absent.ini")), 1);
  ASSERT_EQ(WritePrivateProfileString("x", "k", nullptr, path("absent.ini")), 1);
  EXPECT_FALSE(fs::exists(path("absent.ini")));
}

TEST_F(ProfileFile, ListsTheKeysOfASectionInOrder) {
  writeFile(path(), kHandEdited + "\n[bookmark1]\nhost=h\n");
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"type", "1"}, {"name", "Floodgap = home"}, {"host", "h"}};
  EXPECT_EQ(GetPrivateProfileSection("Bookmark1", path()), expected);
  EXPECT_TRUE(GetPrivateProfileSection("bookmark2", path()).empty());
  EXPECT_TRUE(GetPrivateProfileSection("bookmark1", path("absent.ini")).empty());
}

TEST_F(ProfileFile, FailedWriteLeavesTheOldFileIntact) {
  const std::string old = "[Host Information]\r\nhost=old.example\r\n";
  writeFile(path(), old);

  // A disk that fills up while the new content is written: the file size limit makes the
  // write fail even for root, who passes every permission check.
  struct rlimit saved {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  small.rlim_cur = 64;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const std::string big(1000, 'x');
  const int result = WritePrivateProfileString("Host Information", "host", big.c_str(), path());
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previousHandler);

  EXPECT_EQ(result, 0);
  EXPECT_EQ(readFile(path()), old);
  EXPECT_EQ(namesIn(dir()), std::vector<std::string>{"skein.ini"}) << "temporary file left";

  // A write is refused before anything is written: no temporary file either.
  EXPECT_EQ(WritePrivateProfileString("Host Information", "host", "a\r\nb", path()), 0);
  EXPECT_EQ(readFile(path()), old);
  EXPECT_EQ(namesIn(dir()), std::vector<std::string>{"skein.ini"});
}

TEST_F(ProfileFile, UnwritableOrUnreadableTargetsFailWithoutDamage) {
  // A directory where the file should be cannot be read, so it is never replaced.
  fs::create_directory(path("dir.ini"));
  EXPECT_EQ(WritePrivateProfileString("a", "k", "v", path("dir.ini")), 0);
  EXPECT_TRUE(fs::is_directory(path("dir.ini")));
  std::string out;
  EXPECT_EQ(GetPrivateProfileString("a", "k", "d", out, 10, path("dir.ini")), 1);
  EXPECT_EQ(out, "d");

  // A missing directory.
  EXPECT_EQ(WritePrivateProfileString("a", "k", "v", path("none/skein.ini")), 0);
  EXPECT_FALSE(fs::exists(path("none")));

  // A FIFO at the settings path: reading must not wait for a writer that never comes. Should
  // it ever wait, the alarm ends the test program instead of letting it hang.
  ASSERT_EQ(mkfifo(path("fifo.ini").c_str(), 0600), 0);
  alarm(30);
  EXPECT_EQ(GetPrivateProfileInt("a", "k", 4, path("fifo.ini")), 4);
  EXPECT_EQ(WritePrivateProfileString("a", "k", "v", path("fifo.ini")), 0);
  alarm(0);

  // A file larger than any settings file we write is not read, so not rewritten either.
  const std::string huge(profile::MaxFileSize + 1, ';');
  writeFile(path("huge.ini"), huge);
  EXPECT_EQ(WritePrivateProfileString("a", "k", "v", path("huge.ini")), 0);
  EXPECT_EQ(fs::file_size(path("huge.ini")), huge.size());
}

TEST_F(ProfileFile, ReplaceKeepsModeAndWritesThroughSymlinks) {
  writeFile(path(), "[a]\nk=1\n");
  ASSERT_EQ(chmod(path().c_str(), 0640), 0);
  ASSERT_EQ(WritePrivateProfileString("a", "k", "2", path()), 1);
  struct stat st {};
  ASSERT_EQ(stat(path().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);

  // A settings file kept elsewhere (a dotfiles folder) and linked into place stays linked.
  fs::create_directory(path("dotfiles"));
  writeFile(path("dotfiles/real.ini"), "[a]\nk=1\n");
  fs::create_symlink(path("dotfiles/real.ini"), path("link.ini"));
  ASSERT_EQ(WritePrivateProfileString("a", "k", "3", path("link.ini")), 1);
  EXPECT_TRUE(fs::is_symlink(path("link.ini")));
  EXPECT_EQ(readFile(path("dotfiles/real.ini")), "[a]\nk=3\n");
}

TEST_F(ProfileFile, NewFileIsPrivateToTheUser) {
  ASSERT_EQ(WritePrivateProfileString("bookmark1", "host", "h", path()), 1);
  EXPECT_EQ(readFile(path()), "[bookmark1]\r\nhost=h\r\n");
  struct stat st {};
  ASSERT_EQ(stat(path().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 077, 0u);
}

TEST_F(ProfileFile, ReadOnlyFileIsNeverReplaced) {
  // The folder lets its user replace files, but the file itself is read-only: a write must
  // fail as it would on the file itself, not slip past the permission by renaming.
  const std::string folder = path("folder");
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  const std::string file = folder + "/skein.ini";
  const std::string old = "[Host Information]\r\nhost=mine.example\r\n";
  writeFile(file, old);
  ASSERT_EQ(chmod(dir().c_str(), 0755), 0);
  ASSERT_TRUE(unprivileged::giveToRunner(folder));
  ASSERT_TRUE(unprivileged::giveToRunner(file));
  ASSERT_EQ(chmod(file.c_str(), 0444), 0);

  const bool refused = unprivileged::run([&] {
    const int result = WritePrivateProfileString("Host Information", "host", "other", file);
    if (result != 0) std::fprintf(stderr, "write to a read-only file returned %d\n", result);
    return result == 0;
  });
  EXPECT_TRUE(refused);
  EXPECT_EQ(readFile(file), old);
  EXPECT_EQ(namesIn(folder), std::vector<std::string>{"skein.ini"}) << "temporary file left";
  struct stat st {};
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0444u);
}

namespace {

// Many writes made in one batch reach the file in one replacement, with the same result as
// the same writes made one by one, and reads in the batch see the writes before them.
TEST_F(ProfileFile, BatchGivesTheSameFileAsSingleWritesInOneReplacement) {
  const std::string start = "; mine\r\n[bookmark1]\r\ntype=1\r\nname=Old\r\n[other]\r\nx=1\r\n";
  const std::string single = path("single.ini");
  const std::string batched = path("batched.ini");
  writeFile(single, start);
  writeFile(batched, start);

  struct Op {
    const char* section;
    const char* key;
    const char* value;
  };
  const Op ops[] = {{"bookmark1", "name", "New"},   {"bookmark2", "type", "0"},
                    {"bookmark2", "name", "Two"},   {"bookmark1", "path", nullptr},
                    {"other", nullptr, nullptr},    {"bookmark3", "host", "h"}};
  for (const Op& op : ops) ASSERT_EQ(WritePrivateProfileString(op.section, op.key, op.value, single), 1);

  struct stat before {};
  ASSERT_EQ(stat(batched.c_str(), &before), 0);
  ProfileBatch batch(batched);
  ASSERT_TRUE(batch.ok());
  for (const Op& op : ops) ASSERT_EQ(batch.Write(op.section, op.key, op.value), 1);
  EXPECT_EQ((batch.GetSection("bookmark2")),
            (std::vector<std::pair<std::string, std::string>>{{"type", "0"}, {"name", "Two"}}));
  EXPECT_EQ(readFile(batched), start) << "nothing reaches the file before the commit";
  ASSERT_EQ(batch.Commit(), 1);
  EXPECT_EQ(readFile(batched), readFile(single));
  struct stat after {};
  ASSERT_EQ(stat(batched.c_str(), &after), 0);
  EXPECT_NE(after.st_ino, before.st_ino) << "replaced as a whole, not written in place";
}

TEST_F(ProfileFile, BatchOnAFileItCannotReadNeverReplacesIt) {
  // A folder where the file should be cannot be read as a settings file.
  const std::string notAFile = path("dir.ini");
  ASSERT_EQ(mkdir(notAFile.c_str(), 0700), 0);
  ProfileBatch batch(notAFile);
  EXPECT_FALSE(batch.ok());
  EXPECT_EQ(batch.Write("s", "k", "v"), 0);
  EXPECT_EQ(batch.Commit(), 0);
  struct stat st {};
  ASSERT_EQ(stat(notAFile.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
}

}  // namespace

TEST_F(ProfileFile, FolderThatCannotBeWrittenHasTheFileRewrittenInPlace) {
  // A managed home: the folder is not the user's to write, the settings file is.
  const std::string folder = path("managed");
  ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
  const std::string file = folder + "/skein.ini";
  writeFile(file, "[Host Information]\nhost=old.example\n");
  ASSERT_EQ(chmod(dir().c_str(), 0755), 0);
  ASSERT_TRUE(unprivileged::giveToRunner(file));
  ASSERT_EQ(chmod(file.c_str(), 0644), 0);
  struct stat before {};
  ASSERT_EQ(stat(file.c_str(), &before), 0);

  const bool written = unprivileged::run([&] {
    const bool one = WritePrivateProfileString("Host Information", "host", "new", file) == 1;
    ProfileBatch batch(file);
    batch.Write("Startup", "newgopher", "1");
    const bool two = batch.Commit() == 1;
    if (!one || !two) std::fprintf(stderr, "in-place writes: %d %d\n", one, two);
    return one && two;
  });
  EXPECT_TRUE(written);
  EXPECT_EQ(readFile(file), "[Host Information]\nhost=new\n[Startup]\nnewgopher=1\n");
  struct stat after {};
  ASSERT_EQ(stat(file.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino) << "the same file, not a replacement";
  EXPECT_EQ(namesIn(folder), std::vector<std::string>{"skein.ini"});

  // A disk too full for the new content fails the write before any old byte is overwritten.
  const std::string old = readFile(file);
  const std::string longer(4096, 'x');
  const bool refused = unprivileged::run([&] {
    FullDiskAfter full(old.size() + 10);
    return full.ok() && WritePrivateProfileString("Host Information", "host", longer.c_str(), file) == 0;
  });
  EXPECT_TRUE(refused) << "a write that cannot fit was reported written";
  EXPECT_EQ(readFile(file), old);

  // A shorter content leaves no tail of the longer one behind.
  const bool shorter = unprivileged::run(
      [&] { return WritePrivateProfileString("Startup", nullptr, nullptr, file) == 1; });
  EXPECT_TRUE(shorter);
  EXPECT_EQ(readFile(file), "[Host Information]\nhost=new\n");
}

TEST_F(ProfileFile, StaleReplacementsOfOursAreRemovedAndNothingElse) {
  writeFile(path(), "[a]\nk=1\n");
  writeFile(path("skein.ini.a1B2c3"), "half a file");
  writeFile(path("skein.ini.XyZ789"), "");
  writeFile(path("skein.ini.bak"), "the user's own copy");
  writeFile(path("skein.ini.toolong1"), "not our pattern");
  writeFile(path("skein.ini.ab-cd1"), "not our letters");
  writeFile(path("other.ini.a1B2c3"), "another file's");
  writeFile(path("elsewhere.txt"), "kept");
  fs::create_symlink(path("elsewhere.txt"), path("skein.ini.Link00"));
  fs::create_directory(path("skein.ini.Dir000"));
  std::vector<std::string> expected = {"elsewhere.txt",    "other.ini.a1B2c3",  "skein.ini",
                                       "skein.ini.Dir000", "skein.ini.Link00", "skein.ini.ab-cd1",
                                       "skein.ini.bak",    "skein.ini.toolong1"};
  // Someone else's file of that name in a shared folder stays too.
  const bool asRoot = geteuid() == 0;
  if (asRoot) {
    writeFile(path("skein.ini.Other0"), "not ours");
    ASSERT_EQ(chown(path("skein.ini.Other0").c_str(), 65534, 65534), 0);
    expected.push_back("skein.ini.Other0");
    std::sort(expected.begin(), expected.end());
  }

  RemoveStaleReplacements(path());
  EXPECT_EQ(namesIn(dir()), expected);
  EXPECT_EQ(readFile(path("elsewhere.txt")), "kept") << "never through the link";
  EXPECT_EQ(readFile(path()), "[a]\nk=1\n");
}
