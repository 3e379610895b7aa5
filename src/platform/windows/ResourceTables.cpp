#include "platform/windows/ResourceTables.h"

#include "platform/windows/PlatformState.h"

namespace resources {

void useTables(const Tables& tables) { platformState().resources = tables; }

const std::vector<MenuPopup>* menuNamed(std::string_view name) {
  const auto find = platformState().resources.findMenu;
  return find != nullptr ? find(name) : nullptr;
}

const std::vector<Accelerator>* acceleratorsNamed(std::string_view name) {
  const auto find = platformState().resources.findAccelerators;
  return find != nullptr ? find(name) : nullptr;
}

std::string_view iconPathNamed(std::string_view name) {
  const auto find = platformState().resources.iconPath;
  return find != nullptr ? find(name) : std::string_view{};
}

const DialogLayout* dialogNamed(std::string_view name) {
  const auto find = platformState().resources.findDialog;
  return find != nullptr ? find(name) : nullptr;
}

}  // namespace resources
