// The search dialog on QDialog.

#include "platform/dialogs/FindDialog.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "platform/dialogs/FieldValidator.h"
#include "platform/system/TextCut.h"
#include "platform/windows/WindowsObject.h"

namespace {
const QString kFieldName = QStringLiteral("searchText");
const QString kCaseName = QStringLiteral("caseSensitive");
}  // namespace

TSearchDialog::TSearchDialog(TWindowsObject* parent, std::string& searchText, int& caseSensitive)
    : TDialog(parent, ""), searchText_(searchText), caseSensitive_(caseSensitive) {
  Title = "Find";
}

QDialog* TSearchDialog::makeDialog(QWidget* parentWidget) {
  auto* dialog = new QDialog(parentWidget);
  auto* layout = new QVBoxLayout(dialog);
  auto* label = new QLabel(QStringLiteral("Search &for:"), dialog);
  auto* edit = new QLineEdit(dialog);
  edit->setObjectName(kFieldName);
  (new FieldValidator(SearchTextLen, FieldTabs::Keep, edit))->show(searchText_, true);
  edit->selectAll();
  label->setBuddy(edit);
  auto* caseBox = new QCheckBox(QStringLiteral("Case &Sensitive"), dialog);
  caseBox->setObjectName(kCaseName);
  caseBox->setChecked(caseSensitive_ != 0);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  layout->addWidget(label);
  layout->addWidget(edit);
  layout->addWidget(caseBox);
  layout->addWidget(buttons);
  edit->setFocus();
  return dialog;
}

void TSearchDialog::TransferOut() {
  QWidget* dialog = HWindow();
  if (dialog == nullptr) return;
  if (auto* edit = dialog->findChild<QLineEdit*>(kFieldName)) {
    // The field already counts bytes; the cut only guards the search text's size.
    const FieldValidator* field = fieldValidator(edit);
    std::string text = field != nullptr ? field->bytes() : edit->text().toStdString();
    text.resize(utf8CutPoint(text, SearchTextLen));
    searchText_ = std::move(text);
  }
  if (auto* caseBox = dialog->findChild<QCheckBox*>(kCaseName))
    caseSensitive_ = caseBox->isChecked() ? 1 : 0;
}
