#include "platform/system/Profile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/system/Environment.h"
#include "platform/system/Files.h"

namespace {

constexpr std::string_view kLineEnd = "\r\n";
// Editors on some systems start a UTF-8 file with this mark; it belongs to no name.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trimBlanks(std::string_view s) {
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
  return s;
}

using profile::sameName;
using profile::Line;
using profile::LineKind;
using profile::splitLines;

// A section line names the section whether or not blanks stand around the name, in the file
// or in the name asked for: "[ Startup ]" is the section a write of " Startup" made.
bool opensSection(const Line& line, std::string_view section) {
  return line.kind == LineKind::Section && sameName(line.name, trimBlanks(section));
}

// Calls f(line) for every key line inside a section of the given name; a name may occur
// more than once in a hand-edited file, and all of its sections count.
template <typename F>
void forEachKeyIn(const std::vector<Line>& lines, std::string_view section, F f) {
  bool inside = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const Line& line = lines[i];
    if (line.kind == LineKind::Section) inside = opensSection(line, section);
    else if (inside && line.kind == LineKind::Key) {
      if (!f(i)) return;
    }
  }
}

std::string_view cutAtNul(std::string_view s) { return s.substr(0, s.find('\0')); }

// What a reader gets for a key: the value up to a NUL byte, without the blanks that then end
// it, so that the value written back reads the same again.
std::string storedValue(std::string_view value) { return std::string(trimBlanks(cutAtNul(value))); }

bool hasLineBreak(std::string_view s) { return s.find_first_of(kLineEnd) != std::string_view::npos; }

bool validSection(std::string_view s) { return !hasLineBreak(s) && s.find(']') == std::string_view::npos; }

bool validKey(std::string_view s) {
  const std::string_view t = trimBlanks(s);
  if (t.empty() || t.front() == '[' || t.front() == ';') return false;
  return !hasLineBreak(s) && s.find('=') == std::string_view::npos;
}

// ---- files ----

enum class ReadResult { Ok, Missing, Failed };

ReadResult readFile(const std::string& path, std::string& content) {
  content.clear();
  // Non-blocking, so a FIFO planted at the settings path cannot stall start-up.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return (errno == ENOENT || errno == ENOTDIR) ? ReadResult::Missing : ReadResult::Failed;
  struct stat st {};
  ReadResult result = ReadResult::Ok;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
      static_cast<unsigned long long>(st.st_size) > profile::MaxFileSize) {
    result = ReadResult::Failed;
  } else {
    char buf[8192];
    for (;;) {
      const ssize_t n = ::read(fd, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        result = ReadResult::Failed;
        break;
      }
      if (n == 0) break;
      content.append(buf, static_cast<std::size_t>(n));
      if (content.size() > profile::MaxFileSize) {
        result = ReadResult::Failed;
        break;
      }
    }
  }
  ::close(fd);
  if (result != ReadResult::Ok) content.clear();
  return result;
}

bool writeAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// The new content written over the file itself. The room for it is claimed first, so a full
// disk fails the write before any old byte is overwritten.
bool rewriteInPlace(const std::string& path, std::string_view content) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  if (ok && !content.empty())
    ok = ::posix_fallocate(fd, 0, static_cast<off_t>(content.size())) == 0;
  ok = ok && writeAll(fd, content) &&
       ::ftruncate(fd, static_cast<off_t>(content.size())) == 0 && ::fsync(fd) == 0;
  if (::close(fd) != 0) ok = false;
  return ok;
}

