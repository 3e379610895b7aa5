#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <algorithm>
#include <optional>
#include <string>

#include "bookmarks/BookmarkStore.h"
#include "platform/system/Profile.h"
#include "support/Files.h"

namespace {

using bookmarks::SaveItem;
using bookmarks::Section;

Section sorted(Section s) {
  std::sort(s.begin(), s.end());
  return s;
}

TEST(BookmarkStore, SectionsBecomeTaggedEntriesAndRecords) {
  const struct {
    const char* name;
    Section section;
    const char* tn3270;
    std::optional<std::string> display;
    std::string record;
  } cases[] = {
      {"menu", {{"type", "1"}, {"name", "Campus News"}, {"path", "/news"}, {"host", "h"}, {"port", "70"}},
       "", "[D] Campus News", "1\t/news\th\t70\r\n"},
      {"lower-case image type keeps its case", {{"type", "g"}, {"name", "Pic"}, {"path", "/p.gif"}, {"host", "h"}, {"port", "70"}},
       "", "[G] Pic", "g\t/p.gif\th\t70\r\n"},
      {"binary", {{"type", "9"}, {"name", "Data"}, {"path", "/d"}, {"host", "h"}, {"port", "70"}},
       "", "[B] Data", "9\t/d\th\t70\r\n"},
      {"no path: two TABs in a row", {{"type", "1"}, {"name", "Top"}, {"host", "h"}, {"port", "70"}},
       "", "[D] Top", "1\t\th\t70\r\n"},
      {"keys in any case and order", {{"PORT", "7070"}, {"Host", "h"}, {"NAME", "N"}, {"Type", "0"}},
       "", "[F] N", "0\t\th\t7070\r\n"},
      {"tn3270 while a program is set", {{"type", "T"}, {"name", "Mainframe"}, {"host", "h"}, {"port", "23"}},
       "x3270", "[T] Mainframe", "T\t\th\t23\r\n"},
      {"tn3270 without a program", {{"type", "T"}, {"name", "Mainframe"}, {"host", "h"}, {"port", "23"}},
       "", std::nullopt, ""},
      {"type without a tag", {{"type", "h"}, {"name", "Web"}, {"host", "h"}, {"port", "70"}}, "", std::nullopt, ""},
      {"no name", {{"type", "1"}, {"host", "h"}, {"port", "70"}}, "", std::nullopt, ""},
      {"empty name", {{"type", "1"}, {"name", ""}, {"host", "h"}, {"port", "70"}}, "", std::nullopt, ""},
      {"no type", {{"name", "N"}, {"host", "h"}, {"port", "70"}}, "", std::nullopt, ""},
  };
  for (const auto& c : cases) {
    const auto b = bookmarks::bookmarkFromSection(c.section, c.tn3270);
    ASSERT_EQ(b.has_value(), c.display.has_value()) << c.name;
    if (!b) continue;
    EXPECT_EQ(b->display, *c.display) << c.name;
    EXPECT_EQ(b->record, c.record) << c.name;
  }
}

TEST(BookmarkStore, OversizedNamesAndRecordsFitTheListsAndKeepHostAndPort) {
  const Section longName{{"type", "1"}, {"name", std::string(120, 'n')}, {"host", "h"}, {"port", "70"}};
  const auto named = bookmarks::bookmarkFromSection(longName, "");
  ASSERT_TRUE(named);
  EXPECT_EQ(named->display, "[D] " + std::string(75, 'n'));

  const Section longPath{{"type", "1"}, {"name", "N"}, {"path", std::string(299, 'p')},
                         {"host", "gopher.example.org"}, {"port", "7070"}};
  const auto cut = bookmarks::bookmarkFromSection(longPath, "");
  ASSERT_TRUE(cut);
  EXPECT_EQ(cut->record.size(), bookmarks::RecordMax);
  EXPECT_TRUE(cut->record.ends_with("\tgopher.example.org\t7070\r\n")) << cut->record;
}

TEST(BookmarkStore, FieldEndsInsideHandEditedValuesDoNotShiftTheRecord) {
  const struct {
    const char* name;
    Section section;
    std::string record;
  } cases[] = {
      {"TAB after the type", {{"type", "1\t"}, {"name", "N"}, {"path", "/t"}, {"host", "h"}, {"port", "70"}},
       "1\t/t\th\t70\r\n"},
      {"TAB inside the path", {{"type", "1"}, {"name", "N"}, {"path", "/a\tb"}, {"host", "h"}, {"port", "70"}},
       "1\t/a\th\t70\r\n"},
      {"CR inside the host", {{"type", "0"}, {"name", "N"}, {"host", "h\rx"}, {"port", "70"}},
       "0\t\th\t70\r\n"},
      {"TAB inside the port", {{"type", "0"}, {"name", "N"}, {"host", "h"}, {"port", "70\t+"}},
       "0\t\th\t70\r\n"},
  };
  for (const auto& c : cases) {
    const auto b = bookmarks::bookmarkFromSection(c.section, "");
    ASSERT_TRUE(b) << c.name;
    EXPECT_EQ(b->record, c.record) << c.name;
  }
}

TEST(BookmarkStore, EntriesBecomeSectionsOnlyWhenComplete) {
  const struct {
    const char* name;
    std::string display;
    std::string record;
    std::optional<Section> expected;
  } cases[] = {
      {"bookmark record", "[D] Campus News", "1\t/news\th\t70\r\n",
       Section{{"type", "1"}, {"name", "Campus News"}, {"path", "/news"}, {"host", "h"}, {"port", "70"}}},
      {"menu record with a further field", "[F] Read", "0\t/r\th\t7070\t+",
       Section{{"type", "0"}, {"name", "Read"}, {"path", "/r"}, {"host", "h"}, {"port", "7070"}}},
      {"empty path is left out", "[D] Top", "1\t\th\t70\r\n",
       Section{{"type", "1"}, {"name", "Top"}, {"host", "h"}, {"port", "70"}}},
      {"line break inside the name", "[D] a\rb", "1\t/\th\t70",
       Section{{"type", "1"}, {"name", "a b"}, {"path", "/"}, {"host", "h"}, {"port", "70"}}},
      {"no name", "[D] ", "1\t/\th\t70", std::nullopt},
      {"no host", "[D] N", "1\t/\t\t70", std::nullopt},
      {"no port", "[D] N", "1\t/\th\t\r\n", std::nullopt},
      {"port field missing", "[D] N", "1\t/\th", std::nullopt},
      {"type is a TAB", "[D] N", "\t/\th\t70", std::nullopt},
      {"empty record", "[D] N", "", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(bookmarks::sectionFromEntry(c.display, c.record), c.expected) << c.name;
}

class BookmarkFile : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir.isValid()); }
  std::string ini() const { return dir.path().toStdString() + "/skein.ini"; }
  static std::string section(int n, const std::string& type, const std::string& name,
                             const std::string& host = "h", const std::string& path = "/p") {
    return "[bookmark" + std::to_string(n) + "]\r\ntype=" + type + "\r\nname=" + name +
           "\r\npath=" + path + "\r\nhost=" + host + "\r\nport=70\r\n";
  }
  QTemporaryDir dir;
};

