#include "browser/FetchText.h"

#include <array>
#include <limits>

namespace {

// The leading integer of text: an optional minus sign and digits, 0 when there are none.
// Very long digit runs saturate rather than wrap, so that no digit run a server sends can
// pass for one of the codes that mean something (-200, 200 ...).
int leadingInteger(std::string_view text) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && text[i] == '-') {
    negative = true;
    ++i;
  }
  constexpr int Most = std::numeric_limits<int>::max();
  int value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    const int digit = text[i] - '0';
    value = value > (Most - digit) / 10 ? Most : value * 10 + digit;
  }
  return negative ? -value : value;
}

// The lines that carry one field of an entry.
bool isEntryCode(int code) { return code == -200 || code == -503 || code == -508 || code == -522; }

}  // namespace

std::string_view spinnerText(int j) {
  static constexpr std::array<std::string_view, 4> texts = {
      "\\ receiving response \\", "| receiving response |", "/ receiving response /",
      "- receiving response -"};
  return texts[static_cast<std::size_t>(j & 3)];
}

int nextSpinnerStep(int j) { return (j + 1) & 3; }

std::string_view TransferSpinner::step() {
  const std::string_view text = spinnerText(j_);
  j_ = nextSpinnerStep(j_);
  return text;
}

std::string_view withoutLineEnd(std::string_view line) {
  if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

bool isEndMark(std::string_view line) {
  if (line.empty() || line[0] != '.') return false;
  return line.size() == 1 || line[1] == '\r' || line[1] == '\n' || line[1] == '\0';
}

const std::string& csoSeparator() {
  static const std::string separator =
      std::string(fetchtext::CsoSeparatorDashes, '-') + std::string(fetchtext::NewLine);
  return separator;
}

CsoStep formatCsoLine(std::string_view line, int& currentPerson) {
  CsoStep step;
  line = withoutLineEnd(line);
  const int code = leadingInteger(line);
  if (line.size() > fetchtext::CsoLineMax) line = line.substr(0, fetchtext::CsoLineMax);

  const std::size_t firstColon = line.find(':');
  const bool hasColon = firstColon != std::string_view::npos;
  const std::string_view afterFirst = hasColon ? line.substr(firstColon + 1) : std::string_view{};
  const int thePerson = hasColon ? leadingInteger(afterFirst) : 0;
  const std::size_t secondColon = hasColon ? afterFirst.find(':') : std::string_view::npos;
  const bool hasSecond = secondColon != std::string_view::npos;
  const std::string_view afterSecond = hasSecond ? afterFirst.substr(secondColon + 1)
                                                 : std::string_view{};
  const std::string newline(fetchtext::NewLine);

  if (isEntryCode(code)) {
    if (thePerson != currentPerson) {
      ++step.counted;
      step.pieces.push_back(csoSeparator());
      currentPerson = thePerson;
    }
    // A field line without its second colon carries no field text; it still shows as a line.
    ++step.counted;
    step.pieces.emplace_back(afterSecond);
    step.pieces.push_back(newline);
    return step;
  }

  if (code != 200) {
    ++step.counted;
    step.pieces.emplace_back(hasColon ? afterFirst : line);
    step.pieces.push_back(newline);
  }

  if (code >= 200) {
    ++step.counted;
    // The usual final line ("200:Ok.") has no second colon and adds nothing.
    if (hasSecond) {
      step.pieces.emplace_back(afterSecond);
      step.pieces.push_back(newline);
    }
    step.last = true;
  }
  return step;
}

std::vector<std::string> finishCso(int currentPerson) {
  if (currentPerson == 0) return {};
  return {csoSeparator()};
}