// Written to a temporary file beside the target first and renamed over it only when every
// byte is on disk, so a crash or a full disk leaves the old file as it was.
bool replaceFile(const std::string& path, std::string_view content) {
  std::string target = path;
  mode_t mode = S_IRUSR | S_IWUSR;
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0) {
    if (S_ISLNK(st.st_mode)) {
      // A settings file kept elsewhere and linked here stays linked: write the file itself.
      if (char* real = ::realpath(path.c_str(), nullptr)) {
        target = real;
        std::free(real);
        if (::stat(target.c_str(), &st) == 0) mode = st.st_mode & 07777;
      }
    } else {
      mode = st.st_mode & 07777;
    }
  }
  // The rename needs only a writable folder; a file its user made read-only must still stay
  // as it is, as a write into the file itself would.
  if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0 && errno != ENOENT)
    return false;

  std::string temp = target + ".XXXXXX";
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) {
    // A folder its user may not write into (a managed home) still lets the file itself be
    // written: then the whole new content goes into the file in place.
    if (errno == EACCES || errno == EPERM) return rewriteInPlace(target, content);
    return false;
  }
  bool ok = ::fchmod(fd, mode) == 0 && writeAll(fd, content) && ::fsync(fd) == 0;
  if (::close(fd) != 0) ok = false;
  if (ok && ::rename(temp.c_str(), target.c_str()) != 0) ok = false;
  if (!ok) {
    ::unlink(temp.c_str());
    return false;
  }
  // The rename itself reaches the disk with the directory.
  const int dirFd = ::open(parentDirectory(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
  return true;
}

// The name mkostemp gives a replacement of base: base, '.', six letters or digits.
bool isReplacementName(std::string_view name, std::string_view base) {
  constexpr std::size_t Suffix = 6;
  if (name.size() != base.size() + 1 + Suffix || !name.starts_with(base) || name[base.size()] != '.')
    return false;
  for (char c : name.substr(base.size() + 1)) {
    const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!alnum) return false;
  }
  return true;
}

}  // namespace

void RemoveStaleReplacements(const std::string& file) {
  const std::size_t slash = file.rfind('/');
  const std::string base = slash == std::string::npos ? file : file.substr(slash + 1);
  if (base.empty()) return;
  removeOwnFiles(parentDirectory(file),
                 [&base](std::string_view name) { return isReplacementName(name, base); });
}

