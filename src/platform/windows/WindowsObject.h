#pragma once
// Base of the window half of our platform layer, on Qt Widgets: windows and controls are
// objects with a parent and children whose widgets are made on Create. The window classes
// of the program derive from these and never touch Qt directly.
//
// Ownership, as with Qt's parent/child objects:
// - An object constructed with a parent belongs to that parent from construction on: the
//   parent deletes the children that remain when it is destroyed. So `ListBox = new
//   TListBox(this, ...)` (or `makeChild<TListBox>(...)`) needs no owner of its own.
// - `delete ListBox` destroys the control at once: its widget goes and it leaves the parent's
//   child list. `deleteChild(ListBox)` does the same. A class may instead hold a control in a
//   std::unique_ptr member; resetting it destroys the control the same way.
// - CloseWindow, CloseChildren and destroyWindow() take a window off the screen and out of
//   its parent's child list at once, but while one of our window handlers runs (a menu
//   command, a size or close message, a list notification, a fetch inside them) the object
//   itself is deleted only after that handler has returned; runDeferredDeletes() lets tests
//   finish such deletions without an event loop.
// - The MDI frame owns its child windows; the application owns its MainWindow.
// - Dialogs: ExecDialog runs a dialog and then deletes it; TDialog::Execute runs it without
//   deleting it (for a dialog on the stack).

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/system/Types.h"

class QWidget;
class TApplication;
class TMDIFrame;
class TWindow;

// Position, size and styles of a window or control before it is created.
struct TWindowAttr {
  int X = 0;
  int Y = 0;
  int W = 0;
  int H = 0;
  unsigned long Style = 0;
  int Id = 0;
};

struct TRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

// Base of windows and controls: a parent, a list of children in creation order, and the
// widget once created.
class TWindowsObject {
 public:
  explicit TWindowsObject(TWindowsObject* parent);
  virtual ~TWindowsObject();
  TWindowsObject(const TWindowsObject&) = delete;
  TWindowsObject& operator=(const TWindowsObject&) = delete;

  TWindowsObject* Parent() const { return parent_; }
  // The child most recently added that still exists, or null.
  TWindowsObject* GetLastChild() const;
  const std::vector<TWindowsObject*>& Children() const { return children_; }

  // Constructs a child of this object, which owns it: makeChild<TListBox>(150, 0, 0, 608, 381).
  template <class T, class... Args>
  T* makeChild(Args&&... args) {
    return new T(this, std::forward<Args>(args)...);  // owned by this object's child list
  }
  // Destroys one of this object's children (as `delete child` would).
  void deleteChild(TWindowsObject* child);

  // Creates the widget (and those of the children). Returns false on failure.
  virtual bool Create();
  // Called once the widget exists; the base creates the children's widgets.
  virtual void SetupWindow();
  // Asks CanClose and, if it agrees, destroys the window.
  virtual void CloseWindow();
  virtual bool CanClose() { return true; }
  // Takes the window off the screen and out of its parent's child list now, and deletes the
  // object (deferred while a window handler runs).
  void destroyWindow();
  // True once the window was closed and waits for its deletion.
  bool isDestroying() const;

  QWidget* HWindow() const;
  TWindowAttr Attr;

  void SetWindowPos(int x, int y, int w, int h);  // keeps the Z order
  // Where SetWindowPos put the window, or where it is now: in its parent's coordinates.
  TRect GetWindowPlace() const;
  TRect GetClientRect() const;
  void UpdateWindow();
  // The application object of this run, or null (tests may run windows without one).
  TApplication* GetApplication() const;

  // Where a key bound with bindKey counts: while this widget has the keyboard, or anywhere in
  // its top-level window.
  enum class KeyScope { Widget, Window };
  // Runs f when the key is pressed (named as Qt names keys: "Ctrl+L", "Alt+Left"); for keys
  // beyond the menu bar and its accelerators. Needs the widget (after Create).
  void bindKey(const std::string& key, std::function<void()> f, KeyScope scope);
  // Shows the object's text larger (steps above 0), smaller (below 0), or in the font it was
  // given (0). Controls without text ignore it; the base hands it to the children.
  virtual void ZoomText(int steps);

 protected:
  // Makes the Qt widget of this object, parented to parentWidget.
  virtual QWidget* makeWidget(QWidget* parentWidget) = 0;
  void setWidget(QWidget* w);
  // Where the children's widgets go (a window's client area).
  virtual QWidget* parentWidgetForChildren() const;
  // The widget that SetWindowPos moves (an MDI child's frame rather than its client area).
  virtual QWidget* geometryWidget() const;
  // Gives the widget its place and size on creation and by SetWindowPos.
  virtual void place(QWidget* g, int x, int y, int w, int h);
  // Whether Create shows the window once set up: windows always, controls when they have a
  // parent (a control made alone, in a test, stays off the screen), dialogs never (their
  // modal loop shows them).
  virtual bool showOnCreate() const { return Parent() != nullptr; }
  // Whether the parent's SetupWindow creates this child (dialogs are created when run).
  virtual bool createWithParent() const { return true; }
  // Called when a closed object leaves the tree, for owners outside it (the application).
  virtual void detachFromOwner() {}
  // Deletes the widget now, or when Qt returns to its loop while a handler runs.
  void destroyWidget();

 private:
  friend class TMDIFrame;
  friend class TWindow;
  void addChild(TWindowsObject* c);
  void removeChild(TWindowsObject* c);
  TWindowsObject* parent_;
  std::vector<TWindowsObject*> children_;
  struct WidgetRef;
  std::unique_ptr<WidgetRef> widget_;
};

// Runs the deletions of closed windows that waited for a handler to return; does nothing
// while a handler still runs. The event loop does this by itself; tests call it directly.
void runDeferredDeletes();
