#include "app/WinMain.h"

// FIXME: the application object arrives with the main frame; until then start-up only.
int WinMain(int, char**) { return 0; }
