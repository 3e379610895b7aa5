#include "bookmarks/BookmarkStore.h"

#include <algorithm>
#include <cstdint>

#include "net/ItemTypes.h"
#include "platform/Profile.h"
#include "platform/TextCut.h"

namespace bookmarks {

namespace {

using profile::sameName;

bool endsField(char c) { return c == '\0' || c == '\t' || c == '\r' || c == '\n'; }

// The field that starts at pos, up to the next TAB, CR, LF, NUL or the end; pos is left on
// the character that ended it.
std::string_view takeField(std::string_view text, std::size_t& pos) {
  const std::size_t start = pos;
  while (pos < text.size() && !endsField(text[pos])) ++pos;
  return text.substr(start, pos - start);
}

// A name goes into one "name=" line: a line break inside it (a server may send a stray CR
// inside a menu line) would be refused by the file and end the whole save.
std::string oneLine(std::string_view s) {
  std::string out(s.substr(0, s.find('\0')));
  for (char& c : out)
    if (c == '\r' || c == '\n') c = ' ';
  return out;
}

void cutTo(std::string& s, std::size_t size) {
  if (s.size() > size) s.resize(utf8CutPoint(s, size));
}

// Whether one of the first `count` entries of the section has this key.
bool hasKey(const Section& section, std::string_view key, std::size_t count = SIZE_MAX) {
  for (std::size_t i = 0; i < section.size() && i < count; ++i)
    if (sameName(section[i].first, key)) return true;
  return false;
}

// Whether every key line of the section has a key of its own.
bool keysAreUnique(const Section& section) {
  for (std::size_t i = 0; i < section.size(); ++i)
    if (section[i].first.empty() || hasKey(section, section[i].first, i)) return false;
  return true;
}

// Whether current has exactly the keys and values of wanted, in whatever order.
bool holdsExactly(const Section& current, const Section& wanted) {
  if (current.size() != wanted.size()) return false;
  for (const auto& [key, value] : wanted) {
    bool found = false;
    for (const auto& entry : current)
      if (sameName(entry.first, key) && entry.second == value) found = true;
    if (!found) return false;
  }
  return true;
}

}  // namespace

std::string sectionName(int n) { return "bookmark" + std::to_string(n); }

std::string sectionValue(const Section& section, std::string_view key) {
  for (const auto& [name, value] : section) {
    if (!sameName(name, key)) continue;
    return value.substr(0, std::min(value.size(), ValueMax));
  }
  return {};
}

std::optional<Bookmark> bookmarkFromSection(const Section& section, std::string_view tn3270) {
  std::string type = sectionValue(section, "type");
  if (type.empty()) return std::nullopt;
  const char* tag = typeTag(type.front(), tn3270);
  if (tag == nullptr) return std::nullopt;
  std::string name = sectionValue(section, "name");
  if (name.empty()) return std::nullopt;

  Bookmark b;
  if (name.size() > NameMax) {
    cutTo(name, NameMax);
    b.shortened = true;
  }
  b.display = std::string(tag) + name;

  std::string path = sectionValue(section, "path");
  std::string host = sectionValue(section, "host");
  std::string port = sectionValue(section, "port");
  // Too long for the word list: give up the least useful characters first, so the record
  // still reaches its host and port (the extra characters of a long type value, then the
  // end of the path, which could not be sent whole anyway, then host and port).
  constexpr std::size_t Separators = 5;  // three TABs, CR, LF
  auto size = [&] { return type.size() + path.size() + host.size() + port.size() + Separators; };
  if (size() > RecordMax) {
    b.shortened = true;
    type.resize(1);
    for (std::string* field : {&path, &host, &port}) {
      if (size() <= RecordMax) break;
      const std::size_t over = size() - RecordMax;
      field->resize(field->size() > over ? field->size() - over : 0);
    }
  }
  b.record = type + "\t" + path + "\t" + host + "\t" + port + "\r\n";
  return b;
}

std::optional<Section> sectionFromEntry(std::string_view display, std::string_view record) {
  if (record.empty() || endsField(record.front())) return std::nullopt;
  const char type = record.front();
  const std::size_t firstTab = record.find('\t');
  if (firstTab == std::string_view::npos) return std::nullopt;
  std::size_t pos = firstTab + 1;
  const std::string_view path = takeField(record, pos);
  std::string_view host;
  std::string_view port;
  if (pos < record.size() && record[pos] == '\t') {
    ++pos;
    host = takeField(record, pos);
    if (pos < record.size() && record[pos] == '\t') {
      ++pos;
      port = takeField(record, pos);
    }
  }
  const std::string name = display.size() > TagLen ? oneLine(display.substr(TagLen)) : "";
  if (name.empty() || host.empty() || port.empty()) return std::nullopt;

  Section s;
  s.emplace_back("type", std::string(1, type));
  s.emplace_back("name", name);
  if (!path.empty()) s.emplace_back("path", std::string(path));
  s.emplace_back("host", std::string(host));
  s.emplace_back("port", std::string(port));
  return s;
}

Loaded loadSections(const std::string& file, std::string_view tn3270) {
  Loaded loaded;
  // The file is read once for all sections, not once per section.
  const ProfileBatch text(file);
  int n = 1;
  for (; n <= MaxSections; ++n) {
    Section section = text.GetSection(sectionName(n));
    if (sectionValue(section, "type").empty()) break;
    Loaded::Item item;
    item.bookmark = bookmarkFromSection(section, tn3270);
    item.section = std::move(section);
    loaded.items.push_back(std::move(item));
  }
  loaded.next = n;
  return loaded;
}

int saveSections(const std::string& file, const std::vector<Section>& sections,
                 int previousNext, bool* written) {
  if (written != nullptr) *written = false;
  // Every change is made on the file's text in memory and written back once: one write to
  // disk however many bookmarks move, and a crash or a full disk leaves the old file whole.
  ProfileBatch batch(file);
  if (!batch.ok()) return previousNext;
  // A write the file's form refuses ends the save there; what was done until then is kept.
  auto stopAt = [&](int at) {
    if (batch.Commit() == 0) return previousNext;
    if (written != nullptr) *written = true;
    return at;
  };
  int n = 1;
  for (const Section& wanted : sections) {
    const std::string name = sectionName(n);
    const Section current = batch.GetSection(name);
    if (!holdsExactly(current, wanted)) {
      // A hand-edited section with a key twice or a line without a key cannot be mended key
      // by key: it goes first, so nothing of it survives under the new bookmark.
      if (!keysAreUnique(current) && batch.Write(name.c_str(), nullptr, nullptr) == 0)
        return stopAt(n);
      // Values are replaced in place and stale keys removed afterwards, never the section
      // first: should a write be refused half-way, every section still holds a whole
      // bookmark, and no gap hides the bookmarks after it from the next load.
      for (std::size_t i = 0; i < wanted.size(); ++i) {
        const auto& [key, value] = wanted[i];
        // A section carried over as it was read may hold a line "=value", which has no key
        // to write, or a key twice, of which readers see only the first.
        if (key.empty() || hasKey(wanted, key, i)) continue;
        if (batch.Write(name.c_str(), key.c_str(), value.c_str()) == 0) return stopAt(n);
      }
      for (const auto& entry : current) {
        const std::string& key = entry.first;
        // A line "=value" has no key to remove; it means nothing to any reader.
        if (key.empty() || hasKey(wanted, key)) continue;
        if (batch.Write(name.c_str(), key.c_str(), nullptr) == 0) return stopAt(n);
      }
    }
    ++n;
  }
  // The old sections beyond the new end, and the never-used number 0; only now, so a save
  // that failed above leaves bookmarks twice rather than not at all.
  for (int old = previousNext - 1; old >= n; --old)
    if (batch.Write(sectionName(old).c_str(), nullptr, nullptr) == 0) return stopAt(n);
  batch.Write(sectionName(0).c_str(), nullptr, nullptr);
  return stopAt(n);
}

}  // namespace bookmarks
