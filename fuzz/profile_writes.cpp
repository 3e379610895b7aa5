// The settings file layer: a sequence of writes applied to a file body, on the text and to a
// real file in one batch, after which the file holds the text, every key written reads back
// as written (through the file operations as well as on the text, as a number too), every
// line the writes did not aim at is still there, in order, and lines written end as the
// file's own lines do.
//
// Input: the file body, then "\0\0", then writes separated by "\0". A write is
// section "\x01" key "\x01" value; without its second "\x01" it removes the key.

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzCheck.h"
#include "platform/system/Profile.h"

namespace {

struct Write {
  std::string section;
  std::string key;
  std::optional<std::string> value;  // nothing: remove the key
};

std::vector<std::string_view> split(std::string_view s, std::string_view by) {
  std::vector<std::string_view> parts;
  for (;;) {
    const std::size_t at = s.find(by);
    parts.push_back(s.substr(0, at));
    if (at == std::string_view::npos) return parts;
    s.remove_prefix(at + by.size());
  }
}

std::string_view trimBlanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

bool sameKey(const Write& a, const Write& b) {
  return profile::sameName(trimBlanks(a.section), trimBlanks(b.section)) &&
         profile::sameName(trimBlanks(a.key), trimBlanks(b.key));
}

struct LineEnds {
  std::size_t lf = 0;    // every LF
  std::size_t crlf = 0;  // the LFs with a CR before them
};

LineEnds lineEnds(std::string_view text) {
  LineEnds ends;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\n') continue;
    ++ends.lf;
    ends.crlf += i > 0 && text[i - 1] == '\r';
  }
  return ends;
}

// Whether the line could be the line of one of the written keys (in whatever section).
bool aimedAt(std::string_view line, const std::vector<Write>& writes) {
  const std::size_t eq = line.find('=');
  if (eq == std::string_view::npos) return false;
  const std::string_view name = trimBlanks(line.substr(0, eq));
  for (const Write& w : writes)
    if (profile::sameName(name, trimBlanks(w.key))) return true;
  return false;
}

void writeFile(const std::string& path, std::string_view text) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  require(f != nullptr, "the temporary file opens");
  require(std::fwrite(text.data(), 1, text.size(), f) == text.size(), "the body is written");
  std::fclose(f);
}

std::string readFile(const std::string& path) {
  std::string text;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  require(f != nullptr, "the temporary file opens again");
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, n);
  std::fclose(f);
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const TempFile temp("skein-fuzz-ini");
  const std::string& file = temp.path();
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t bodyEnd = input.find(std::string_view("\0\0", 2));
  const std::string_view body = input.substr(0, bodyEnd);

  std::vector<Write> asked;
  if (bodyEnd != std::string_view::npos) {
    for (std::string_view w : split(input.substr(bodyEnd + 2), std::string_view("\0", 1))) {
      const std::vector<std::string_view> parts = split(w, "\x01");
      if (parts.size() < 2) continue;
      Write write{std::string(parts[0]), std::string(parts[1]), std::nullopt};
      if (parts.size() >= 3) write.value = std::string(parts[2]);
      asked.push_back(std::move(write));
    }
  }

  // Apply the writes; keep, per key, the last one the layer reported as done.
  // The same writes go to the file in one batch, the way a save of many keys makes them.
  writeFile(file, body);
  ProfileBatch batch(file);
  std::string text(body);
  std::vector<Write> done;
  for (const Write& w : asked) {
    const char* value = w.value ? w.value->c_str() : nullptr;
    const std::optional<std::string> after =
        profile::applyWrite(text, w.section.c_str(), w.key.c_str(), value);
    require(batch.Write(w.section.c_str(), w.key.c_str(), value) == (after ? 1 : 0),
            "a write to the file is refused exactly when the text refuses it");
    if (!after) continue;
    text = *after;
    std::erase_if(done, [&](const Write& d) { return sameKey(d, w); });
    done.push_back(w);
  }
  require(batch.Commit() == 1 && readFile(file) == text, "the file holds the text written");
  for (const Write& w : done) {
    const std::optional<std::string> read = profile::findValue(text, w.section, w.key);
    if (!w.value) {
      require(!read, "a removed key is gone");
      continue;
    }
    // Blanks around a value may be taken as no part of it, as around names.
    const auto asWritten = [&](std::string_view v) { return v == *w.value || v == trimBlanks(*w.value); };
    require(read && asWritten(*read), "a written key reads back as written");
    std::string out;
    const int len = GetPrivateProfileString(w.section, w.key, "", out, 1 << 20, file);
    require(asWritten(out) && out == *read && len == static_cast<int>(out.size()),
            "a written key reads back from the file as written");
    // A number is the value's leading digits, and the largest int for more.
    long long number = 0;
    for (const char c : *read) {
      if (c < '0' || c > '9') break;
      number = std::min<long long>(number * 10 + (c - '0'), INT_MAX);
    }
    require(GetPrivateProfileInt(w.section, w.key, -1, file) == number,
            "a written number reads back as its leading digits");
  }

  // Every line of the body that no write aimed at is still there, in order.
  const std::vector<std::string_view> before = linesOf(body);
  const std::vector<std::string_view> after = linesOf(text);
  std::size_t at = 0;
  for (const std::string_view line : before) {
    if (aimedAt(line, done)) continue;
    while (at < after.size() && after[at] != line) ++at;
    require(at < after.size(), "no line that no write aimed at changes");
    ++at;
  }

  // Lines written end as the file's own do: LF alone in a file of LF lines, CR LF in a file
  // of CR LF lines and in a new one. (A file that ends in a lone CR gets the LF of its CR LF.)
  const LineEnds was = lineEnds(body);
  const LineEnds now = lineEnds(text);
  if (was.lf > 0 && was.crlf == 0 && body.back() != '\r')
    require(now.crlf == 0, "a file of LF lines keeps LF lines");
  if (was.lf == was.crlf) require(now.lf == now.crlf, "a file of CR LF lines keeps CR LF lines");
  return 0;
}
