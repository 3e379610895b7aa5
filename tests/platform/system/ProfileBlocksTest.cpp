#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/system/Profile.h"

namespace {

// The file cut where sections begin, each byte in exactly one block, so a caller can carry
// a block over unchanged.
TEST(ProfileBlocks, CutTheTextWhereSectionsBeginKeepingEveryByte) {
  struct Expected {
    bool isSection;
    std::string name;
    std::string text;
    std::vector<std::pair<std::string, std::string>> entries;
  };
  struct Case {
    const char* name;
    std::string text;
    std::vector<Expected> blocks;
  };
  const Case cases[] = {
      {"empty file", "", {{false, "", "", {}}}},
      {"lines before the first section", "; note\r\nstray=1\r\n[A]\r\nk=v\r\n",
       {{false, "", "; note\r\nstray=1\r\n", {{"stray", "1"}}}, {true, "A", "[A]\r\nk=v\r\n", {{"k", "v"}}}}},
      {"LF ends, blank lines stay with the section before",
       "[One]\nkey=value\n\n[Two]\nx=\n",
       {{false, "", "", {}}, {true, "One", "[One]\nkey=value\n\n", {{"key", "value"}}},
        {true, "Two", "[Two]\nx=\n", {{"x", ""}}}}},
      {"last line without a line end", "[S]\r\na=b",
       {{false, "", "", {}}, {true, "S", "[S]\r\na=b", {{"a", "b"}}}}},
      {"the same name twice", "[S]\r\na=1\r\n[s]\r\na=2\r\n",
       {{false, "", "", {}}, {true, "S", "[S]\r\na=1\r\n", {{"a", "1"}}}, {true, "s", "[s]\r\na=2\r\n", {{"a", "2"}}}}},
  };
  for (const Case& c : cases) {
    const std::vector<profile::Block> blocks = profile::splitBlocks(c.text);
    ASSERT_EQ(blocks.size(), c.blocks.size()) << c.name;
    std::string joined;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
      EXPECT_EQ(blocks[i].isSection, c.blocks[i].isSection) << c.name << " " << i;
      EXPECT_EQ(blocks[i].name, c.blocks[i].name) << c.name << " " << i;
      EXPECT_EQ(blocks[i].text, c.blocks[i].text) << c.name << " " << i;
      EXPECT_EQ(blocks[i].entries, c.blocks[i].entries) << c.name << " " << i;
      joined += blocks[i].text;
    }
    EXPECT_EQ(joined, c.text) << c.name;
  }
}

}  // namespace