TEST_F(BookmarkFile, LoadStopsAtTheFirstGapAndSaveLeavesSectionsBeyondIt) {
  const std::string text = "[Gopher]\r\nhost=x\r\n" + section(1, "1", "One") + section(2, "0", "Two") +
                           section(4, "1", "Four");
  writeFile(ini(), text);
  const bookmarks::Loaded loaded = bookmarks::loadSections(ini(), "");
  ASSERT_EQ(loaded.items.size(), 2u);
  EXPECT_EQ(loaded.next, 3);
  EXPECT_EQ(loaded.items[1].bookmark->display, "[F] Two");

  std::vector<SaveItem> sections;
  for (std::size_t i = 0; i < loaded.items.size(); ++i)
    sections.push_back({static_cast<int>(i) + 1, loaded.items[i].section});
  EXPECT_EQ(bookmarks::saveSections(ini(), sections, loaded.next), 3);
  EXPECT_EQ(readFile(ini()), text) << "an unchanged list rewrites nothing";

  // One bookmark more reaches section 3 only; section 4 stays as it was.
  sections.push_back({0, *bookmarks::sectionFromEntry("[D] Three", "1\t/3\th\t70")});
  EXPECT_EQ(bookmarks::saveSections(ini(), sections, loaded.next), 4);
  EXPECT_EQ(GetPrivateProfileSection("bookmark4", ini()),
            (Section{{"type", "1"}, {"name", "Four"}, {"path", "/p"}, {"host", "h"}, {"port", "70"}}));
  EXPECT_EQ(bookmarks::loadSections(ini(), "").items.size(), 4u) << "the gap is closed";
}

