#pragma once
// Dialog layouts by resource name, as plain data: the platform's TDialog builds its controls
// from them, and the tables can be checked without a window. Positions and sizes are in
// dialog units (a quarter of the dialog font's average character width across, an eighth
// of its height down).

#include <string_view>
#include <vector>

#include "platform/windows/ResourceTables.h"

namespace resources {

// The dialog layout of that name ("DIALOG_1"), or null.
const DialogLayout* findDialog(std::string_view name);

}  // namespace resources
