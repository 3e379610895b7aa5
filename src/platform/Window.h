#pragma once
// The window half of our platform layer, on Qt Widgets: an application object with a message
// loop, an MDI frame, child windows whose controls are placed by hand, the controls, menus
// by command id, message boxes and the wait cursor. The window classes of the program derive
// from these and never touch Qt directly.
//
// Ownership: a window object owns its child control objects (deleting a control destroys its
// widget and removes it from the parent's child list). The frame owns its MDI child window
// objects; a child is destroyed when it closes.

#include <memory>
#include <string>
#include <vector>

#include "platform/Types.h"

class QWidget;
class QMdiSubWindow;
class TMDIFrame;
class TMenu;
class TApplication;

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

  // Creates the widget (and those of the children). Returns false on failure.
  virtual bool Create();
  // Called once the widget exists; the base creates the children's widgets.
  virtual void SetupWindow();
  // Asks CanClose and, if it agrees, destroys the window.
  virtual void CloseWindow();
  virtual bool CanClose() { return true; }

  QWidget* HWindow() const { return widget_; }
  TWindowAttr Attr;

  void SetWindowPos(int x, int y, int w, int h);  // keeps the Z order
  TRect GetClientRect() const;
  void UpdateWindow();

 protected:
  // Makes the Qt widget of this object, parented to parentWidget.
  virtual QWidget* makeWidget(QWidget* parentWidget) = 0;
  void setWidget(QWidget* w) { widget_ = w; }
  QWidget* parentWidgetForChildren() const;

 private:
  friend class TMDIFrame;
  void addChild(TWindowsObject* c);
  void removeChild(TWindowsObject* c);
  TWindowsObject* parent_;
  std::vector<TWindowsObject*> children_;
  QWidget* widget_ = nullptr;
};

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

  QMdiSubWindow* subWindow() const { return sub_; }

 protected:
  QWidget* makeWidget(QWidget* parentWidget) override;

 private:
  friend class TMDIFrame;
  QMdiSubWindow* sub_ = nullptr;
};

class TStatic : public TWindowsObject {
 public:
  TStatic(TWindowsObject* parent, int id, const std::string& text, int x, int y, int w, int h,
          int textLen);
  void SetText(const std::string& text);  // CR LF shows as a line break
  std::string GetText() const;

 protected:
  QWidget* makeWidget(QWidget* parentWidget) override;

 private:
  std::string text_;
  int textLen_;
};

class TListBox : public TWindowsObject {
 public:
  TListBox(TWindowsObject* parent, int id, int x, int y, int w, int h);
  ~TListBox() override;

  // Appends (the list does not sort); a negative result once the entry limit is reached.
  int AddString(const std::string& s);
  void ClearList();
  // The selected entry's text, cut to maxChars - 1 characters; -1 when nothing is selected.
  int GetSelString(std::string& out, int maxChars) const;
  int GetSelIndex() const;
  int SetSelIndex(int index);
  int GetCount() const;
  int GetString(std::string& out, int index) const;
  int DeleteString(int index);
  void SetFont(const LOGFONT& lf);

  // Called with LBN_DBLCLK on a double-click or Enter on the selected entry.
  std::function<void(int notifyCode)> onNotify;

 protected:
  QWidget* makeWidget(QWidget* parentWidget) override;

 private:
  struct Impl;
  std::unique_ptr<Impl> d_;
};

// A multi-line plain-text editor. Lines end in CR LF in its text model; positions count a
// line end as two characters. Insert batches pieces and hands them to the widget in blocks.
class TEdit : public TWindowsObject {
 public:
  TEdit(TWindowsObject* parent, int id, const std::string& text, int x, int y, int w, int h,
        int textLen, bool multiline);
  ~TEdit() override;

  // Replaces the selection (normally the caret at the end) by text. When the text does not
  // fit the view's capacity, ENErrSpace runs inside this call and nothing is inserted.
  void Insert(const std::string& text);
  int GetNumLines() const;
  int GetLineLength(int lineIndex) const;
  // The line without its line end, cut to maxChars characters.
  std::string GetLine(int lineIndex, int maxChars) const;
  std::string GetText() const;  // whole text, lines ended by CR LF
  void SetText(const std::string& text);
  void GetSelection(int& start, int& end) const;
  void SetSelection(int start, int end);
  void Cut();
  void Copy();
  void Paste();
  void SetFont(const LOGFONT& lf);
  // Hands batched text to the widget now (the fetch calls it at its end; the blocking hook
  // calls it when it repaints).
  void Flush();

  virtual void ENErrSpace() {}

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
  virtual std::string ItemText(int id) const = 0;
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

  // Size message and command handlers.
  virtual void WMSize() {}
  virtual void Command(int id) { (void)id; }
  // The close box or the window manager.
  virtual void WMClose() { CloseWindow(); }
  void CloseWindow() override;

 protected:
  QWidget* makeWidget(QWidget* parentWidget) override;

 private:
  struct Impl;
  std::unique_ptr<Impl> d_;
};

// The application: makes windows, runs modal dialogs and the message loop.
class TApplication {
 public:
  TApplication(const std::string& name, int argc = 0, char** argv = nullptr);
  virtual ~TApplication();

  // Creates the window object's widget and shows it; on failure destroys the object and
  // returns null.
  TWindowsObject* MakeWindow(TWindowsObject* w);
  // Runs a dialog object modally; its result (IDOK is 1).
  int ExecDialog(class TDialog* d);
  // InitInstance (which calls InitMainWindow), then the message loop until the quit message.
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
  std::unique_ptr<Impl> d_;
};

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
