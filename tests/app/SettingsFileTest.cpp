#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <string>
#include <vector>

#include "app/SettingsFile.h"
#include "platform/system/Profile.h"
#include "support/Files.h"

namespace {

// The settings are saved in one go; a key the file refuses fails the save, wherever it stands
// among the others, so the user hears "Couldn't save file" and the refused value goes nowhere.
TEST(SettingsFile, AKeyRefusedAnywhereFailsTheWholeSave) {
  const std::vector<SettingWrite> good = {
      {"Host Information", "host", "gopher.example"},
      {"Host Information", "port", "70"},
      {"Startup", "newgopher", "1"},
  };
  const struct {
    const char* name;
    int refused;  // which write carries a value with a line break; -1: none
  } cases[] = {{"none refused", -1}, {"the first refused", 0}, {"one in the middle", 1}, {"the last", 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir dir;
    const std::string file = dir.path().toStdString() + "/skein.ini";
    std::vector<SettingWrite> writes = good;
    if (c.refused >= 0) writes[static_cast<std::size_t>(c.refused)].value = "bad\r\n[Startup]";
    EXPECT_EQ(writeSettings(writes, file), c.refused < 0);
    const std::string text = readFile(file);
    EXPECT_EQ(text.find("bad"), std::string::npos) << text;
    for (int i = 0; i < static_cast<int>(good.size()); ++i) {
      if (i == c.refused) continue;
      const SettingWrite& w = good[static_cast<std::size_t>(i)];
      EXPECT_EQ(profile::findValue(text, w.section, w.key), w.value) << "the other keys are saved";
    }
  }
}

}  // namespace
