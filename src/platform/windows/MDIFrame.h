#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/windows/WindowsObject.h"

class QMdiArea;
class TMenu;
class TWindow;

// The MDI frame: menu bar, MDI client and a status line placed by WMSize.
class TMDIFrame : public TWindowsObject {
 public:
  TMDIFrame(const std::string& title, const std::string& menuName);
  ~TMDIFrame() override;

  std::string Title;
  int ChildMenuPos = 4;

  TMenu* GetMenu() const;
  // The frame makes child windows with CreateChild; it shows and owns what it returns.
  virtual TWindow* CreateChild() { return nullptr; }
  // Destroys every child whose CanClose agrees, without running their CloseWindow.
  bool CloseChildren();
  TWindow* ActiveChild() const;
  // Makes child the active child window, with the keyboard.
  void ActivateChild(TWindow* child);
  std::vector<TWindow*> ChildWindows() const;
  void TileChildren();
  void CascadeChildren();
  // Moves the MDI client area (in frame client coordinates).
  void MoveClient(int x, int y, int w, int h);
  TRect GetMDIClientRect() const;  // the MDI client's place in frame client coordinates
  QMdiArea* mdiArea() const;       // null before Create

  // Size message: the base sizes the MDI client to the whole client area (call it first).
  virtual void WMSize();
  // Called once, when the frame is first on screen (mapped, exposed and given its outer
  // size), from the event loop; before any menu command, accelerator or close request of the
  // user, which wait for it.
  virtual void WMShown() {}
  // Delivers a due WMShown now; for input that reaches the program's commands another way.
  void deliverShownBeforeCommand();
  // Menu commands and accelerators; the base handles the tile and cascade ids.
  virtual void Command(int id);
  // Links or text dragged over the frame, one item per link or per line of text: whether
  // the frame takes them (the pointer shows it), and what dropping them does.
  virtual bool WantsDrop(const std::vector<std::string>& items) const {
    (void)items;
    return false;
  }
  virtual void WMDrop(const std::vector<std::string>& items) { (void)items; }
  // The close box or the window manager.
  virtual void WMClose() { CloseWindow(); }
  void CloseWindow() override;
  // A request to close the frame (its close box, the window manager): WMClose now, or, while
  // a handler runs or a socket call waits, the waiting call cancelled and WMClose once
  // everything has returned.
  void requestClose();

 protected:
  QWidget* makeWidget(QWidget* parentWidget) override;
  QWidget* parentWidgetForChildren() const override;
  void detachFromOwner() override;
  bool showOnCreate() const override { return true; }
  // The frame's position and size are those of its outer window, decorations included.
  void place(QWidget* g, int x, int y, int w, int h) override;

 private:
  void firstExposed();
  void postShown();
  void deliverShown();
  void deliverShownNow();
  void addFrameKeys(QWidget* window);
  // Links and text dragged onto the frame go to WantsDrop and WMDrop.
  void acceptDrops(QWidget* window);
  struct Impl;
  std::unique_ptr<Impl> d_;
};
