#pragma once
// The eight settings in the settings file: the sections and keys that start-up reads, and
// the writes that start-up (for a new file) and the Configuration dialog make, in the order
// they are written.

#include <string>
#include <vector>

struct AppState;

namespace settings {
inline constexpr const char* HostSection = "Host Information";
inline constexpr const char* TelnetSection = "Telnet Application";
inline constexpr const char* ImageSection = "Image Viewer";
inline constexpr const char* StartupSection = "Startup";
}  // namespace settings

struct SettingWrite {
  const char* section;
  const char* key;
  std::string value;
};

// host, port, telnet, tn3270, imageviewer, delimage, newgopher, openbookmark, each in its
// section, from the settings in s; the three options as their decimal text.
std::vector<SettingWrite> settingsToWrite(const AppState& s);

// Writes them all to file in that order, in one atomic replacement of the file; false when
// the file could not be read or replaced, or a value was refused (the others are still made).
bool writeSettings(const std::vector<SettingWrite>& writes, const std::string& file);