TEST_F(BookmarkFile, ASectionWrittenAnewKeepsNoOldKey) {
  // Section 1 has no type, so the load ends at once and section 2 lies past the gap.
  writeFile(ini(), "[bookmark1]\r\nname=no type\r\npath=/old\r\nextra=1\r\n" + section(2, "1", "Old two"));
  const bookmarks::Loaded loaded = bookmarks::loadSections(ini(), "");
  EXPECT_TRUE(loaded.items.empty());
  EXPECT_EQ(loaded.next, 1);
  const std::vector<SaveItem> sections{{0, *bookmarks::sectionFromEntry("[D] A", "1\t\ta\t70")},
                                       {0, *bookmarks::sectionFromEntry("[D] B", "1\t\tb\t71")}};
  EXPECT_EQ(bookmarks::saveSections(ini(), sections, loaded.next), 3);
  EXPECT_EQ(sorted(GetPrivateProfileSection("bookmark1", ini())), sorted(sections[0].section));
  EXPECT_EQ(sorted(GetPrivateProfileSection("bookmark2", ini())), sorted(sections[1].section));
}

TEST_F(BookmarkFile, SaveRemovesDroppedSectionsButNotNumberZero) {
  writeFile(ini(), "[bookmark0]\r\ntype=1\r\n" + section(1, "1", "One") + section(2, "1", "Two") +
                       section(3, "1", "Three"));
  const bookmarks::Loaded loaded = bookmarks::loadSections(ini(), "");
  ASSERT_EQ(loaded.next, 4);
  const std::vector<SaveItem> kept{{1, loaded.items[0].section}, {3, loaded.items[2].section}};
  EXPECT_EQ(bookmarks::saveSections(ini(), kept, loaded.next), 3);
  EXPECT_EQ(GetPrivateProfileSection("bookmark2", ini()), loaded.items[2].section);
  EXPECT_TRUE(GetPrivateProfileSection("bookmark3", ini()).empty());
  EXPECT_EQ(GetPrivateProfileSection("bookmark0", ini()), (Section{{"type", "1"}}))
      << "no load reads it, so no save removes it";
}

TEST_F(BookmarkFile, MissingOrDamagedFilesLoadAsNoBookmarks) {
  EXPECT_TRUE(bookmarks::loadSections(ini(), "").items.empty());
  writeFile(ini(), std::string("\0\0[bookmark1\r\ntype\r\n=1\n[[bookmark1]]]\r\ntype==\xff\r\n", 40));
  const bookmarks::Loaded damaged = bookmarks::loadSections(ini(), "");
  for (const auto& item : damaged.items) EXPECT_FALSE(item.bookmark.has_value());
  EXPECT_TRUE(bookmarks::loadSections("/nonexistent/dir/skein.ini", "").items.empty());
}

}  // namespace

namespace {

TEST_F(BookmarkFile, HandEditedSectionsCarriedOverDoNotStopTheSave) {
  // Not shown (no name), with a line without a key and a key given twice.
  writeFile(ini(), "[bookmark1]\r\ntype=1\r\n=stray\r\nhost=first\r\nhost=second\r\nport=70\r\n");
  const bookmarks::Loaded loaded = bookmarks::loadSections(ini(), "");
  ASSERT_EQ(loaded.items.size(), 1u);
  EXPECT_FALSE(loaded.items[0].bookmark.has_value());
  const std::vector<SaveItem> sections{{0, *bookmarks::sectionFromEntry("[D] New", "1\t/n\tn\t70")},
                                       {1, loaded.items[0].section}};
  EXPECT_EQ(bookmarks::saveSections(ini(), sections, loaded.next), 3);
  std::string host;
  GetPrivateProfileString("bookmark2", "host", "", host, 300, ini());
  EXPECT_EQ(host, "first");
  EXPECT_EQ(GetPrivateProfileSection("bookmark1", ini()), sections[0].section)
      << "nothing of the old section";
  EXPECT_EQ(bookmarks::loadSections(ini(), "").items.size(), 2u);
}

}  // namespace

