#pragma once
// The site record: the string a list window keeps for each of its entries, from which the
// entry's request is made again. Its fields are the item type, TAB, the selector, TAB, the
// host, TAB, the port, and whatever follows (further fields, or the CR LF of a bookmark). The
// word lists store the string; this is the one place that splits it into fields and puts
// them together.

#include <cstddef>
#include <string>
#include <string_view>

// A field of a stored site record ends at TAB, CR, LF or NUL: the record is a C string to the
// word list and may still carry the CR LF its menu line came with.
constexpr bool endsRecordField(char c) { return c == '\t' || c == '\r' || c == '\n' || c == '\0'; }

struct SiteRecord {
  // How far a record could be read: a field is there only behind the TAB that ends the one
  // before it.
  enum class Reach { NoSelector, NoHost, NoPort, Complete };

  // The text before the first TAB: the item type, one character (a hand-edited bookmark's
  // type value may bring more, of which only the first counts).
  std::string_view type;
  std::string_view selector;
  std::string_view host;
  std::string_view port;
  // What follows the last field read, from the character that ended it: further fields
  // ("\t+"), a line end, or the rest of a field that ended early.
  std::string_view rest = {};
  Reach reach = Reach::Complete;
};

// The fields of a record, as views into it. The record is read as a C string: a NUL ends it.
// The fields are not cut; whoever sends them keeps them to its capacities.
SiteRecord readSiteRecord(std::string_view record);

// The record of these fields: type, then each field the reach holds after a TAB, then the
// rest. What readSiteRecord read writes the record again, byte for byte.
std::string writeSiteRecord(const SiteRecord& fields);
