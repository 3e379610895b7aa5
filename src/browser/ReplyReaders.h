#pragma once
// One reader per kind of reply. A reader takes the reply one line at a time, as the line
// reader hands it out, says when the reply has ended, and finishes it once no more lines
// come; it knows the format and hands what is to be shown to a sink of its owner's. The loop
// that feeds it knows only the socket and the spinner. No window is needed for any of this.

#include <functional>
#include <string>
#include <string_view>

#include "net/MenuEntry.h"

class ReplyReader {
 public:
  virtual ~ReplyReader() = default;
  // One line of the reply; false when the reply ends with it and no more is to be read.
  virtual bool takeLine(std::string_view line) = 0;
  // No more lines come: the reply has ended, or the server closed, or the user gave up.
  virtual void finish() {}
  // What the window has to show: menu entries accepted, document lines or CSO items shown.
  int count() const { return count_; }

 protected:
  int count_ = 0;
};

// A Gopher menu, read until the server closes. Every accepted line is counted and its entry
// handed to `add`, which answers false once the list refuses it; from then on lines are
// still counted but no entry is handed on, so that a server that never stops sending cannot
// fill the memory with entries no one can see.
class MenuReader : public ReplyReader {
 public:
  using AddEntry = std::function<bool(MenuEntry&& entry)>;
  // tn3270 is the tn3270 program setting, which decides whether 'T' items are listed.
  MenuReader(std::string tn3270, AddEntry add);
  bool takeLine(std::string_view line) override;

 private:
  std::string tn3270_;
  AddEntry add_;
  bool full_ = false;
};

// Where the document readers' text goes, piece by piece, in order.
using PutOut = std::function<void(std::string_view piece)>;

// A text document: every line with a line end of ours, up to the end mark (a line holding
// only '.'), which is not shown.
class TextReader : public ReplyReader {
 public:
  explicit TextReader(PutOut put);
  bool takeLine(std::string_view line) override;

 private:
  PutOut put_;
};

// A CSO answer, reformatted: messages by their text, each entry framed by separator lines;
// it ends at a reply line with a code of 200 or more.
class CsoReader : public ReplyReader {
 public:
  explicit CsoReader(PutOut put);
  bool takeLine(std::string_view line) override;
  // Closes the last entry with a separator, if an entry was shown.
  void finish() override;

 private:
  PutOut put_;
  int currentPerson_ = 0;
};
