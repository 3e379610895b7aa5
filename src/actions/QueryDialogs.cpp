// Asking for search words or a CSO name, then opening the answer in a new browser window.

#include "actions/QueryDialogs.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <variant>

#include "actions/ActionDialogs.h"
#include "actions/Queries.h"
#include "app/AppState.h"
#include "app/TMainWindow.h"
#include "net/GopherUrl.h"
#include "platform/system/Types.h"

namespace {
// The most bytes the query field takes.
constexpr int QueryFieldMax = static_cast<int>(limits::QueryLen);

// The pending item's address with the words sent: a window made from it fetches the same
// answer again.
void addressWithWords(std::string_view words) {
  AppState& s = app();
  const auto parsed = parseGopherUrl(s.ADDRESS);
  const auto* url = std::get_if<GopherUrl>(&parsed);
  if (url == nullptr) return;
  GopherUrl item = *url;
  item.search = std::string(words);
  s.ADDRESS = gopherAddress(item);
}
}  // namespace

void openPendingRequest(TMainWindow& frame) {
  AppState& s = app();
  s.BOOKWINDOW = 0;
  TMainWindow* target = s.CALLWINDOW ? s.CALLWINDOW : &frame;
  target->CreateChild();
}

void runSearchQuery(TMainWindow& frame, const std::optional<std::string>& words) {
  AppState& s = app();
  s.ITEMFLAG = '1';
  // Each search starts with an empty field: an earlier query is never proposed.
  std::string buffer = words.value_or(std::string());
  // A TAB in the words would open a further field of the request: the field shows it as the
  // blank it is sent as.
  if (!words && askForText(frame, queries::SearchCaption, queries::SearchPrompt, buffer,
                           QueryFieldMax, FieldTabs::AsBlanks) != IDOK)
    return;
  s.COMD = searchRequest(s.COMD, buffer);
  // The words as sent: the first line, TABs as blanks.
  std::string sent(toFirstLineEnd(buffer));
  std::replace(sent.begin(), sent.end(), '\t', ' ');
  addressWithWords(sent);
  openPendingRequest(frame);
}

void runCsoQuery(TMainWindow& frame, const std::optional<std::string>& name) {
  AppState& s = app();
  s.ITEMFLAG = '1';
  std::string buffer = name.value_or(std::string());
  if (!name && askForText(frame, queries::CsoCaption, queries::CsoPrompt, buffer, QueryFieldMax) != IDOK)
    return;
  s.ITEMFLAG = '2';
  // The item's selector plays no part in a CSO query.
  s.COMD = csoRequest(buffer);
  addressWithWords(toFirstLineEnd(buffer));
  openPendingRequest(frame);
}
