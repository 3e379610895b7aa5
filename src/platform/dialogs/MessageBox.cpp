// Message boxes.

#include <QApplication>
#include <QMessageBox>
#include <QString>

#include "platform/dialogs/MessageBox.h"
#include "platform/windows/ShownText.h"
#include "platform/windows/WindowSupport.h"
#include "platform/windows/WindowsObject.h"

int MessageBox(TWindowsObject* owner, const std::string& text, const std::string& caption,
               unsigned style) {
  QWidget* parent = owner ? owner->HWindow() : nullptr;
  const bool yesNo = (style & MB_YESNO) == MB_YESNO;
  // The text may carry a server's bytes (a login name): decoded as every server text is, and
  // a name cannot turn the message round. The caption, a title, may be a path from a
  // selector: shown as titles are.
  QMessageBox box(yesNo ? QMessageBox::Question : QMessageBox::Information,
                  shownServerText(caption), shownMessageText(text),
                  yesNo ? (QMessageBox::Yes | QMessageBox::No) : QMessageBox::Ok, parent);
  // Server texts may contain '<': never let Qt guess rich text.
  box.setTextFormat(Qt::PlainText);
  if (yesNo) box.setDefaultButton(QMessageBox::Yes);
  const int answer = execModal(box);
  if (!yesNo) return IDOK;
  return answer == QMessageBox::Yes ? IDYES : IDNO;
}

void MessageBeep() { QApplication::beep(); }
