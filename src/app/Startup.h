#pragma once
// Start-up before any window exists: enter the working directory, read the settings file
// (or create it with the defaults), and derive the base name of this run's temporary image
// files. The results go into app(); the application object is made afterwards.

#include <string>
#include <string_view>

namespace defaults {
inline constexpr std::string_view Host = "gopher.floodgap.com";
inline constexpr std::string_view Port = "70";
// Debian's terminal alternative, so a telnet item opens where the user can type.
inline constexpr std::string_view Telnet = "x-terminal-emulator -e telnet";
inline constexpr std::string_view Tn3270 = "";
// The desktop's opener shows an image in whatever viewer the user chose.
inline constexpr std::string_view ImageViewer = "xdg-open";
}  // namespace defaults

// The settings file's name inside the configuration directory.
inline constexpr std::string_view SettingsFileName = "skein.ini";

// Fills GOPHWKDR and MGOON, and, once the working directory has been entered, CGDESC, the
// eight settings, TODAY, MONDATE, DAYDATE and IMAGFLNM. When the working directory cannot
// be entered MGOON becomes 0 and nothing else is read or written. A relative working
// directory is replaced by the absolute path of the folder entered. When no settings file
// could be read or written, settingsUnsaved becomes true.
void StartUp();

// The settings file path inside dir.
std::string settingsFilePath(std::string_view dir);

// One character for a month or a day: '1' to '9', then 'A' for 10 up to 'V' for 31.
char dateCharacter(int value);

// "temp" followed by the month and the day as one character each: 5 March gives temp35,
// 31 December tempCV.
std::string imageBaseName(int month, int day);
