#include "actions/SiteRequest.h"

#include "app/Limits.h"
#include "net/ItemTypes.h"
#include "net/MenuEntry.h"
#include "platform/system/TextCut.h"

namespace {

// Copies the field that starts at pos, at most max characters; pos is left on the character
// that ended it (npos at the end of the record).
std::string takeField(std::string_view record, std::size_t& pos, std::size_t max) {
  std::string field;
  while (pos < record.size() && field.size() < max && !endsRecordField(record[pos])) field.push_back(record[pos++]);
  return field;
}

bool atTab(std::string_view record, std::size_t pos) { return pos < record.size() && record[pos] == '\t'; }

// A CR at pos that does not end the record (a bookmark's record ends in CR LF).
bool atInnerCr(std::string_view record, std::size_t pos) {
  if (pos >= record.size() || record[pos] != '\r') return false;
  const std::string_view after = record.substr(pos + 1);
  return !after.empty() && after != "\n";
}

}  // namespace

bool requestEndsAtOnce(char type) {
  const ItemKind kind = itemKind(type);
  return kind != ItemKind::Search && kind != ItemKind::Binary && kind != ItemKind::Image;
}

SiteRequest readSiteRecord(std::string_view record) {
  SiteRequest r;
  const std::size_t firstTab = record.find('\t');
  // A record is read like a C string: a NUL ends it.
  const std::size_t nul = record.find('\0');
  if (nul != std::string_view::npos) record = record.substr(0, nul);
  if (record.empty() || firstTab == std::string_view::npos || firstTab >= record.size()) return r;
  r.type = record.front();
  std::size_t pos = firstTab + 1;
  r.request = takeField(record, pos, site::SelectorMax);
  if (requestEndsAtOnce(r.type)) r.request += "\r\n";
  r.reach = SiteRequest::Reach::NoHost;
  r.lineBreakInside = atInnerCr(record, pos);
  if (!atTab(record, pos)) return r;
  ++pos;
  r.host = takeField(record, pos, site::HostMax);
  r.reach = SiteRequest::Reach::NoPort;
  r.lineBreakInside = atInnerCr(record, pos);
  if (!atTab(record, pos)) return r;
  ++pos;
  r.portField = takeField(record, pos, record.size());
  r.port = r.portField.substr(0, site::PortMax);
  r.reach = SiteRequest::Reach::Complete;
  return r;
}

std::string titleFromEntry(std::string_view entryText) {
  const std::size_t bracket = entryText.find(']');
  std::string_view title = bracket == std::string_view::npos ? entryText : entryText.substr(bracket + 1);
  // A cut inside a UTF-8 character would make the whole title invalid UTF-8, and the window
  // would then show it as Latin-1.
  title = title.substr(0, utf8CutPoint(title, limits::TitleLen));
  return std::string(title);
}