namespace profile {

Line classifyLine(std::string_view raw, bool fileStart) {
  Line line;
  line.raw = raw;
  std::string_view body = raw;
  if (fileStart && body.starts_with(kByteOrderMark)) body.remove_prefix(kByteOrderMark.size());
  if (!body.empty() && body.back() == '\n') body.remove_suffix(1);
  if (!body.empty() && body.back() == '\r') body.remove_suffix(1);
  line.body = body;
  const std::string_view lead = trimBlanks(body);
  if (lead.empty() || lead.front() == ';') return line;
  if (lead.front() == '[') {
    std::string_view name = lead.substr(1);
    name = name.substr(0, name.find(']'));
    line.kind = LineKind::Section;
    line.name = trimBlanks(name);
    return line;
  }
  const std::size_t eq = body.find('=');
  if (eq == std::string_view::npos) return line;
  line.kind = LineKind::Key;
  line.name = trimBlanks(body.substr(0, eq));
  line.value = trimBlanks(body.substr(eq + 1));
  return line;
}

std::vector<Line> splitLines(std::string_view text, bool fileStart) {
  std::vector<Line> lines;
  while (!text.empty()) {
    const std::size_t lf = text.find('\n');
    const std::size_t end = lf == std::string_view::npos ? text.size() : lf + 1;
    lines.push_back(classifyLine(text.substr(0, end), fileStart && lines.empty()));
    text.remove_prefix(end);
  }
  return lines;
}

std::string_view lineEndOf(std::string_view text, std::string_view otherwise) {
  const std::size_t lf = text.find('\n');
  if (lf == std::string_view::npos) return otherwise;
  return lf > 0 && text[lf - 1] == '\r' ? "\r\n" : "\n";
}

bool sameName(std::string_view a, std::string_view b) {
  auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

std::optional<std::string> findValue(std::string_view text, std::string_view section,
                                     std::string_view key) {
  const std::vector<Line> lines = splitLines(text);
  std::optional<std::string> found;
  const std::string_view wanted = trimBlanks(key);
  forEachKeyIn(lines, section, [&](std::size_t i) {
    if (!sameName(lines[i].name, wanted)) return true;
    found = storedValue(lines[i].value);
    return false;
  });
  return found;
}

std::vector<std::pair<std::string, std::string>> sectionEntries(std::string_view text,
                                                                std::string_view section) {
  const std::vector<Line> lines = splitLines(text);
  std::vector<std::pair<std::string, std::string>> entries;
  forEachKeyIn(lines, section, [&](std::size_t i) {
    entries.emplace_back(std::string(lines[i].name), storedValue(lines[i].value));
    return true;
  });
  return entries;
}

std::vector<Block> splitBlocks(std::string_view text) {
  const std::vector<Line> lines = splitLines(text);
  std::vector<Block> blocks(1);
  const char* start = text.data();
  auto close = [&](const char* end) { blocks.back().text = std::string_view(start, end - start); };
  for (const Line& line : lines) {
    if (line.kind == LineKind::Section) {
      close(line.raw.data());
      start = line.raw.data();
      blocks.push_back({true, line.name, {}, {}});
    } else if (line.kind == LineKind::Key) {
      blocks.back().entries.emplace_back(std::string(line.name), storedValue(line.value));
    }
  }
  close(text.data() + text.size());
  return blocks;
}

int leadingNumber(std::string_view value) {
  long long n = 0;
  for (char c : value) {
    if (c < '0' || c > '9') break;
    n = n * 10 + (c - '0');
    if (n > INT_MAX) return INT_MAX;
  }
  return static_cast<int>(n);
}

std::optional<std::string> applyWrite(std::string_view text, const char* section,
                                      const char* key, const char* value) {
  if (!section || !validSection(section)) return std::nullopt;
  if (key && !validKey(key)) return std::nullopt;
  if (key && value && hasLineBreak(value)) return std::nullopt;

  const std::vector<Line> lines = splitLines(text);
  const std::string_view lineEnd = lineEndOf(text);
  std::vector<bool> drop(lines.size(), false);
  std::string out;
  out.reserve(text.size() + 64);

  if (!key) {
    bool inside = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].kind == LineKind::Section) inside = opensSection(lines[i], section);
      drop[i] = inside;
    }
    for (std::size_t i = 0; i < lines.size(); ++i)
      if (!drop[i]) out.append(lines[i].raw);
    return out;
  }

  const std::string_view wanted = trimBlanks(key);
  if (!value) {
    forEachKeyIn(lines, section, [&](std::size_t i) {
      if (sameName(lines[i].name, wanted)) drop[i] = true;
      return true;
    });
    for (std::size_t i = 0; i < lines.size(); ++i)
      if (!drop[i]) out.append(lines[i].raw);
    return out;
  }

  // An existing key keeps its own spelling and everything up to its '='.
  std::optional<std::size_t> keyLine;
  forEachKeyIn(lines, section, [&](std::size_t i) {
    if (!sameName(lines[i].name, wanted)) return true;
    keyLine = i;
    return false;
  });
  if (keyLine) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (i != *keyLine) {
        out.append(lines[i].raw);
        continue;
      }
      // The raw line up to its '=' keeps a byte-order mark in front of it, and the line its
      // own line end.
      const Line& line = lines[i];
      const std::size_t lead = static_cast<std::size_t>(line.body.data() - line.raw.data());
      out.append(line.raw.substr(0, lead + line.body.find('=') + 1));
      out.append(value);
      const std::string_view ownEnd = line.raw.substr(lead + line.body.size());
      out.append(ownEnd.empty() ? lineEnd : ownEnd);
    }
    return out;
  }

  // A new key goes behind the last non-blank line of the first section of that name, so
  // blank lines that separate sections stay where they are.
  std::optional<std::size_t> insertAfter;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (!opensSection(lines[i], section)) continue;
    insertAfter = i;
    for (std::size_t j = i + 1; j < lines.size() && lines[j].kind != LineKind::Section; ++j)
      if (!trimBlanks(lines[j].body).empty()) insertAfter = j;
    break;
  }
  std::string newLine = std::string(key) + "=" + value + std::string(lineEnd);
  // A last line without its line end gets one; a CR it ends with is the first half of it
  // (another CR LF behind it would make the CR part of the line's text: "[Startup\r" would
  // no longer open the section the new key goes into).
  auto appendEnded = [&](std::string_view raw) {
    out.append(raw);
    if (!raw.empty() && raw.back() == '\n') return;
    out.append(!raw.empty() && raw.back() == '\r' ? std::string_view("\n") : lineEnd);
  };
  if (insertAfter) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (i == *insertAfter) {
        appendEnded(lines[i].raw);
        out.append(newLine);
      } else {
        out.append(lines[i].raw);
      }
    }
    return out;
  }
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i + 1 == lines.size()) appendEnded(lines[i].raw);
    else out.append(lines[i].raw);
  }
  out.append("[").append(section).append("]").append(lineEnd);
  out.append(newLine);
  return out;
}

}  // namespace profile

