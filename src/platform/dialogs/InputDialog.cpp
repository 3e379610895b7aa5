// The one-line input dialog.

#include "platform/dialogs/InputDialog.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>
#include <vector>

#include "platform/dialogs/FieldValidator.h"
#include "platform/system/TextCut.h"
#include "platform/windows/ShownText.h"
#include "platform/windows/WindowSupport.h"
#include "platform/windows/WindowsObject.h"

TInputDialog::TInputDialog(TWindowsObject* parent, const std::string& caption,
                           const std::string& prompt, std::string& buffer, std::size_t bufferSize,
                           FieldTabs tabs)
    : TDialog(parent, ""), prompt_(prompt), buffer_(buffer), bufferSize_(bufferSize), tabs_(tabs) {
  Title = caption;
}

QDialog* TInputDialog::makeDialog(QWidget* parentWidget) {
  auto* dialog = new QDialog(parentWidget);
  auto* layout = new QVBoxLayout(dialog);
  auto* label = new QLabel(decodeServerText(prompt_), dialog);
  label->setTextFormat(Qt::PlainText);
  auto* edit = new QLineEdit(dialog);
  edit->setObjectName(QStringLiteral("inputField"));
  auto* field = new FieldValidator(bufferSize_ > 0 ? bufferSize_ - 1 : 0, tabs_, edit);
  field->show(buffer_, true);
  edit->selectAll();
  label->setBuddy(edit);
  layout->addWidget(label);
  layout->addWidget(edit);
  layout->addWidget(okCancelButtons(dialog));
  edit->setFocus();
  return dialog;
}

void TInputDialog::TransferOut() {
  auto* edit = HWindow() != nullptr ? HWindow()->findChild<QLineEdit*>(QStringLiteral("inputField"))
                                    : nullptr;
  if (edit == nullptr) return;
  // The field already counts the bytes the buffer keeps; the cut only guards the buffer.
  const std::size_t room = bufferSize_ > 0 ? bufferSize_ - 1 : 0;
  const FieldValidator* field = fieldValidator(edit);
  std::string text = field != nullptr ? field->bytes() : edit->text().toStdString();
  text.resize(utf8CutPoint(text, room));
  buffer_ = std::move(text);
}
