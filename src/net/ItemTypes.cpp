#include "net/ItemTypes.h"

#include <array>

namespace {

struct ItemTypeInfo {
  char type;  // upper case
  ItemKind kind;
  const char* tag;
};

constexpr std::array<ItemTypeInfo, 12> kItemTypes{{
    {'0', ItemKind::TextFile, "[F] "},
    {'1', ItemKind::Directory, "[D] "},
    {'2', ItemKind::CsoPhoneBook, "[C] "},
    {'4', ItemKind::Binary, "[B] "},
    {'5', ItemKind::Binary, "[B] "},
    {'6', ItemKind::Binary, "[B] "},
    {'9', ItemKind::Binary, "[B] "},
    {'7', ItemKind::Search, "[S] "},
    {'8', ItemKind::Telnet, "[T] "},
    {'T', ItemKind::Tn3270, "[T] "},
    {'G', ItemKind::Image, "[G] "},
    {'I', ItemKind::Image, "[I] "},
}};

const ItemTypeInfo* findType(char type) {
  const char upper = upperType(type);
  for (const ItemTypeInfo& info : kItemTypes)
    if (info.type == upper) return &info;
  return nullptr;
}

}  // namespace

char upperType(char type) {
  // Not std::toupper: the result must not depend on the locale, and a byte above 127 from a
  // server must not become an index into a table.
  return (type >= 'a' && type <= 'z') ? static_cast<char>(type - 'a' + 'A') : type;
}

ItemKind itemKind(char type) {
  const ItemTypeInfo* info = findType(type);
  return info ? info->kind : ItemKind::Unsupported;
}

const char* typeTag(char type, std::string_view tn3270) {
  const ItemTypeInfo* info = findType(type);
  if (!info) return nullptr;
  if (info->kind == ItemKind::Tn3270 && settingIsEmpty(tn3270)) return nullptr;
  return info->tag;
}

bool settingIsEmpty(std::string_view s) {
  if (s.empty()) return true;
  const char c = s.front();
  return c == '\0' || c == ' ' || c == '\r' || c == '\n';
}
