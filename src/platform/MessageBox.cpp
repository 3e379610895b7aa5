// Message boxes.

#include <QApplication>
#include <QMessageBox>
#include <QString>

#include "app/AppState.h"
#include "platform/Window.h"

// Shows a modal message box and blocks until it is answered. When style contains MB_YESNO it asks
// a question with Yes as the default button; otherwise it shows information with a single Ok
// button.
int MessageBox(TWindowsObject* owner, const std::string& text, const std::string& caption,
               unsigned style) {
  QWidget* parent = owner ? owner->HWindow() : nullptr;
  const bool yesNo = (style & MB_YESNO) == MB_YESNO;
  QMessageBox box(yesNo ? QMessageBox::Question : QMessageBox::Information,
                  QString::fromStdString(caption), QString::fromStdString(text),
                  yesNo ? (QMessageBox::Yes | QMessageBox::No) : QMessageBox::Ok, parent);
  // Server texts may contain '<': never let Qt guess rich text.
  box.setTextFormat(Qt::PlainText);
  if (yesNo) box.setDefaultButton(QMessageBox::Yes);
  const int answer = box.exec();
  // Closing the Ok box in some other way also returns IDOK.
  if (!yesNo) return IDOK;
  return answer == QMessageBox::Yes ? IDYES : IDNO;
}

