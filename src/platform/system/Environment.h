#pragma once
// What the program takes from its surroundings: the working directory for temporary and
// overflow files, the directory of the settings file, today's date. Linux has no drive
// letters, so the drive operations do nothing.

#include <functional>
#include <string>
#include <string_view>

#include "platform/system/Types.h"

// The working directory the environment names: TEMP, or TMPDIR where TEMP is not set (the
// usual case on Linux), or /tmp where neither is. A variable set to the empty text counts
// as not set.
std::string workingDirectoryFromEnvironment();

// The absolute path of the current directory; empty when it cannot be told (it was removed).
std::string currentDirectory();

// The full path of this program's own file, from /proc/self/exe; empty when it cannot be told.
// What lies beside the program is found from it, never from the current directory.
std::string ownProgramFile();

// Enters the working directory: Linux has no drives, so this is a change of the current
// directory. Returns false when the directory cannot be entered.
bool enterWorkingDirectory(const std::string& dir);

// Named for its callers, who keep the settings file there; on this system there is no Windows
// directory, and this is the directory that holds the settings file: $XDG_CONFIG_HOME, or
// ~/.config where that is unset (or not an absolute path). Created with mode 0700 when missing; a failure to create
// it is not reported here, it shows as a settings file that cannot be written.
std::string GetWindowsDirectory();

// Today's local date.
void getdate(DateRecord& date);

// Named for its callers, who select the drive a working directory names; drives do not exist
// on this system: selecting one changes nothing, and the current one is A.
void setdisk(int drive);
int getdisk();

// A program setting without its drive prefix. Only a single letter followed by ':' at the
// very start is a drive, so "C:\\pctcp\\tn.exe" loses "C:" while a Linux command such as
// "ssh -o ProxyCommand=x:y" stays whole.
std::string_view stripDrivePrefix(std::string_view program);

// Deletes the files in dir whose names match: only regular files owned by the user, so a
// symbolic link or someone else's file planted under such a name in a shared folder is left
// alone. Failures are ignored; the remaining files are still tried.
void removeOwnFiles(const std::string& dir, const std::function<bool(std::string_view)>& match);
