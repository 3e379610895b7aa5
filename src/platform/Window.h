#pragma once
// The window half of our platform layer, on Qt Widgets: an application object with a message
// loop, an MDI frame, child windows whose controls are placed by hand, the controls, menus
// by command id, message boxes and the wait cursor. The window classes of the program derive
// from these and never touch Qt directly.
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

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/Types.h"

class QTimer;
class QWidget;
class QMdiSubWindow;
class QMdiArea;
class TMDIFrame;
class TMenu;
class TApplication;
class TDialog;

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
  TRect GetClientRect() const;
  void UpdateWindow();
  // The application object of this run, or null (tests may run windows without one).
  TApplication* GetApplication() const;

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

  // The MDI child frame around the client area, or null before Create. SetWindowPos places
  // it in the frame's MDI client; GetClientRect is the area inside it.
  QMdiSubWindow* subWindow() const;

  // The list windows' layout: the last child made (the content control, or the notice once
  // that is gone) covers the client area and extraHeight pixels more, so its bottom border
  // stays out of sight.
  void CoverWithLastChild(int extraHeight);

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

// A static text: with WS_BORDER a bordered box, with SS_CENTER centred text.
class TStatic : public TWindowsObject {
 public:
  // How often at most ShowProgress redraws the text on the screen.
  static constexpr std::chrono::milliseconds ProgressRepaint{50};

  TStatic(TWindowsObject* parent, int id, const std::string& text, int x, int y, int w, int h,
          int textLen);
  ~TStatic() override;
  void SetText(const std::string& text);  // CR LF (or LF alone) shows as a line break
  // Like SetText for a text that changes many times a second (a progress spinner): GetText
  // has it at once, but the screen follows at most every ProgressRepaint, and a text held
  // back is shown when that time is up. A later SetText shows its text at once.
  void ShowProgress(const std::string& text);
  // The text, cut to textLen - 1 characters when textLen is positive.
  std::string GetText() const;

 protected:
  QWidget* makeWidget(QWidget* parentWidget) override;

 private:
  void showOnScreen();

  std::string text_;
  int textLen_;
  std::chrono::steady_clock::time_point shownAt_{};
  std::unique_ptr<QTimer> heldBack_;  // runs while the screen lags behind text_
};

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

  // Called with LBN_DBLCLK on a double-click or Enter on the selected entry.
  std::function<void(int notifyCode)> onNotify;

 protected:
  QWidget* makeWidget(QWidget* parentWidget) override;

 private:
  struct Impl;
  std::unique_ptr<Impl> d_;
};

// A menu bar loaded by resource name; items addressed by command id.
class TMenu {
 public:
  virtual ~TMenu() = default;
  // MF_ENABLED or MF_GRAYED; returns the previous state, or -1 for an unknown id.
  virtual int EnableMenuItem(int id, unsigned flags) = 0;
  virtual bool IsEnabled(int id) const = 0;
  // The item text as the resource gives it ('&' before the mnemonic); empty for unknown ids.
  virtual std::string ItemText(int id) const = 0;
  // Chooses the item as the user would: nothing happens while it is grayed. False then, and
  // for unknown ids.
  virtual bool Choose(int id) = 0;
  // Texts of the pop-ups in menu-bar order, and the item ids of one pop-up (0 for separators).
  virtual std::vector<std::string> PopupTexts() const = 0;
  virtual std::vector<int> PopupItemIds(int popupIndex) const = 0;
  // The entries the "&Window" pop-up lists for the open children, as it shows them now.
  virtual std::vector<std::string> ChildListTexts() = 0;
};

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
  // The close box or the window manager.
  virtual void WMClose() { CloseWindow(); }
  void CloseWindow() override;

 protected:
  QWidget* makeWidget(QWidget* parentWidget) override;
  QWidget* parentWidgetForChildren() const override;
  void detachFromOwner() override;
  bool showOnCreate() const override { return true; }
  // The frame's position and size are those of its outer window, decorations included.
  void place(QWidget* g, int x, int y, int w, int h) override;

 private:
  // A close request from the close box or the window manager.
  void requestClose();
  void firstExposed();
  void postShown();
  void deliverShown();
  void deliverShownNow();
  void addFrameKeys(QWidget* window);
  struct Impl;
  std::unique_ptr<Impl> d_;
};

// The application: makes windows, runs modal dialogs and the message loop.
class TApplication {
 public:
  TApplication(const std::string& name, int argc = 0, char** argv = nullptr);
  virtual ~TApplication();

  // Creates the window object's widget and shows it; on failure destroys the object and
  // returns null. The object keeps its owner (its parent, or the application for the frame).
  TWindowsObject* MakeWindow(TWindowsObject* w);
  // Runs a dialog object modally and deletes it; its result (IDOK is 1).
  int ExecDialog(TDialog* d);
  // InitInstance (which calls InitMainWindow), then the message loop until the quit message.
  // Meanwhile SIGTERM, SIGHUP and SIGINT end a waiting socket call and open dialogs and then
  // run the main window's Exit command; a second one ends the program at once.
  int Run();
  int Status = 0;

  virtual void InitInstance();
  virtual void InitMainWindow() {}

  TMDIFrame* MainWindow = nullptr;  // owned by the application once set
  std::string Name;

  // F3 sends command 126 to the main window while that item is enabled.
  void LoadAccelerators(const std::string& name);

 private:
  struct Impl;
  struct TerminationWatch;
  std::unique_ptr<Impl> d_;
};

// MakeWindow and ExecDialog without an application object (the members call these).
TWindowsObject* makeWindow(TWindowsObject* w);
int execDialog(std::unique_ptr<TDialog> d);

// Installs the blocking hook in app().sockets (TApplication does it): while a socket call
// waits the screen repaints and registered views flush, user input is refused, and Escape
// cancels the call. blockingHookStep is one call of that hook.
void installBlockingHook();
// Runs `then` once, just after the window's contents next reach the screen (its next paint);
// never when the window goes first.
void afterNextPaint(TWindowsObject& window, std::function<void()> then);
void blockingHookStep();
// Views with batched text register a flush for the blocking hook; the id unregisters it.
int registerRepaintFlush(std::function<void()> flush);
void unregisterRepaintFlush(int id);

// Posts the quit message; the message loop ends with exitCode as Status.
void PostQuitMessage(int exitCode);
// True once the quit message was posted in this run.
bool QuitPosted();

// Message boxes. owner may be null. Returns IDOK, IDYES or IDNO.
int MessageBox(TWindowsObject* owner, const std::string& text, const std::string& caption,
               unsigned style);

// The wait cursor and the cursor in force; SetCursor returns the one it replaces.
HCURSOR LoadCursor(int which);  // IDC_WAIT or IDC_ARROW
HCURSOR SetCursor(HCURSOR c);
