#include "app/Startup.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/AppState.h"
#include "app/SettingsFile.h"
#include "platform/system/Environment.h"
#include "platform/system/Profile.h"

namespace {

using settings::HostSection;
using settings::ImageSection;
using settings::StartupSection;
using settings::TelnetSection;

// Read buffer sizes, counting the terminating NUL as the file format always has.
constexpr int kHostBuffer = static_cast<int>(limits::HostLen) + 1;
constexpr int kPortBuffer = static_cast<int>(limits::PortLen) + 1;
constexpr int kProgramBuffer = static_cast<int>(limits::ProgramLen) + 1;

// The settings file counts as present only when it can be opened for reading and writing;
// a file the program could not update is treated as missing and the defaults are used.
bool settingsFileUsable(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  ::close(fd);
  return regular;
}

void readSettings(AppState& s) {
  const std::string& file = s.CGDESC;
  GetPrivateProfileString(HostSection, "host", std::string(defaults::Host), s.GOPHHOST,
                          kHostBuffer, file);
  GetPrivateProfileString(HostSection, "port", std::string(defaults::Port), s.GOPHPORT,
                          kPortBuffer, file);
  GetPrivateProfileString(TelnetSection, "telnet", std::string(defaults::Telnet), s.GOPHTELN,
                          kProgramBuffer, file);
  GetPrivateProfileString(TelnetSection, "tn3270", std::string(defaults::Tn3270), s.GOPHT327,
                          kProgramBuffer, file);
  GetPrivateProfileString(ImageSection, "imageviewer", std::string(defaults::ImageViewer),
                          s.GOPHGRPH, kProgramBuffer, file);
  s.GOPHDELE = static_cast<unsigned>(GetPrivateProfileInt(ImageSection, "delimage", 0, file));
  s.GOPHNEWG = static_cast<unsigned>(GetPrivateProfileInt(StartupSection, "newgopher", 0, file));
  s.GOPHBOOK =
      static_cast<unsigned>(GetPrivateProfileInt(StartupSection, "openbookmark", 0, file));
}

bool writeDefaultSettings(AppState& s) {
  s.GOPHDELE = s.GOPHNEWG = s.GOPHBOOK = 0;
  s.GOPHHOST = defaults::Host;
  s.GOPHPORT = defaults::Port;
  s.GOPHTELN = defaults::Telnet;
  s.GOPHT327 = defaults::Tn3270;
  s.GOPHGRPH = defaults::ImageViewer;
  // This order makes the sections appear as Host Information, Telnet Application, Image
  // Viewer, Startup. When the write fails the defaults serve in memory.
  return writeSettings(settingsToWrite(s), s.CGDESC);
}

}  // namespace

std::string settingsFilePath(std::string_view dir) {
  std::string path(dir);
  if (path.empty() || path.back() != '/') path.push_back('/');
  path.append(SettingsFileName);
  return path;
}

char dateCharacter(int value) {
  return static_cast<char>(value < 10 ? '0' + value : 'A' + (value - 10));
}

std::string imageBaseName(int month, int day) {
  std::string name = "temp";
  name.push_back(dateCharacter(month));
  name.push_back(dateCharacter(day));
  return name;
}

void StartUp() {
  AppState& s = app();
  s.GOPHWKDR = workingDirectoryFromEnvironment();
  if (!enterWorkingDirectory(s.GOPHWKDR)) {
    s.MGOON = 0;
    return;
  }
  // Every path of a picture, a download or an overflow file is built from the working
  // directory, and the program enters it again later: a relative one would then be taken
  // from inside itself. It stands for the folder entered now.
  if (s.GOPHWKDR.front() != '/') {
    if (std::string entered = currentDirectory(); !entered.empty()) s.GOPHWKDR = std::move(entered);
  }

  s.CGDESC = settingsFilePath(GetWindowsDirectory());
  // What a crash in the middle of a save left beside the file.
  RemoveStaleReplacements(s.CGDESC);
  if (settingsFileUsable(s.CGDESC)) readSettings(s);
  // Every later change would be lost without a word: the user hears of it once.
  else if (!writeDefaultSettings(s)) s.settingsUnsaved = true;

  getdate(s.TODAY);
  s.MONDATE = dateCharacter(s.TODAY.da_mon);
  s.DAYDATE = dateCharacter(s.TODAY.da_day);
  s.IMAGFLNM = imageBaseName(s.TODAY.da_mon, s.TODAY.da_day);
}
