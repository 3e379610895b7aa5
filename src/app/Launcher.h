#pragma once
// The first steps of a start, which need nothing of the toolkit. `skein` itself is only these
// (src/launcher.cpp): it links nothing of Qt, so a start that hands its gopher:// addresses to
// the program already running on this display ends before the toolkit's libraries would even
// have loaded. Every other start becomes the whole program (src/main.cpp, installed in the
// libexec folder) in the same process, with the same arguments.

#include <string>
#include <vector>

#include "app/CommandLine.h"

// A display or platform named on the command line is the one Qt will use, so it is the one
// whose running program gets the addresses; the programs started later show there too.
void useToolkitDisplay(const CommandLine& line);

// The places to look for the whole program, in order, for `skein` at `self` (its full path):
// libexec/skein/skein beside it, as a build tree has it, then `installed` (where installing
// puts it, relative to the folder of `skein` unless it is absolute). Without a folder in
// `self` only an absolute `installed`.
std::vector<std::string> wholeProgramPlaces(const std::string& self, const std::string& installed);

// The exit status when the whole program cannot be started.
inline constexpr int CannotStartStatus = 127;

// `skein`'s main: hands the addresses over when the command line is a run with addresses and
// a program on this display takes them (0); else replaces this process with the whole
// program. Returns only when neither is possible, saying why on standard error.
int launch(int argc, char** argv, const std::string& installed);
