// The bookmark sections of a settings file as the bookmark window loads them and saves them
// back. The input is the file, then "\0\0", then what the user did in the window: each byte
// keeps a loaded bookmark (the byte picks which, one not kept yet) or, with its high bit set,
// adds a new one. Then:
// - a save that changes nothing leaves the file as it was;
// - after any save, a load gives back the bookmarks saved, in order, each with the keys and
//   values it was saved with;
// - every line outside the bookmark sections is still there, in order (notes that stood after
//   a bookmark's keys stay where they were when the bookmark goes, so lines may be added).

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "FuzzCheck.h"
#include "bookmarks/BookmarkStore.h"
#include "platform/system/Profile.h"

namespace {

bookmarks::Loaded load(const std::string& file, std::string_view text) {
  std::FILE* f = std::fopen(file.c_str(), "wb");
  require(f != nullptr && std::fwrite(text.data(), 1, text.size(), f) == text.size(),
          "the settings file is written");
  std::fclose(f);
  return bookmarks::loadSections(file, "");
}

// Whether the window's save counts the section as one of its own: "bookmark" and a number
// as the program writes it.
bool isBookmarkSection(const profile::Block& block) {
  if (!block.isSection) return false;
  const std::string_view name = block.name;
  constexpr std::string_view Prefix = "bookmark";
  if (name.size() <= Prefix.size() || name.size() > Prefix.size() + 6 ||
      !profile::sameName(name.substr(0, Prefix.size()), Prefix))
    return false;
  const std::string_view digits = name.substr(Prefix.size());
  if (digits.size() > 1 && digits.front() == '0') return false;
  return digits.find_first_not_of("0123456789") == std::string_view::npos;
}

// The lines of the blocks outside the bookmark sections, without their line ends.
std::vector<std::string_view> otherLines(std::string_view text) {
  std::vector<std::string_view> lines;
  for (const profile::Block& block : profile::splitBlocks(text)) {
    if (isBookmarkSection(block)) continue;
    for (const std::string_view line : linesOf(block.text)) lines.push_back(line);
  }
  return lines;
}

// The value a reader finds for each key of the section: its first one.
std::optional<std::string> firstValue(const bookmarks::Section& section, std::string_view key) {
  for (const auto& [name, value] : section)
    if (profile::sameName(name, key)) return value;
  return std::nullopt;
}

// Whether every key either section holds reads the same in both (a line without a key name
// means nothing to a reader and may go).
bool sameKeys(const bookmarks::Section& a, const bookmarks::Section& b) {
  for (const auto* s : {&a, &b})
    for (const auto& entry : *s)
      if (!entry.first.empty() && firstValue(a, entry.first) != firstValue(b, entry.first))
        return false;
  return true;
}

// Whether every line of `before` is in `after`, in the same order.
bool keptInOrder(const std::vector<std::string_view>& before, const std::vector<std::string_view>& after) {
  std::size_t at = 0;
  for (const std::string_view line : after)
    if (at < before.size() && line == before[at]) ++at;
  return at == before.size();
}

bookmarks::Section newBookmark(unsigned char pick) {
  const auto entry = bookmarks::sectionFromEntry(
      "[D] New " + std::to_string(pick), "1\t/new/" + std::to_string(pick) + "\thost\t70\r\n");
  require(entry.has_value(), "a menu entry makes a bookmark section");
  return *entry;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const TempFile temp("skein-fuzz-bookmarks");
  const std::string& file = temp.path();
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t fileEnd = input.find(std::string_view("\0\0", 2));
  const std::string_view text = input.substr(0, fileEnd);
  const std::string_view plan =
      fileEnd == std::string_view::npos ? std::string_view() : input.substr(fileEnd + 2);

  const bookmarks::Loaded loaded = load(file, text);
  const int count = static_cast<int>(loaded.items.size());
  require(loaded.next == count + 1 && count <= bookmarks::MaxSections,
          "a load reads the bookmarks up to the first gap");
  for (const auto& item : loaded.items)
    require(!bookmarks::sectionValue(item.section, "type").empty(),
            "every bookmark loaded has a type");

  std::vector<bookmarks::SaveItem> unchanged;
  for (int i = 0; i < count; ++i) unchanged.push_back({i + 1, loaded.items[i].section});
  bool numberZero = false;
  for (const profile::Block& block : profile::splitBlocks(text))
    numberZero = numberZero || (block.isSection && profile::sameName(block.name, "bookmark0"));
  const std::string same = bookmarks::rewriteSections(text, unchanged, loaded.next);
  // A section numbered 0 is never a bookmark of the window, and a save removes it.
  if (!numberZero) require(same == text, "a save that changes nothing leaves the file as it was");

  std::vector<bookmarks::SaveItem> saved;
  std::vector<bool> kept(loaded.items.size(), false);
  int keptCount = 0;
  for (const char c : plan) {
    if (saved.size() == bookmarks::MaxSections) break;
    const auto pick = static_cast<unsigned char>(c);
    if (pick & 0x80) {
      saved.push_back({0, newBookmark(pick)});
      continue;
    }
    if (keptCount == count) continue;
    std::size_t i = pick % static_cast<std::size_t>(count);
    while (kept[i]) i = (i + 1) % static_cast<std::size_t>(count);
    kept[i] = true;
    ++keptCount;
    saved.push_back({static_cast<int>(i) + 1, loaded.items[i].section});
  }
  if (plan.empty()) saved = unchanged;

  const std::string after = bookmarks::rewriteSections(text, saved, loaded.next);
  const bookmarks::Loaded again = load(file, after);
  require(again.items.size() >= saved.size(), "every bookmark saved loads again");
  for (std::size_t i = 0; i < saved.size(); ++i)
    require(sameKeys(again.items[i].section, saved[i].section),
            "a bookmark loads again with the keys and values it was saved with");
  require(keptInOrder(otherLines(text), otherLines(after)), "no line outside the bookmarks goes");
  return 0;
}
