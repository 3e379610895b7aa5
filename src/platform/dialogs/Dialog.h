#pragma once
// Modal dialogs of our platform layer: the base TDialog (the one-line input dialog and the
// save-file dialog are TInputDialog and TFileDialog).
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
class QDialogButtonBox;

// A dialog whose resourceName names a layout (looked up in the resource tables) gets that layout's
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

  // OK and Cancel buttons that accept and reject dialog, for dialogs without a layout.
  static QDialogButtonBox* okCancelButtons(QDialog* dialog);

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
