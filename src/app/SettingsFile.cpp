#include "app/SettingsFile.h"

#include "app/AppState.h"
#include "platform/Profile.h"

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
  bool all = true;
  for (const SettingWrite& w : writes)
    all = WritePrivateProfileString(w.section, w.key, w.value.c_str(), file) != 0 && all;
  return all;
}
