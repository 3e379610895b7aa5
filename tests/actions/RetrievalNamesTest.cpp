#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "actions/Retrieval.h"

namespace {

TEST(BinaryPath, ProposesWorkingDirectoryAndLastComponent) {
  const struct {
    const char* name;
    const char* dir;
    const char* selector;
    const char* proposed;
  } cases[] = {
      {"slash path", "/tmp", "/pub/files/archive.zip", "/tmp/archive.zip"},
      {"backslash path", "/tmp", "\\dos\\files\\game.exe", "/tmp/game.exe"},
      {"backslash wins over a later slash", "/tmp", "a\\b/c.zip", "/tmp/b/c.zip"},
      {"no separator", "/tmp", "whole.bin", "/tmp/whole.bin"},
      {"directory ending in slash", "/tmp/", "/x/y.bin", "/tmp/y.bin"},
      {"directory ending in backslash", "/tmp\\", "y.bin", "/tmp\\y.bin"},
      {"selector ending in separator", "/tmp", "/pub/", "/tmp/"},
      {"empty selector", "/tmp", "", "/tmp/"},
  };
  for (const auto& c : cases) EXPECT_EQ(proposeBinaryPath(c.dir, c.selector), c.proposed) << c.name;
}

TEST(ImageTempPath, NumbersInLowerCaseHexAndKeepsSafeExtension) {
  const struct {
    const char* name;
    int number;
    const char* selector;
    std::optional<std::string> path;
  } cases[] = {
      {"first image", 0, "/pics/cat.gif", "/work/tempCV00.gif"},
      {"second image", 1, "/pics/cat.gif", "/work/tempCV01.gif"},
      {"sixteenth image", 15, "dog.png", "/work/tempCV0f.png"},
      {"257th image", 256, "dog.png", "/work/tempCV100.png"},
      {"last dot counts", 2, "a.tar.gz", "/work/tempCV02.gz"},
      {"no dot: no extension", 3, "/pics/picture", "/work/tempCV03"},
      {"trailing dot", 4, "pic.", "/work/tempCV04."},
      {"dot in a directory name", 5, "/pics.d/cat", std::nullopt},
      {"backslash after the dot", 6, "pics.d\\cat", std::nullopt},
      {"control character", 7, "cat.g\nif", std::nullopt},
      {"delete character", 8, "cat.gi\x7f", std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(imageTempPath("/work", "tempCV", c.number, c.selector), c.path) << c.name;
  EXPECT_EQ(imageTempPath("/work/", "tempCV", 0, "a.gif"), "/work/tempCV00.gif");
}

}  // namespace