int GetPrivateProfileString(const std::string& section, const std::string& key,
                            const std::string& def, std::string& out, int size,
                            const std::string& file) {
  out.clear();
  if (size <= 0) return 0;
  std::string content;
  std::optional<std::string> value;
  if (readFile(file, content) == ReadResult::Ok) value = profile::findValue(content, section, key);
  std::string_view result = value ? std::string_view(*value) : cutAtNul(def);
  out.assign(result.substr(0, static_cast<std::size_t>(size) - 1));
  return static_cast<int>(out.size());
}

int GetPrivateProfileInt(const std::string& section, const std::string& key, int def,
                         const std::string& file) {
  std::string content;
  if (readFile(file, content) != ReadResult::Ok) return def;
  const std::optional<std::string> value = profile::findValue(content, section, key);
  return value ? profile::leadingNumber(*value) : def;
}

int WritePrivateProfileString(const char* section, const char* key, const char* value,
                              const std::string& file) {
  if (file.empty()) return 0;
  std::string content;
  const ReadResult read = readFile(file, content);
  // A file we could not read is never replaced: that would lose whatever it holds.
  if (read == ReadResult::Failed) return 0;
  const std::optional<std::string> updated = profile::applyWrite(content, section, key, value);
  if (!updated) return 0;
  if (read == ReadResult::Ok && *updated == content) return 1;
  if (read == ReadResult::Missing && updated->empty()) return 1;  // nothing to remove
  return replaceFile(file, *updated) ? 1 : 0;
}

ProfileBatch::ProfileBatch(std::string file) : file_(std::move(file)) {
  if (file_.empty()) return;
  const ReadResult read = readFile(file_, original_);
  readable_ = read != ReadResult::Failed;
  existed_ = read == ReadResult::Ok;
  content_ = original_;
}

std::vector<std::pair<std::string, std::string>> ProfileBatch::GetSection(
    const std::string& section) const {
  return profile::sectionEntries(content_, section);
}

int ProfileBatch::Write(const char* section, const char* key, const char* value) {
  if (!readable_) return 0;
  std::optional<std::string> updated = profile::applyWrite(content_, section, key, value);
  if (!updated) return 0;
  content_ = std::move(*updated);
  return 1;
}

int ProfileBatch::Commit() {
  if (!readable_) return 0;
  if (existed_ ? content_ == original_ : content_.empty()) return 1;
  if (!replaceFile(file_, content_)) return 0;
  original_ = content_;
  existed_ = true;
  return 1;
}

std::vector<std::pair<std::string, std::string>> GetPrivateProfileSection(
    const std::string& section, const std::string& file) {
  std::string content;
  if (readFile(file, content) != ReadResult::Ok) return {};
  return profile::sectionEntries(content, section);
}
