#pragma once

#include <memory>
#include <string>

#include "platform/windows/WindowsObject.h"

class QMdiSubWindow;

// An MDI child window.
class TWindow : public TWindowsObject {
 public:
  TWindow(TWindowsObject* parent, const std::string& title);
  ~TWindow() override;

  std::string Title;
  virtual void WMSize() {}
  // The close box or the window manager: the default calls CloseWindow.
  virtual void WMClose() { CloseWindow(); }
  void CloseWindow() override;

  // Puts the window on the screen now, while its set-up still runs (a window that fills
  // itself from a transfer shows what has arrived); otherwise it shows once set up.
  void Show();

  // The MDI child frame around the client area, or null before Create. SetWindowPos places
  // it in the frame's MDI client; GetClientRect is the area inside it.
  QMdiSubWindow* subWindow() const;

  // The list windows' layout: the last child made (the content control, or the notice once
  // that is gone) covers the client area and CoverExtraHeight pixels more, so its bottom
  // border stays out of sight.
  void CoverWithLastChild();
  static constexpr int CoverExtraHeight = 6;

 protected:
  QWidget* makeWidget(QWidget* parentWidget) override;
  QWidget* parentWidgetForChildren() const override;
  QWidget* geometryWidget() const override;
  bool showOnCreate() const override { return true; }

 private:
  friend class TMDIFrame;
  struct Impl;
  std::unique_ptr<Impl> d_;
};