namespace {

TEST(BookmarkStore, RewriteChangesOnlyTheSectionsThatMove) {
  const Section a{{"type", "1"}, {"name", "A"}, {"host", "h"}, {"port", "70"}};
  const std::string aText = "type=1\r\nname=A\r\nhost=h\r\nport=70\r\n";
  struct Case {
    const char* name;
    std::string text;
    std::vector<SaveItem> items;
    int previousNext;
    std::string expected;
  };
  const Case cases[] = {
      {"a second section of a renumbered name goes with it",
       "[bookmark1]\r\n" + aText + "[bookmark2]\r\ntype=0\r\nname=B\r\nhost=h\r\nport=70\r\n[x]\r\n[bookmark2]\r\nextra=1\r\n",
       {{2, {{"type", "0"}, {"name", "B"}, {"host", "h"}, {"port", "70"}, {"extra", "1"}}}}, 3,
       "[bookmark1]\r\ntype=0\r\nname=B\r\nhost=h\r\nport=70\r\nextra=1\r\n[x]\r\n"},
      {"names that are no bookmark number stay", "[bookmark01]\r\n" + aText + "[bookmarks]\r\n[bookmark1x]\r\n",
       {}, 1, "[bookmark01]\r\n" + aText + "[bookmarks]\r\n[bookmark1x]\r\n"},
      {"a second section of a name written anew goes, its keys in the new one",
       "[bookmark1]\r\n" + aText + "[bookmark2]\r\ntype=0\r\nname=B\r\nhost=h\r\nport=70\r\n[x]\r\n[bookmark1]\r\nextra=1\r\n",
       {{2, {{"type", "0"}, {"name", "B"}, {"host", "h"}, {"port", "70"}}}, {1, {{"type", "1"}, {"name", "A"}, {"host", "h"}, {"port", "70"}, {"extra", "1"}}}},
       3,
       "[bookmark1]\r\ntype=0\r\nname=B\r\nhost=h\r\nport=70\r\n[bookmark2]\r\n" + aText + "extra=1\r\n[x]\r\n"},
      {"a section whose number is written with a leading zero is no bookmark's",
       "[bookmark01]\r\ntype=0\r\nname=Mine\r\n", {{0, a}}, 1,
       "[bookmark01]\r\ntype=0\r\nname=Mine\r\n[bookmark1]\r\n" + aText},
      {"number 0, which no load reads, stays", "[bookmark0]\r\ntype=1\r\n[bookmark1]\r\n" + aText,
       {{1, a}}, 2, "[bookmark0]\r\ntype=1\r\n[bookmark1]\r\n" + aText},
      {"a new one after a last line without its line end", "[bookmark1]\r\n" + aText.substr(0, aText.size() - 2),
       {{1, a}, {0, a}}, 2, "[bookmark1]\r\n" + aText + "[bookmark2]\r\n" + aText},
      {"a new one into an empty file", "", {{0, a}}, 1, "[bookmark1]\r\n" + aText},
      {"a removed section takes its blank lines, not the comment before the next section",
       "[bookmark1]\r\n" + aText + "[bookmark2]\r\n" + aText + "\r\n\r\n; start-up\r\n[Startup]\r\n",
       {{1, a}}, 3, "[bookmark1]\r\n" + aText + "; start-up\r\n[Startup]\r\n"},
      {"a renumbered section takes its notes along, in its new place",
       "[bookmark1]\r\n" + aText + "[bookmark2]\r\n; mirror\r\n" + aText + "\r\n",
       {{2, a, {"; mirror"}}}, 3, "[bookmark1]\r\n; mirror\r\n" + aText},
      // The CR that ends the file is the first half of the line end: another CR LF behind it
      // would make it part of the line, and the value would read with a CR.
      {"a new one after a last line ending in a lone CR", "[Host Information]\r\nhost=h\r",
       {{0, a}}, 1, "[Host Information]\r\nhost=h\r\n[bookmark1]\r\n" + aText},
      {"the same in a file of LF lines", "[Startup]\nnewgopher=1\r", {{0, a}}, 1,
       "[Startup]\nnewgopher=1\r\n[bookmark1]\ntype=1\nname=A\nhost=h\nport=70\n"},
      {"a stray CR that ends a value stays when its section moves", "[bookmark1]\ntype=1\n[bookmark2]\n" + std::string("type=0\nname=B\r\r\nhost=h\nport=70\n"),
       {{2, {{"type", "0"}, {"name", "B\r"}, {"host", "h"}, {"port", "70"}}}}, 3,
       "[bookmark1]\ntype=0\nname=B\r\r\nhost=h\nport=70\n"},
      {"a byte-order mark stays in front when the first section is written afresh",
       "\xEF\xBB\xBF[bookmark1]\ntype=0\nname=Old\nhost=h\nport=70\n", {{0, a}}, 2,
       "\xEF\xBB\xBF[bookmark1]\ntype=1\nname=A\nhost=h\nport=70\n"},
      {"a section written afresh keeps its own line ends in a file of others",
       "[Startup]\r\nx=1\r\n[bookmark1]\ntype=0\nname=Old\nhost=h\nport=70\n", {{0, a}}, 2,
       "[Startup]\r\nx=1\r\n[bookmark1]\ntype=1\nname=A\nhost=h\nport=70\n"},
      {"a byte-order mark stays when the first section goes",
       "\xEF\xBB\xBF[bookmark1]\r\n" + aText + "[Startup]\r\n", {}, 2, "\xEF\xBB\xBF[Startup]\r\n"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(bookmarks::rewriteSections(c.text, c.items, c.previousNext), c.expected) << c.name;
}

}  // namespace
