#pragma once
// Settings files in the INI form: "[section]" lines open sections, "key=value" lines give
// values. Section and key names match without regard to case; a value is the rest of the
// line after the first '='; blanks around names and values are not part of them, nor is a
// UTF-8 byte-order mark at the start of the file. Files are read with CR LF or LF line ends;
// lines written end as the file's own lines do (CR LF in a new file). A write keeps every
// line it does not change byte for byte and replaces the file atomically, so a crash or a
// full disk never leaves a half-written settings file; where the folder cannot be written
// but the file can, the file is rewritten in place instead.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Copies the key's value into out, or def when the file, the section or the key is
// missing, cut to size - 1 characters. Returns the number of characters in out.
int GetPrivateProfileString(const std::string& section, const std::string& key,
                            const std::string& def, std::string& out, int size,
                            const std::string& file);

// The number written by the decimal digits at the start of the key's value (0 when it does
// not start with a digit), or def when the key is missing.
int GetPrivateProfileInt(const std::string& section, const std::string& key, int def,
                         const std::string& file);

// Sets section/key to value, creating the file, the section and the key as needed. A null
// key removes the whole section, a null value removes the key. Returns 1 on success
// (including "nothing to remove"), 0 when the file could not be read or replaced, or when
// a name or value would break the file's form (a line end, a '=' in a key, a ']' in a
// section); the old file is then left as it was.
int WritePrivateProfileString(const char* section, const char* key, const char* value,
                              const std::string& file);

// Removes the temporary files that a replacement of file interrupted by a crash left beside
// it: regular files of the user's own, named as the replacement names them, never through a
// symbolic link.
void RemoveStaleReplacements(const std::string& file);

// Every key=value pair of the section, in file order; empty when the file or section is
// missing.
std::vector<std::pair<std::string, std::string>> GetPrivateProfileSection(
    const std::string& section, const std::string& file);

// Several reads and writes of one settings file made in memory and written back in one
// atomic replacement: a save of many keys then costs one write to disk, and a crash or a
// full disk leaves either the whole old file or the whole new one.
class ProfileBatch {
 public:
  explicit ProfileBatch(std::string file);
  // False when the file exists but could not be read; Commit then never replaces it.
  bool ok() const { return readable_; }
  // As GetPrivateProfileSection, on the batch's current text.
  std::vector<std::pair<std::string, std::string>> GetSection(const std::string& section) const;
  // As WritePrivateProfileString, on the batch's current text: 1 done, 0 refused.
  int Write(const char* section, const char* key, const char* value);
  // Writes the text back when it changed. 1 on success (or nothing to write), 0 on failure.
  int Commit();
  // The file's text as the batch holds it, and a whole new text for Commit to write (a
  // caller that rebuilds many sections at once in one pass).
  const std::string& Text() const { return content_; }
  void Replace(std::string text) { content_ = std::move(text); }

 private:
  std::string file_;
  std::string original_;
  std::string content_;
  bool existed_ = false;
  bool readable_ = false;
};

// The text operations behind the file operations, as pure functions of the file's content.
namespace profile {
// Section and key names match without regard to (ASCII) case.
bool sameName(std::string_view a, std::string_view b);

// How every reader takes a line of the file: a section line ("[name]", blanks allowed before
// the bracket), a key line (any other line with a '='), or another line (blank, a comment
// beginning with ';', or text without '=').
enum class LineKind { Other, Section, Key };

struct Line {
  std::string_view raw;   // the line with its own line end, exactly as in the file
  std::string_view body;  // without the line end (and without a byte-order mark before it)
  LineKind kind = LineKind::Other;
  std::string_view name;   // section or key name, blanks around it trimmed
  std::string_view value;  // for a key: the rest of the line after '=', blanks around it trimmed
};

// One line, raw with its line end if it has one; fileStart when it is the file's first line,
// where a byte-order mark belongs to no name.
Line classifyLine(std::string_view raw, bool fileStart);

// The lines of text, each ending after its LF (the last may have none), every byte in exactly
// one line. fileStart when text begins the file.
std::vector<Line> splitLines(std::string_view text, bool fileStart = true);

// A settings file larger than this is not read (and so not rewritten): it cannot be ours.
inline constexpr std::size_t MaxFileSize = 16u * 1024u * 1024u;

std::optional<std::string> findValue(std::string_view text, std::string_view section,
                                     std::string_view key);

std::vector<std::pair<std::string, std::string>> sectionEntries(std::string_view text,
                                                                std::string_view section);

// The line end a text uses, judged by its first line: LF alone for a text written that way,
// CR LF for one written with CR LF; otherwise for a text with no line yet.
std::string_view lineEndOf(std::string_view text, std::string_view otherwise = "\r\n");

// Leading decimal digits as a number, saturating at the largest int; 0 without digits.
int leadingNumber(std::string_view value);

// The file's text cut where sections begin: the lines before the first section line, then
// each section line with the lines up to the next one, every byte in exactly one block.
struct Block {
  bool isSection = false;
  std::string_view name;  // the section's name as the reader matches it
  std::string_view text;  // the block's lines with their own line ends
  std::vector<std::pair<std::string, std::string>> entries;  // its key=value pairs in order
};
std::vector<Block> splitBlocks(std::string_view text);

// The file content after the write that WritePrivateProfileString describes, or nothing
// when the names or the value are refused. A write that changes nothing gives the text
// back unchanged.
std::optional<std::string> applyWrite(std::string_view text, const char* section,
                                      const char* key, const char* value);

}  // namespace profile
