#pragma once
// What the program knows about each Gopher item type, in one table: the tag a list shows
// in front of the item's name and what opening the item does. The menu list, item dispatch
// and the bookmark window all ask here, so they can never disagree about a type.

#include <cstddef>
#include <string_view>

// Every tag is an opening bracket, a letter, a closing bracket and a blank.
inline constexpr std::size_t TypeTagLength = 4;

enum class ItemKind {
  TextFile,     // '0'
  Directory,    // '1'
  CsoPhoneBook, // '2'
  Binary,       // '4', '5', '6', '9'
  Search,       // '7'
  Telnet,       // '8'
  Tn3270,       // 'T'
  Image,        // 'G', 'I'
  Unsupported,  // '3' (an error entry) and everything else
};

// Types are compared in upper case, so 'g', 'i' and 't' act as 'G', 'I' and 'T'. Only ASCII
// letters change; every other byte stands for itself.
char upperType(char type);

ItemKind itemKind(char type);

// Whether a menu line of this type is an information line ('i', lower case only: 'I' is an
// image): text in the menu, not an item, so there is nothing to open or to copy.
constexpr bool isInformationLine(char type) { return type == 'i'; }

// The four-character tag ("[D] " and so on) under which an item of this type is listed, or
// null when items of the type are not listed at all. tn3270 items are listed only while a
// tn3270 program is configured, since nothing could open them otherwise.
const char* typeTag(char type, std::string_view tn3270);

// A text setting counts as empty when its first character is NUL, a blank, CR or LF.
bool settingIsEmpty(std::string_view s);
