#include "net/SiteRecord.h"

namespace {

// The field that starts at pos; pos is left on the character that ended it.
std::string_view takeField(std::string_view record, std::size_t& pos) {
  const std::size_t start = pos;
  while (pos < record.size() && !endsRecordField(record[pos])) ++pos;
  return record.substr(start, pos - start);
}

// Whether the field that ended at pos is followed by another: pos is then moved past the TAB.
bool nextField(std::string_view record, std::size_t& pos) {
  if (pos >= record.size() || record[pos] != '\t') return false;
  ++pos;
  return true;
}

}  // namespace

SiteRecord readSiteRecord(std::string_view record) {
  record = record.substr(0, record.find('\0'));
  SiteRecord r;
  const std::size_t firstTab = record.find('\t');
  if (firstTab == std::string_view::npos) {
    r.type = record;
    r.reach = SiteRecord::Reach::NoSelector;
    return r;
  }
  r.type = record.substr(0, firstTab);
  std::size_t pos = firstTab + 1;
  r.selector = takeField(record, pos);
  r.reach = SiteRecord::Reach::NoHost;
  if (nextField(record, pos)) {
    r.host = takeField(record, pos);
    r.reach = SiteRecord::Reach::NoPort;
    if (nextField(record, pos)) {
      r.port = takeField(record, pos);
      r.reach = SiteRecord::Reach::Complete;
    }
  }
  r.rest = record.substr(pos);
  return r;
}

std::string writeSiteRecord(const SiteRecord& fields) {
  using Reach = SiteRecord::Reach;
  std::string record;
  record.reserve(fields.type.size() + fields.selector.size() + fields.host.size() +
                 fields.port.size() + fields.rest.size() + 3);
  record.append(fields.type);
  if (fields.reach >= Reach::NoHost) record.append("\t").append(fields.selector);
  if (fields.reach >= Reach::NoPort) record.append("\t").append(fields.host);
  if (fields.reach >= Reach::Complete) record.append("\t").append(fields.port);
  record.append(fields.rest);
  return record;
}
