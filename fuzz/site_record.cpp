// Site records read into their fields and as item dispatch reads them, and bookmark sections
// as the bookmark window turns them into records and back. The input is read three ways: as
// one record, as the key=value lines of one bookmark section, and as a whole settings file
// that a save rewrites.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzCheck.h"
#include "actions/SiteRequest.h"
#include "bookmarks/BookmarkStore.h"
#include "net/SiteRecord.h"

namespace {

const std::string_view FieldEnds("\t\r\n\0", 4);

void checkRecord(std::string_view record) {
  const SiteRequest r = readSiteRequest(record);
  const std::string_view cut = record.substr(0, record.find('\0'));
  const SiteRecord fields = readSiteRecord(record);
  require(writeSiteRecord(fields) == cut, "a record's fields written again give the record");
  require(!holdsAny(fields.selector, FieldEnds) && !holdsAny(fields.host, FieldEnds) &&
              !holdsAny(fields.port, FieldEnds),
          "no field of a record holds a TAB, CR, LF or NUL");
  const std::size_t firstTab = cut.find('\t');
  if (firstTab == std::string_view::npos) {
    require(r.reach == SiteRequest::Reach::NoSelector, "a record without a TAB opens nothing");
    return;
  }
  require(r.reach != SiteRequest::Reach::NoSelector, "a record with a TAB has a selector");
  require(r.type == cut.front(), "the type is the record's first character");

  std::string_view selector = r.request;
  if (requestEndsAtOnce(r.type)) {
    require(selector.size() >= 2 && selector.substr(selector.size() - 2) == "\r\n",
            "the request line of this type ends with CR LF");
    selector.remove_suffix(2);
  }
  require(!holdsAny(selector, FieldEnds) && !holdsAny(r.host, FieldEnds) &&
              !holdsAny(r.port, FieldEnds),
          "no field holds a TAB, CR, LF or NUL");
  require(selector.size() <= site::SelectorMax && r.host.size() <= site::HostMax &&
              r.port.size() <= site::PortMax,
          "fields keep to their capacities");

  // The fields are the record's own, in order: put back together they begin the record.
  std::string rebuilt(selector);
  if (r.reach != SiteRequest::Reach::NoHost) rebuilt += "\t" + r.host;
  if (r.reach == SiteRequest::Reach::Complete) rebuilt += "\t" + r.port;
  require(cut.substr(firstTab + 1, rebuilt.size()) == rebuilt,
          "the fields are the record's, in order");
  // A host is read only behind a whole selector, a port only behind a whole host.
  if (r.reach != SiteRequest::Reach::NoHost)
    require(cut.size() > firstTab + 1 + selector.size() &&
                cut[firstTab + 1 + selector.size()] == '\t',
            "a host follows the selector's TAB");
}

// The input's lines as a section: each line with a '=' is a key and its value, cut at a NUL
// as the settings file's reader cuts it.
bookmarks::Section sectionOf(std::string_view text) {
  bookmarks::Section section;
  for (const std::string_view line : linesOf(text)) {
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    const std::string_view value = line.substr(eq + 1);
    section.emplace_back(std::string(line.substr(0, eq)),
                         std::string(value.substr(0, value.find('\0'))));
  }
  return section;
}

void checkBookmark(const bookmarks::Section& section, std::string_view tn3270) {
  const std::optional<bookmarks::Bookmark> b = bookmarks::bookmarkFromSection(section, tn3270);
  if (!b) return;
  require(b->display.size() >= 5 && b->display.size() <= 79,
          "a bookmark shows a tag and a name in at most 79 characters");
  require(b->display[0] == '[' && b->display[2] == ']' && b->display[3] == ' ',
          "a bookmark's display text starts with a tag");
  require(b->record.size() <= bookmarks::RecordMax, "a bookmark's record fits the word list");
  require(b->record.size() >= 2 && b->record.substr(b->record.size() - 2) == "\r\n",
          "a bookmark's record ends with CR LF");
  const std::string type = bookmarks::sectionValue(section, "type");
  require(b->record.front() == type.front(), "a bookmark's record starts with its type");
  // Type, path, host and port, each in a field of its own.
  const std::string_view fields = std::string_view(b->record).substr(0, b->record.size() - 2);
  require(std::count(fields.begin(), fields.end(), '\t') == 3 && !holdsAny(fields, "\r\n"),
          "a bookmark's record holds four fields");

  const std::string path = bookmarks::sectionValue(section, "path");
  const std::string host = bookmarks::sectionValue(section, "host");
  const std::string port = bookmarks::sectionValue(section, "port");
  // What the lists show is the section's own text, shortened at most: the name cut to fit,
  // a field cut at a TAB, CR or LF inside it or to fit the word list. Only a bookmark shown
  // whole can be saved back from its entry (one shortened is saved as its section was read).
  const std::string name = bookmarks::sectionValue(section, "name");
  const std::string_view shownName = std::string_view(b->display).substr(bookmarks::TagLen);
  require(std::string_view(name).starts_with(shownName), "a bookmark shows the start of its name");
  const std::string_view recordFields[] = {type, path, host, port};
  std::string_view rest = fields;
  bool whole = shownName == name;
  for (const std::string_view value : recordFields) {
    const std::string_view field = rest.substr(0, rest.find('\t'));
    rest.remove_prefix(std::min(rest.size(), field.size() + 1));
    require(value.starts_with(field), "a bookmark's record holds the start of each value");
    whole = whole && field == value;
  }
  if (!whole) return;

  // Saved again, the bookmark gives back the section it came from.
  const std::optional<bookmarks::Section> saved =
      bookmarks::sectionFromEntry(b->display, b->record);
  if (host.empty() || port.empty()) {
    require(!saved, "a bookmark without a host or a port is not saved");
    return;
  }
  require(saved.has_value(), "a whole bookmark is saved");
  require(bookmarks::sectionValue(*saved, "type") == type.substr(0, 1),
          "the saved type is the first character of the read one");
  require(bookmarks::sectionValue(*saved, "path") == path &&
              bookmarks::sectionValue(*saved, "host") == host &&
              bookmarks::sectionValue(*saved, "port") == port,
          "path, host and port are saved as they were read");
  if (!holdsAny(name, std::string_view("\r\0", 2)))
    require(bookmarks::sectionValue(*saved, "name") == name, "the name is saved as it was read");

  // Opened, the bookmark asks for what the section names.
  // (A selector or host too long to send ends the record, as in a menu.)
  if (host.size() > site::HostMax || path.size() > site::SelectorMax ||
      port.size() > site::PortMax)
    return;
  const SiteRequest r = readSiteRequest(b->record);
  require(r.reach == SiteRequest::Reach::Complete && r.host == host && r.port == port &&
              r.request.substr(0, path.size()) == path,
          "a bookmark opens the host, port and selector it names");
}

// The input as a whole settings file. Saved with every bookmark under its own number, it
// comes back byte for byte; saved with the first one deleted, the others read back as the
// same bookmarks under the numbers before theirs, and every line outside the bookmark
// sections stays.
void checkSettingsFile(std::string_view text) {
  const bookmarks::Loaded loaded = bookmarks::readSections(text, "x3270");
  std::vector<bookmarks::SaveItem> kept;
  for (std::size_t i = 0; i < loaded.items.size(); ++i)
    kept.emplace_back(static_cast<int>(i) + 1, loaded.items[i].section, loaded.items[i].notes);
  require(bookmarks::rewriteSections(text, kept, loaded.next) == text,
          "a save without a change gives the file back byte for byte");
  if (kept.empty()) return;

  kept.erase(kept.begin());
  const std::string after = bookmarks::rewriteSections(text, kept, loaded.next);
  const bookmarks::Loaded again = bookmarks::readSections(after, "x3270");
  require(again.items.size() >= kept.size(), "every bookmark left is read back");
  for (std::size_t i = 0; i < kept.size(); ++i) {
    const auto& before = loaded.items[i + 1];
    const auto& now = again.items[i];
    for (const char* key : {"type", "name", "path", "host", "port"})
      require(bookmarks::sectionValue(before.section, key) ==
                  bookmarks::sectionValue(now.section, key),
              "a renumbered bookmark keeps its values");
    require(before.notes == now.notes, "a renumbered bookmark keeps its notes");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  checkRecord(text);
  const bookmarks::Section section = sectionOf(text);
  checkBookmark(section, "");
  checkBookmark(section, "x3270");
  checkSettingsFile(text);
  return 0;
}
