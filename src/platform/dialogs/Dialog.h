#pragma once
// Modal dialogs of our platform layer: the base TDialog, a one-line input dialog and the
// save-file dialog.
//
// Running: TApplication::ExecDialog(new TInputDialog(...)) (or execDialog(std::make_unique<
// ...>(...)) where there is no application object) runs the dialog and deletes it afterwards,
// returning IDOK or IDCANCEL. A dialog on the stack runs with its own Execute(), which does
// not delete it. Either way the dialog's widget exists only while its modal loop runs.

#include <cstddef>
#include <functional>
#include <map>
#include <string>

#include "platform/windows/Application.h"
#include "platform/windows/WindowsObject.h"

class QDialog;

// A dialog whose resourceName names a layout (resources/DialogResources.h) gets that layout's
// caption, placement and controls; its control objects (TLineEdit, TCheckBox, made with the
// dialog as parent and a control id) bind to them when the dialog is created, and
// RespondToChild says what its push buttons do. Without a layout of that name the base
// shows OK and Cancel only. Enter presses the default push button, Escape and the close box
// cancel.
class TDialog : public TWindowsObject {
 public:
  // resourceName names the dialog's layout; the dialogs below build their own.
  TDialog(TWindowsObject* parent, const std::string& resourceName);
  ~TDialog() override;

  // Runs the dialog modally: IDOK when the user confirmed, IDCANCEL otherwise, or the result
  // that CloseWindow gave.
  virtual int Execute();

  // Ends the modal loop when CanClose agrees; Execute then returns result. Without a result,
  // as for a window, the dialog closes with IDCANCEL. Does nothing while the dialog does not
  // run.
  void CloseWindow() override;
  void CloseWindow(int result);

  // Keyboard handling inside the dialog: Tab and Shift+Tab move between the tab stops in
  // layout order, Enter presses the default button, Escape cancels. Qt's dialogs do all of
  // this by themselves; a dialog calls it to say that it relies on it.
  void EnableKBHandler() { keyboardHandling_ = true; }
  bool KBHandlerEnabled() const { return keyboardHandling_; }

  std::string Title;  // the caption
  std::string ResourceName;

 protected:
  QWidget* makeWidget(QWidget* parentWidget) override;
  bool showOnCreate() const override { return false; }
  bool createWithParent() const override { return false; }
  // Builds the dialog's widget; the base gives an empty dialog with OK and Cancel.
  virtual QDialog* makeDialog(QWidget* parentWidget);
  // Copies the entered values out after OK.
  virtual void TransferOut() {}

  // What runs when the layout's control with that id notifies: a push button when clicked.
  // A button without a response closes the dialog when it is IDOK or IDCANCEL.
  void RespondToChild(int id, std::function<void()> response);

 private:
  QDialog* makeLayoutDialog(QWidget* parentWidget);
  void childNotified(int id);
  std::map<int, std::function<void()>> responses_;
  bool keyboardHandling_ = false;
};

// The widget of the control with that id in a dialog laid out by resource name, or null.
QWidget* findLayoutControl(QWidget* dialog, int id);

// Whether a one-line field keeps a pasted TAB or turns it into a blank (for text that is sent
// where a TAB would start a new field).
enum class FieldTabs { Keep, AsBlanks };

// A caption, a prompt, one edit field and OK/Cancel. The field holds one line of at most
// bufferSize - 1 bytes (UTF-8), never a line end: it starts with the buffer's text made to
// fit, and OK copies what it shows into the buffer (the buffer's own bytes when the user left
// them alone). Cancel leaves the buffer as it was.
class TInputDialog : public TDialog {
 public:
  TInputDialog(TWindowsObject* parent, const std::string& caption, const std::string& prompt,
               std::string& buffer, std::size_t bufferSize, FieldTabs tabs = FieldTabs::Keep);

 protected:
  QDialog* makeDialog(QWidget* parentWidget) override;
  void TransferOut() override;

 private:
  std::string prompt_;
  std::string& buffer_;
  std::size_t bufferSize_;
  FieldTabs tabs_;
};

// The "File Save As" dialog. It proposes path (a file name, a directory, or a full path;
// empty means the current directory); choosing an existing file asks before replacing it.
// On OK path holds the chosen file's full path.
class TFileDialog : public TDialog {
 public:
  TFileDialog(TWindowsObject* parent, std::string& path);

 protected:
  QDialog* makeDialog(QWidget* parentWidget) override;
  void TransferOut() override;

 private:
  std::string& path_;
  // The proposal as the dialog shows it (UTF-8) and as the bytes it stands for: a name that
  // is not UTF-8 (a Latin-1 selector) is shown decoded, and saved under its own bytes when
  // the user keeps it.
  std::string shownProposal_;
  std::string rawProposal_;
};
