#pragma once
// Binary downloads and images (types '4' '5' '6' '9' and 'G' 'I'): the names they are written
// under. The transfers are actions/RetrieveBinary.h and actions/RetrieveImage.h.

#include <optional>
#include <string>
#include <string_view>

// The working directory joined with a file name: directly when the directory already ends in
// a separator ('/' or '\'), otherwise with '/' between them.
std::string joinWorkingDirectory(std::string_view dir, std::string_view name);

// The selector's last path component: the text after its last '\', or where it has none,
// after its last '/', or the whole selector.
std::string_view lastPathComponent(std::string_view selector);

// Where a binary download is proposed to go: the working directory and that component.
std::string proposeBinaryPath(std::string_view workingDir, std::string_view selector);

// The extension of an image's temporary file: empty when the selector has no '.', the text
// after its last '.' otherwise. Nothing when that text could name another directory or holds
// a control character; no file is written for such an image.
std::optional<std::string> imageExtension(std::string_view selector);

// The path of the temporary file for image number `number` of this run: the working
// directory, the run's base name, the number in lower-case hex of at least two digits and,
// where the selector has one, '.' and its extension. Nothing when the extension is unusable.
std::optional<std::string> imageTempPath(std::string_view workingDir, std::string_view baseName,
                                         int number, std::string_view selector);
