#pragma once
// Skein itself as a benchmark client: the real application object and main frame on Qt's
// offscreen platform, fetching through the path a user's request takes: the pending request
// in app(), then the frame's CreateChild, which returns once the window is filled.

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

  // Opens one browser window for the item and returns what it shows: the number of list
  // entries for a menu, of text lines for a document; -1 (and problem()) when the window
  // shows a notice instead. The window stays open until closeWindow().
  long open(const std::string& host, const std::string& port, const std::string& selector,
            char itemType);
  // Closes the window of the last open(); not part of what is measured.
  void closeWindow();
  // The window of the last open(), until closeWindow(); null when there is none.
  TWindow* window() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> d_;
  std::string problem_;
};
