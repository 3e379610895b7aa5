#pragma once

#include "platform/system/Types.h"

// The wait cursor and the cursor in force; SetCursor returns the one it replaces.
HCURSOR LoadCursor(int which);  // IDC_WAIT or IDC_ARROW
HCURSOR SetCursor(HCURSOR c);
