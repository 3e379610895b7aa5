#include "documents/ViewLines.h"

#include <cstdio>
#include <memory>

#include "platform/controls/Edit.h"
#include "platform/system/Files.h"

std::vector<std::string> viewLines(const TEdit& view) {
  std::vector<std::string> lines;
  const int count = view.GetNumLines();
  lines.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) lines.push_back(view.GetLine(i, view.GetLineLength(i)));
  return lines;
}

ViewWrite writeViewText(std::string_view text, const std::string& path) {
  // Binary mode: the lines are the server's bytes and already end in CR LF as we write them.
  FilePtr file(std::fopen(path.c_str(), "wb"));
  if (!file) return ViewWrite::NotCreated;
  // Only a last line with text in it lacks its line end.
  const bool lastLineEnded = text.empty() || text.back() == '\n';
  bool ok = text.empty() || std::fwrite(text.data(), 1, text.size(), file.get()) == text.size();
  if (!lastLineEnded && std::fwrite("\r\n", 1, 2, file.get()) != 2) ok = false;
  if (std::fclose(file.release()) != 0) ok = false;
  return ok ? ViewWrite::Written : ViewWrite::WriteFailed;
}
