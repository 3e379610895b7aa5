#pragma once
// The program's resources by name: the menu bar, the accelerator table and the icon. Plain
// data, so the tables can be checked without a window.

#include <string_view>
#include <vector>

#include "platform/windows/ResourceTables.h"

namespace resources {

// The menu bar of that name ("GOPHERMENU"), or null.
const std::vector<MenuPopup>* findMenu(std::string_view name);
// The accelerator table of that name ("ACCELERATORS_1"), or null.
const std::vector<Accelerator>* findAccelerators(std::string_view name);
// The Qt resource path of the icon of that name ("ICON_1"), or empty.
std::string_view iconPath(std::string_view name);

}  // namespace resources
