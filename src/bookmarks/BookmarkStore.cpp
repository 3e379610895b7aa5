#include "bookmarks/BookmarkStore.h"

#include <algorithm>

#include "net/ItemTypes.h"
#include "net/SiteRecord.h"
#include "platform/system/Profile.h"
#include "platform/system/TextCut.h"

namespace bookmarks {

namespace {

using profile::lineEndOf;
using profile::sameName;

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

// The number n when a section's name is "bookmark" and n as sectionName writes it.
std::optional<int> bookmarkNumber(std::string_view name) {
  constexpr std::string_view prefix = "bookmark";
  if (name.size() <= prefix.size() || !sameName(name.substr(0, prefix.size()), prefix))
    return std::nullopt;
  const std::string_view digits = name.substr(prefix.size());
  // Longer numbers are never ours, and "bookmark01" is not "bookmark1" to any reader.
  if (digits.size() > 6 || (digits.size() > 1 && digits.front() == '0')) return std::nullopt;
  int n = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  return n;
}

using profile::LineKind;

bool isBlankText(std::string_view text) {
  return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

// A section's block cut after its last key line: the section line and its keys, with the
// notes between them, and the rest up to the next section.
struct BlockParts {
  std::string_view body;
  std::string_view tail;
};

// The offset in text just past a line of it.
std::size_t endOf(std::string_view text, const profile::Line& line) {
  return static_cast<std::size_t>(line.raw.data() + line.raw.size() - text.data());
}

// A block is never the start of the file: a byte-order mark there is the file's, not the
// block's.
BlockParts splitTail(std::string_view block) {
  std::size_t bodyEnd = 0;
  // The section line, then each key.
  for (const profile::Line& line : profile::splitLines(block, false))
    if (bodyEnd == 0 || line.kind == LineKind::Key) bodyEnd = endOf(block, line);
  return {block.substr(0, bodyEnd), block.substr(bodyEnd)};
}

std::string_view withoutLeadingBlankLines(std::string_view text) {
  for (const profile::Line& line : profile::splitLines(text, false))
    if (!isBlankText(line.body)) return text.substr(endOf(text, line) - line.raw.size());
  return text.substr(text.size());
}

// The lines of a section's body that are neither its section line, nor keys, nor blank.
void collectNotes(std::string_view body, std::vector<std::string>& notes) {
  const std::vector<profile::Line> lines = profile::splitLines(body, false);
  for (std::size_t i = 1; i < lines.size(); ++i)
    if (lines[i].kind != LineKind::Key && !isBlankText(lines[i].body))
      notes.emplace_back(lines[i].body);
}

// A line ending in a CR of its own keeps it only before a whole CR LF: a reader takes one CR
// before the LF as part of the line end.
void appendLine(std::string& out, std::string_view line, std::string_view eol) {
  out.append(line).append(!line.empty() && line.back() == '\r' ? "\r\n" : eol);
}

// A section written afresh: its notes first, so they stay among its lines at the next
// save, then the bookmark's keys in their usual order, then every other key it had, in its
// order. A value without a key means nothing to any reader and is left out.
std::string freshSection(int n, const SaveItem& item, std::string_view eol) {
  const Section& section = item.section;
  static constexpr std::string_view Order[] = {"type", "name", "path", "host", "port"};
  std::string out = "[" + sectionName(n) + "]";
  out.append(eol);
  for (const std::string& note : item.notes) appendLine(out, note, eol);
  std::vector<bool> written(section.size(), false);
  auto line = [&](std::string_view key, const std::string& value) {
    appendLine(out, std::string(key) + "=" + value, eol);
  };
  for (const std::string_view key : Order) {
    for (std::size_t i = 0; i < section.size(); ++i) {
      if (written[i] || !sameName(section[i].first, key)) continue;
      line(key, section[i].second);
      written[i] = true;
      break;
    }
  }
  for (std::size_t i = 0; i < section.size(); ++i)
    if (!written[i] && !section[i].first.empty()) line(section[i].first, section[i].second);
  return out;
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
  cutTo(name, NameMax);
  b.display = std::string(tag) + name;

  std::string path = sectionValue(section, "path");
  std::string host = sectionValue(section, "host");
  std::string port = sectionValue(section, "port");
  // A TAB or CR inside a hand-edited value would end its field early in the record and shift
  // the fields behind it: the bookmark would open some other host. The value ends there for
  // the record; the section itself is saved as it was read.
  for (std::string* field : {&type, &path, &host, &port}) {
    const std::size_t end = field->find_first_of("\t\r\n");
    if (end != std::string::npos) field->resize(end);
  }
  // Too long for the word list: give up the least useful characters first, so the record
  // still reaches its host and port (the extra characters of a long type value, then the
  // end of the path, which could not be sent whole anyway, then host and port).
  constexpr std::size_t Separators = 5;  // three TABs, CR, LF
  auto size = [&] { return type.size() + path.size() + host.size() + port.size() + Separators; };
  if (size() > RecordMax) {
    type.resize(1);
    for (std::string* field : {&path, &host, &port}) {
      if (size() <= RecordMax) break;
      const std::size_t over = size() - RecordMax;
      field->resize(field->size() > over ? field->size() - over : 0);
    }
  }
  b.record = writeSiteRecord({type, path, host, port, "\r\n"});
  return b;
}

std::optional<Section> sectionFromEntry(std::string_view display, std::string_view record) {
  if (record.empty() || endsRecordField(record.front())) return std::nullopt;
  const char type = record.front();
  const SiteRecord fields = readSiteRecord(record);
  if (fields.reach == SiteRecord::Reach::NoSelector) return std::nullopt;
  const std::string_view path = fields.selector;
  const std::string_view host = fields.host;
  const std::string_view port = fields.port;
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

Loaded readSections(std::string_view text, std::string_view tn3270) {
  Loaded loaded;
  // One pass over the text, however many bookmarks it holds. Sections of the same name count
  // together, as every reader of the file takes them.
  std::vector<Section> byNumber(MaxSections + 1);
  std::vector<std::vector<std::string>> notes(MaxSections + 1);
  for (profile::Block& block : profile::splitBlocks(text)) {
    const std::optional<int> n = block.isSection ? bookmarkNumber(block.name) : std::nullopt;
    if (!n || *n < 1 || *n > MaxSections) continue;
    Section& section = byNumber[static_cast<std::size_t>(*n)];
    for (auto& entry : block.entries) section.push_back(std::move(entry));
    collectNotes(splitTail(block.text).body, notes[static_cast<std::size_t>(*n)]);
  }
  int n = 1;
  for (; n <= MaxSections; ++n) {
    Section& section = byNumber[static_cast<std::size_t>(n)];
    if (sectionValue(section, "type").empty()) break;
    Loaded::Item item;
    item.bookmark = bookmarkFromSection(section, tn3270);
    item.section = std::move(section);
    item.notes = std::move(notes[static_cast<std::size_t>(n)]);
    loaded.items.push_back(std::move(item));
  }
  loaded.next = n;
  return loaded;
}

Loaded loadSections(const std::string& file, std::string_view tn3270) {
  // One read of the file.
  const ProfileBatch batch(file);
  return readSections(batch.Text(), tn3270);
}

std::string rewriteSections(std::string_view text, const std::vector<SaveItem>& items,
                            int previousNext) {
  const int count = static_cast<int>(items.size());
  const std::string_view eol = lineEndOf(text);
  std::vector<bool> written(items.size() + 1, false);
  std::string out;
  out.reserve(text.size() + 128);
  for (const profile::Block& block : profile::splitBlocks(text)) {
    const std::optional<int> n = block.isSection ? bookmarkNumber(block.name) : std::nullopt;
    if (!n) {
      out.append(block.text);
      continue;
    }
    const std::string_view tail = splitTail(block.text).tail;
    if (*n < 1 || *n > count) {
      // Past the first gap a section is not ours to remove, nor is number 0, which no load
      // reads (a hand-made section the window never showed). Below the gap it is, with the
      // blank lines behind it (or every deletion would leave one more).
      out.append(*n == 0 || *n >= previousNext ? block.text : withoutLeadingBlankLines(tail));
      continue;
    }
    const auto at = static_cast<std::size_t>(*n);
    const SaveItem& item = items[at - 1];
    if (item.from == *n) {
      out.append(block.text);
      written[at] = true;
      continue;
    }
    // A second section of a name written anew goes: its keys would mix into the new ones.
    if (!written[at]) out.append(freshSection(*n, item, lineEndOf(block.text, eol)));
    out.append(tail);
    written[at] = true;
  }
  for (int n = 1; n <= count; ++n) {
    const auto at = static_cast<std::size_t>(n);
    if (written[at]) continue;
    // A last line without its line end gets one; a CR it ends with is the first half of it
    // (a whole line end behind that CR would make it part of the line's value).
    if (!out.empty() && out.back() != '\n') out.append(out.back() == '\r' ? "\n" : eol);
    out.append(freshSection(n, items[at - 1], eol));
  }
  // An editor's byte-order mark belongs to the file, not to the section it stood before.
  constexpr std::string_view mark = "\xEF\xBB\xBF";
  if (text.starts_with(mark) && !out.starts_with(mark)) out.insert(0, mark);
  return out;
}

int saveSections(const std::string& file, const std::vector<SaveItem>& items, int previousNext,
                 bool* written) {
  if (written != nullptr) *written = false;
  // The whole new text is made in memory and written back once: a crash or a full disk
  // leaves the old file whole.
  ProfileBatch batch(file);
  if (!batch.ok()) return previousNext;
  batch.Replace(rewriteSections(batch.Text(), items, previousNext));
  if (batch.Commit() == 0) return previousNext;
  if (written != nullptr) *written = true;
  return static_cast<int>(items.size()) + 1;
}

}  // namespace bookmarks
