// A dialog's check box on a QCheckBox.

#include "platform/controls/CheckBox.h"

#include <QCheckBox>

#include "platform/dialogs/Dialog.h"
#include "platform/windows/WindowsObject.h"

TCheckBox::TCheckBox(TWindowsObject* parent, int resourceId) : TWindowsObject(parent) {
  Attr.Id = resourceId;
}

TCheckBox::~TCheckBox() = default;

QWidget* TCheckBox::makeWidget(QWidget* parentWidget) {
  auto* box = qobject_cast<QCheckBox*>(findLayoutControl(parentWidget, Attr.Id));
  if (box == nullptr) return nullptr;
  box->setChecked(state_ == BF_CHECKED);
  return box;
}

void TCheckBox::SetCheck(int state) {
  state_ = state == BF_CHECKED ? BF_CHECKED : BF_UNCHECKED;
  if (auto* box = qobject_cast<QCheckBox*>(HWindow())) box->setChecked(state_ == BF_CHECKED);
}

int TCheckBox::GetCheck() const {
  if (auto* box = qobject_cast<QCheckBox*>(HWindow()))
    return box->isChecked() ? BF_CHECKED : BF_UNCHECKED;
  return state_;
}
