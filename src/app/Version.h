#pragma once
// The program's version, shown in the About box and by --version. The build takes it from the
// project's version, so the program and its package never disagree.

#ifndef SKEIN_VERSION
#define SKEIN_VERSION "0.1.0"
#endif
inline constexpr char SkeinVersion[] = SKEIN_VERSION;
