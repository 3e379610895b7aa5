#include "documents/ViewLines.h"

#include <cstdio>
#include <optional>
#include <utility>

#include "platform/controls/Edit.h"

std::vector<std::string> viewLines(const TEdit& view) {
  std::vector<std::string> lines;
  const int count = view.GetNumLines();
  lines.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) lines.push_back(view.GetLine(i, view.GetLineLength(i)));
  return lines;
}

namespace {
// Writes text to file as lines each followed by CR LF. Only a last line with text in it lacks
// its line end: the lines are the server's bytes and already end in CR LF as we write them.
bool writeLines(std::string_view text, const ReplacingFile& file) {
  const bool lastLineEnded = text.empty() || text.back() == '\n';
  bool ok = text.empty() || std::fwrite(text.data(), 1, text.size(), file.file()) == text.size();
  if (!lastLineEnded && std::fwrite("\r\n", 1, 2, file.file()) != 2) ok = false;
  return ok;
}
}  // namespace

ViewWrite writeViewText(std::string_view text, const std::string& path) {
  std::optional<ReplacingFile> file = ReplacingFile::create(path, "save", SaveRules);
  if (!file) return ViewWrite::NotCreated;
  // A failed write leaves the file to go with file.
  if (!writeLines(text, *file) || !file->commit()) return ViewWrite::WriteFailed;
  return ViewWrite::Written;
}

ViewWrite writeViewTextBeside(std::string_view text, const std::string& path, std::string& part) {
  part.clear();
  std::optional<ReplacingFile> file = ReplacingFile::create(path, "save", SaveRules);
  if (!file) return ViewWrite::NotCreated;
  if (!writeLines(text, *file)) return ViewWrite::WriteFailed;
  std::optional<std::string> kept = file->keep();
  if (!kept) return ViewWrite::WriteFailed;
  part = std::move(*kept);
  return ViewWrite::Written;
}
