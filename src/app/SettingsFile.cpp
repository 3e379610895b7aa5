#include "app/SettingsFile.h"

#include "app/AppState.h"
#include "platform/system/Profile.h"

using settings::HostSection;
using settings::ImageSection;
using settings::StartupSection;
using settings::TelnetSection;

std::vector<SettingWrite> settingsToWrite(const AppState& s) {
  return {
      {HostSection, "host", s.GOPHHOST},
      {HostSection, "port", s.GOPHPORT},
      {TelnetSection, "telnet", s.GOPHTELN},
      {TelnetSection, "tn3270", s.GOPHT327},
      {ImageSection, "imageviewer", s.GOPHGRPH},
      {ImageSection, "delimage", std::to_string(s.GOPHDELE)},
      {StartupSection, "newgopher", std::to_string(s.GOPHNEWG)},
      {StartupSection, "openbookmark", std::to_string(s.GOPHBOOK)},
  };
}

bool writeSettings(const std::vector<SettingWrite>& writes, const std::string& file) {
  // All keys in one replacement of the file: a crash part-way never leaves some keys new and
  // others old.
  ProfileBatch batch(file);
  bool all = batch.ok();
  for (const SettingWrite& w : writes)
    all = batch.Write(w.section, w.key, w.value.c_str()) != 0 && all;
  return batch.Commit() != 0 && all;
}
