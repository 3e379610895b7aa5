#include "app/Launcher.h"

// Where installing puts the whole program, relative to this program's folder; the build
// tells.
#ifndef SKEIN_INSTALLED_PROGRAM
#define SKEIN_INSTALLED_PROGRAM "../libexec/skein/skein"
#endif

int main(int argc, char** argv) { return launch(argc, argv, SKEIN_INSTALLED_PROGRAM); }
