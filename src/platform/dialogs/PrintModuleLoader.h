#pragma once
// Finds and loads the print module, skein-print.so, the first time the program prints. It
// lies beside the program file (libexec/skein/ in the build tree and once installed), found
// through /proc/self/exe: never in the current directory, never where a variable points.

#include <string>

#include "platform/dialogs/PrintModule.h"

inline constexpr char PrintModuleFileName[] = "skein-print.so";

// The print module of the program file at programPath: the file beside it; empty for a
// path without a folder.
std::string printModuleBeside(const std::string& programPath);

// The module's table, loaded on the first call and kept for the rest of the run. Null when
// the module cannot be loaded, and then why (the file and what went wrong) in why; a later
// call tries again.
const SkeinPrintTable* printModule(std::string* why = nullptr);

// For tests: loads the module from this file from now on; empty for the file beside the
// program again. A module already loaded stays in memory, but the next call loads from here.
void usePrintModuleFile(const std::string& path);
