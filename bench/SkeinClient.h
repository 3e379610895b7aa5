#pragma once
// Skein itself as a benchmark client: the real application object and main frame on Qt's
// offscreen platform, fetching through the path a user's request takes: the pending request
// in app(), then the frame's CreateChild, which returns once the window is filled; or, for a
// binary item, the download with its save dialog and closing message box answered.

#include <memory>
#include <string>

class TWindow;

class SkeinClient {
 public:
  SkeinClient(int argc, char** argv);
  ~SkeinClient();
  SkeinClient(const SkeinClient&) = delete;
  SkeinClient& operator=(const SkeinClient&) = delete;

  // Whether the frame exists; otherwise why not.
  bool ready() const;
  const std::string& problem() const { return problem_; }

  // Where downloads are proposed to go (the working directory).
  void setWorkingDirectory(const std::string& dir);

  // Opens one browser window for the item and returns what it shows: the number of list
  // entries for a menu, of text lines for a document; -1 (and problem()) when the window
  // shows a notice instead. The window stays open until closeWindow().
  long open(const std::string& host, const std::string& port, const std::string& selector,
            char itemType);
  // Closes the window of the last open(); not part of what is measured.
  void closeWindow();
  // The window of the last open(), until closeWindow(); null when there is none.
  TWindow* window() const;

  // Downloads the binary item as a user does: the save dialog proposes the working
  // directory and the selector's last component, and Enter takes it; the transfer ends with
  // the completion box, which is answered too. Returns the seconds from Enter in the dialog
  // to the completion box shown, or -1 (and problem()) when the download failed.
  double download(const std::string& host, const std::string& port,
                  const std::string& selector);

 private:
  struct Impl;
  std::unique_ptr<Impl> d_;
  std::string problem_;
};
