// A dialog's single-line edit field on a QLineEdit.

#include "platform/controls/LineEdit.h"

#include <QLineEdit>

#include "platform/dialogs/Dialog.h"
#include "platform/dialogs/FieldValidator.h"
#include "platform/system/TextCut.h"
#include "platform/windows/WindowsObject.h"

namespace {

void showText(QLineEdit* edit, const std::string& text) {
  // Shown whole even when longer than the field: the user may shorten it, and a field left
  // alone gives the program's own text back.
  if (FieldValidator* field = fieldValidator(edit)) field->show(text, false);
  edit->setCursorPosition(0);
}

}  // namespace

TLineEdit::TLineEdit(TWindowsObject* parent, int resourceId, int textLen)
    : TWindowsObject(parent), textLen_(textLen) {
  Attr.Id = resourceId;
}

TLineEdit::~TLineEdit() = default;

QWidget* TLineEdit::makeWidget(QWidget* parentWidget) {
  auto* edit = qobject_cast<QLineEdit*>(findLayoutControl(parentWidget, Attr.Id));
  if (edit == nullptr) return nullptr;
  new FieldValidator(static_cast<std::size_t>(TextLimit()), FieldTabs::Keep, edit);
  showText(edit, text_);
  return edit;
}

void TLineEdit::SetText(const std::string& text) {
  text_ = text;
  if (auto* edit = qobject_cast<QLineEdit*>(HWindow())) showText(edit, text);
}

int TLineEdit::GetText(std::string& out, int maxCount) const {
  std::string text = text_;
  // A field the user left alone gives back the program's own bytes, so a Latin-1 value
  // read from the settings file is not rewritten as UTF-8 by a Save that changed nothing.
  if (auto* edit = qobject_cast<QLineEdit*>(HWindow())) {
    if (const FieldValidator* field = fieldValidator(edit)) text = field->bytes();
  }
  const std::size_t room = maxCount > 0 ? static_cast<std::size_t>(maxCount - 1) : 0;
  text.resize(utf8CutPoint(text, room));
  out = std::move(text);
  return static_cast<int>(out.size());
}
