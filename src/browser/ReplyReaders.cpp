#include "browser/ReplyReaders.h"

#include <optional>
#include <utility>

#include "browser/FetchText.h"

MenuReader::MenuReader(std::string tn3270, AddEntry add)
    : tn3270_(std::move(tn3270)), add_(std::move(add)) {}

bool MenuReader::takeLine(std::string_view line) {
  std::optional<MenuEntry> entry = parseMenuLine(line, tn3270_);
  if (!entry) return true;
  ++count_;
  if (!full_ && !add_(std::move(*entry))) full_ = true;
  return true;
}

TextReader::TextReader(PutOut put) : put_(std::move(put)) {}

bool TextReader::takeLine(std::string_view line) {
  if (isEndMark(line)) return false;
  ++count_;
  put_(withoutLineEnd(line));
  put_(fetchtext::NewLine);
  return true;
}

CsoReader::CsoReader(PutOut put) : put_(std::move(put)) {}

bool CsoReader::takeLine(std::string_view line) {
  const CsoStep step = formatCsoLine(line, currentPerson_);
  count_ += step.counted;
  for (const std::string& piece : step.pieces) put_(piece);
  return !step.last;
}

void CsoReader::finish() {
  for (const std::string& piece : finishCso(currentPerson_)) put_(piece);
}
