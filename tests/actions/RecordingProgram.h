#pragma once
// A small program for tests that stands in for the image viewer or the terminal program: it
// writes the arguments it was started with, NUL-separated, to a file and then renames that
// file into place, so a test sees the whole list or nothing.

#include <optional>
#include <string>
#include <vector>

class RecordingProgram {
 public:
  // Creates the program as dir/name; its record goes to dir/name.args.
  RecordingProgram(const std::string& dir, const std::string& name = "recorder");

  const std::string& path() const { return path_; }
  // Waits (bounded) for the record and returns the arguments, without the program name.
  std::optional<std::vector<std::string>> waitForArguments() const;
  // True when the program was started at all (the record exists now).
  bool wasStarted() const;

 private:
  std::string path_;
  std::string record_;
};
