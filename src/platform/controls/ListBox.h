#pragma once
// A list of text entries; the menu windows show their entries in one.

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "platform/windows/WindowsObject.h"

class TListBox : public TWindowsObject {
 public:
  TListBox(TWindowsObject* parent, int id, int x, int y, int w, int h);
  ~TListBox() override;

  // Appends (the list does not sort); a negative result once the entry limit is reached.
  int AddString(const std::string& s);
  int AddString(std::string&& s);  // the same, taking the text over
  void ClearList();
  // The selected entry's text, cut to maxChars - 1 bytes on a character boundary; -1 when
  // nothing is selected.
  int GetSelString(std::string& out, int maxChars) const;
  int GetSelIndex() const;
  int SetSelIndex(int index);
  int GetCount() const;
  int GetString(std::string& out, int index) const;
  int DeleteString(int index);
  void SetFont(const LOGFONT& lf);
  // Hands entries added since the last flush to the view now. Reading operations never need
  // it; the event loop and the blocking hook flush by themselves.
  void Flush();
  // While a transfer fills the list: added entries reach the screen with the blocking hook's
  // repaint (at most every RepaintInterval, and at the next wait once a screenful is there)
  // instead of at every pass of the event loop. Ending it shows every entry at once.
  //
  // The view lays every row out again whenever rows are added, so a long list would cost a
  // layout of all it holds at each repaint. Once the view is full, a repaint shows the new
  // entries only once they are as many as those shown, or FillingShowWait after the last
  // showing: the layouts of a
  // fast fill then add up to at most twice the last one, whatever its length, and a slow
  // list still grows on the screen every second.
  static constexpr std::chrono::milliseconds FillingShowWait{1000};
  void SetFilling(bool filling);

  // Typing letters moves the selection to the next entry whose text, past its first
  // skipped characters, begins with what was typed within the last second, in any case.
  void EnableTypeAhead(std::size_t skipped);
  // Text zoom: Ctrl with the mouse wheel zooms the list as well.
  void ZoomText(int steps) override;

  // Called with LBN_DBLCLK on a double-click or Enter on the selected entry.
  std::function<void(int notifyCode)> onNotify;
  // Called with an entry's index when the user asks for its context menu: a right-click on
  // it, which selects it first, or the menu key on the selected entry.
  std::function<void(int index)> onContextMenu;

 protected:
  QWidget* makeWidget(QWidget* parentWidget) override;

 private:
  // The font given, at the zoom chosen.
  void applyFont();
  // The blocking hook's repaint: Flush, held back while a long list fills (SetFilling).
  void flushWhileFilling();
  // Whole rows that fit in the view as it is now.
  int rowsOnScreen() const;
  struct Impl;
  std::unique_ptr<Impl> d_;
};

// The list of a list window: a child of window at its top left, w by h until the window's
// WMSize stretches it over the client area (TWindow::CoverWithLastChild), handing its
// notifications to notify.
TListBox* makeWindowList(TWindowsObject& window, int id, int w, int h,
                         std::function<void(int notifyCode)> notify);
