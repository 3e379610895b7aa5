#pragma once
// What the frame's document commands ask of a window: the text view of the document it
// shows. The commands act on the active window's view and never on the window itself.

class TFileEd;

class DocumentWindow {
 public:
  // The view of the text document or CSO answer shown; null while the window shows none.
  virtual TFileEd* documentView() const = 0;

 protected:
  ~DocumentWindow() = default;
};
