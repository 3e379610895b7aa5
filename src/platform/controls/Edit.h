#pragma once
// The multi-line text view of our platform layer: an editable document view of our own on Qt.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/windows/WindowsObject.h"

class QString;

// A multi-line plain-text editor.
//
// Text model: the view keeps the bytes it was given (a server's bytes stay a server's bytes
// when they are saved again) as lines ended by CR LF. A lone LF given to Insert or SetText
// also ends a line; a lone CR is an ordinary byte of its line. Every length and position of
// this interface counts bytes of the text as GetText returns it, a line end counting as two.
// Lines are shown decoded as UTF-8 where they are valid UTF-8, otherwise as Latin-1; control
// bytes other than TAB show as their control pictures.
//
// The text is kept once, and only the lines on the screen are laid out and drawn. Insert
// does no widget work of its own: scroll ranges and the screen catch up on Flush, whenever
// the event loop runs (a blocking hook that repaints, a dialog) and before the user acts.
// Every read operation sees each piece at once.
//
// Capacity: platformState().editCapacity bytes. A change that would make the text longer runs
// ENErrSpace inside the call that asked for it, and changes nothing.
class TEdit : public TWindowsObject {
 public:
  TEdit(TWindowsObject* parent, int id, const std::string& text, int x, int y, int w, int h,
        int textLen, bool multiline);
  ~TEdit() override;

  // Replaces the selection (normally the caret at the end) by text and leaves the caret after
  // it. When the result would not fit the capacity, ENErrSpace runs inside this call and
  // nothing is inserted.
  void Insert(std::string_view text);
  // Adds text at the end of the view, as a transfer that fills it does: the user's selection
  // and scroll position stay where they are, and the screen catches up with the blocking
  // hook's repaint (at most every RepaintInterval, and at the next wait once the first
  // screenful is there) or with Flush. When the result would not fit the capacity,
  // ENErrSpace runs inside this call and nothing is added.
  void Append(std::string_view text);
  int GetNumLines() const;
  // Length of the line with that index, without its line end; 0 for an index out of range.
  int GetLineLength(int lineIndex) const;
  // The line without its line end, cut to maxChars bytes; empty for an index out of range.
  std::string GetLine(int lineIndex, int maxChars) const;
  std::string GetText() const;  // whole text, lines ended by CR LF
  // The same text without a copy, valid until the next change of the view.
  std::string_view text() const;
  int GetTextLength() const;
  // Replaces the whole text and puts the caret at its start (ENErrSpace when it does not fit).
  void SetText(const std::string& text);
  // The selection: its start and the position after its last byte.
  void GetSelection(int& start, int& end) const;
  // Selects [start, end) (clamped to the text) and scrolls the caret into view.
  void SetSelection(int start, int end);
  // Finds text at or after start (-1: the end of the selection), within one line, and
  // selects the match. Returns its position, or -1 (also for an empty text). Without
  // caseSensitive, letters match regardless of case.
  int Search(int start, const std::string& text, bool caseSensitive);
  void Cut();
  void Copy();
  // Replaces the selection by the clipboard's text, which goes into each line as typing does
  // (Latin-1 while it fits a Latin-1 line, else the whole line in UTF-8), ENErrSpace when it
  // does not fit; with nothing to paste (no text on the clipboard) nothing changes.
  void Paste();
  // A fixed-pitch font from lf; the system's monospace font where lf's face does not exist.
  void SetFont(const LOGFONT& lf);
  // Brings the screen up to date with the text now (the fetch calls it at its end).
  void Flush();
  // Text zoom: Ctrl with the mouse wheel zooms the view as well.
  void ZoomText(int steps) override;
  // A further command of the view's context menu, after its own: its text, whether it can
  // be chosen now (asked each time the menu opens), and what choosing it does.
  void AddContextCommand(const std::string& text, std::function<bool()> enabled,
                         std::function<void()> run);

  // The out-of-space notification: the text would grow beyond the capacity.
  virtual void ENErrSpace() {}

 protected:
  QWidget* makeWidget(QWidget* parentWidget) override;

 private:
  struct Impl;
  // Pasted or dropped text: line breaks of any kind become line ends, then as Paste says.
  void insertClipboardText(const QString& text);
  std::unique_ptr<Impl> d_;
};
