#include "actions/Retrieval.h"

#include <cstdio>

#include "platform/system/TextCut.h"

std::string joinWorkingDirectory(std::string_view dir, std::string_view name) {
  std::string path(dir);
  if (path.empty() || (path.back() != '/' && path.back() != '\\')) path.push_back('/');
  path.append(name);
  return path;
}

std::string_view lastPathComponent(std::string_view selector) {
  std::size_t cut = selector.rfind('\\');
  if (cut == std::string_view::npos) cut = selector.rfind('/');
  if (cut == std::string_view::npos) return selector;
  return selector.substr(cut + 1);
}

std::string proposeBinaryPath(std::string_view workingDir, std::string_view selector) {
  return joinWorkingDirectory(workingDir, lastPathComponent(selector));
}

std::optional<std::string> imageExtension(std::string_view selector) {
  const std::size_t dot = selector.rfind('.');
  if (dot == std::string_view::npos) return std::string();
  const std::string_view ext = selector.substr(dot + 1);
  for (const char c : ext)
    if (c == '/' || c == '\\' || isControlByte(c)) return std::nullopt;
  return std::string(ext);
}

std::optional<std::string> imageTempPath(std::string_view workingDir, std::string_view baseName,
                                         int number, std::string_view selector) {
  const std::optional<std::string> ext = imageExtension(selector);
  if (!ext) return std::nullopt;
  char digits[16];
  std::snprintf(digits, sizeof digits, "%02x", static_cast<unsigned>(number));
  std::string name(baseName);
  name += digits;
  if (selector.find('.') != std::string_view::npos) {
    name.push_back('.');
    name += *ext;
  }
  return joinWorkingDirectory(workingDir, name);
}

