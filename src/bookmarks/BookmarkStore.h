#pragma once
// The bookmarks in the settings file: one section "bookmark1", "bookmark2", ... per bookmark,
// numbered from 1 without gaps, each with the keys type, name, path (left out when empty),
// host and port. These functions turn sections into the bookmark window's two lists (display
// text and site record) and back; they need no window.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace bookmarks {

// Sections read by one load: bookmark numbers have at most three digits, so a hand-edited
// file with thousands of sections cannot stall the window.
inline constexpr int MaxSections = 999;
// A value is read into 300 characters: at most 299 are used.
inline constexpr std::size_t ValueMax = 299;
inline constexpr std::size_t TagLen = 4;
// A display text is a tag and a name and fits 79 characters.
inline constexpr std::size_t NameMax = 75;
// Characters of a site record as the word list keeps it (limit 300).
inline constexpr std::size_t RecordMax = 299;

// One section's key=value pairs in file order.
using Section = std::vector<std::pair<std::string, std::string>>;

// "bookmark" and the number in decimal.
std::string sectionName(int n);

// The first value of key in the section (names compared without regard to case), cut to
// ValueMax characters; empty when the key is missing.
std::string sectionValue(const Section& section, std::string_view key);

// One bookmark as the window lists it.
struct Bookmark {
  std::string display;  // type tag and name
  std::string record;   // type, TAB, path, TAB, host, TAB, port, CR, LF
};

// The bookmark a section holds, or nothing when it is not shown: no type value, a type
// without a tag (tn3270 decides whether 'T' has one), or no name. A name or record too long
// for the window's lists is shortened here only; the section itself stays as it was.
std::optional<Bookmark> bookmarkFromSection(const Section& section, std::string_view tn3270);

// The section to write for a new entry of the window, or nothing when the entry lacks a
// type, a name, a host or a port (it is then not written).
std::optional<Section> sectionFromEntry(std::string_view display, std::string_view record);

// What a load read, in section order: item i is section i + 1.
struct Loaded {
  struct Item {
    Section section;                  // as read from the file
    // Comments and other lines without a value between the section's keys, as they stand
    // (without line ends): they move with the bookmark when it is written under a new number.
    std::vector<std::string> notes;
    std::optional<Bookmark> bookmark; // empty for a section that is not shown
  };
  std::vector<Item> items;
  // The number of the first section not read: the first gap, or MaxSections + 1.
  int next = 1;
};

// Reads sections 1, 2, ... of a settings file's text up to the first one without a type
// value, in one pass over the text.
Loaded readSections(std::string_view text, std::string_view tn3270);

// readSections on the file's content. A missing or unreadable file loads as no bookmarks.
Loaded loadSections(const std::string& file, std::string_view tn3270);

// One bookmark a save writes, in the order they get their numbers.
struct SaveItem {
  SaveItem() = default;
  SaveItem(int from, Section section, std::vector<std::string> notes = {})
      : from(from), section(std::move(section)), notes(std::move(notes)) {}
  // The number of the section the load read it from, or 0 for a bookmark set since.
  int from = 0;
  // Its keys and values: the section as read, or the one made for the new entry.
  Section section;
  // The section's notes as the load read them.
  std::vector<std::string> notes;
};

// The file's text once it holds exactly `items` as bookmark1 .. bookmarkN:
// - a bookmark that keeps its number keeps its section's lines byte for byte;
// - one that moved to another number, and a new one, is written afresh in the place of the
//   section that had its number (at the end of the file where none had): its notes, then
//   its keys in the order type, name, path, host, port, then any others it had;
// - the old sections beyond N up to `previousNext` (the first number the load did not read)
//   go. Sections past previousNext, and section 0, are left alone unless a new number
//   reaches them, and a section written anew keeps none of its old keys.
// Every other line of the file stays as it was, the lines after a section's last key among
// them: blank lines and comments there may as well speak of what follows, and are never
// removed with a bookmark.
std::string rewriteSections(std::string_view text, const std::vector<SaveItem>& items,
                            int previousNext);

// Makes the file hold `items` as rewriteSections says, in one atomic replacement. Returns
// N + 1, the counter after the save; when the file cannot be read or replaced (a full disk,
// no permission) it keeps its old content whole and the result is previousNext. written,
// when given, tells whether the file now holds the save.
int saveSections(const std::string& file, const std::vector<SaveItem>& items, int previousNext,
                 bool* written = nullptr);

}  // namespace bookmarks
