#include "actions/SiteRequest.h"

#include "app/Limits.h"
#include "net/ItemTypes.h"
#include "platform/system/TextCut.h"

namespace {

// The field read last ended at a CR with more of the record after it (a bookmark's record
// ends in CR LF).
bool endsAtInnerCr(std::string_view rest) {
  return rest.starts_with('\r') && rest.size() > 1 && rest.substr(1) != "\n";
}

}  // namespace

bool requestEndsAtOnce(char type) {
  const ItemKind kind = itemKind(type);
  return kind != ItemKind::Search && kind != ItemKind::Binary && kind != ItemKind::Image;
}

SiteRequest readSiteRequest(std::string_view record) {
  using Reach = SiteRequest::Reach;
  SiteRequest r;
  const SiteRecord fields = readSiteRecord(record);
  if (fields.reach == Reach::NoSelector) return r;
  // The record's first character, even where the type field is empty and that is its TAB.
  r.type = record.front();
  r.request = fields.selector.substr(0, site::SelectorMax);
  if (requestEndsAtOnce(r.type)) r.request += "\r\n";
  r.reach = Reach::NoHost;
  if (fields.selector.size() > site::SelectorMax) return r;
  if (fields.reach == Reach::NoHost) {
    r.lineBreakInside = endsAtInnerCr(fields.rest);
    return r;
  }
  r.host = fields.host.substr(0, site::HostMax);
  r.reach = Reach::NoPort;
  if (fields.host.size() > site::HostMax) return r;
  if (fields.reach == Reach::NoPort) {
    r.lineBreakInside = endsAtInnerCr(fields.rest);
    return r;
  }
  r.portField = fields.port;
  r.port = r.portField.substr(0, site::PortMax);
  r.reach = Reach::Complete;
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
