// The search dialog on QDialog.

#include "platform/FindDialog.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "platform/TextCut.h"
#include "platform/WindowSupport.h"

namespace {
// Prompts for a search text and a case flag. makeDialog fills the widgets from searchText_ and
// caseSensitive_, and TransferOut later finds those widgets again by the object names below and
// stores their contents back in the same two members.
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
  // QLineEdit counts UTF-16 units here, not bytes, so this bounds typing only roughly; TransferOut
  // applies the byte limit.
  edit->setMaxLength(static_cast<int>(SearchTextLen));
  edit->setText(decodeServerText(searchText_));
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

// Without a window, or when a widget is not found under its name, the matching value keeps what it
// had.
void TSearchDialog::TransferOut() {
  QWidget* dialog = HWindow();
  if (dialog == nullptr) return;
  if (auto* edit = dialog->findChild<QLineEdit*>(kFieldName)) {
    // The field counts characters; the search text keeps whole UTF-8 characters in its bytes.
    std::string text = edit->text().toStdString();
    // A field full of two-byte letters such as é yields twice SearchTextLen bytes, so the text is
    // cut again here.
    text.resize(utf8CutPoint(text, SearchTextLen));
    searchText_ = std::move(text);
  }
  if (auto* caseBox = dialog->findChild<QCheckBox*>(kCaseName))
    caseSensitive_ = caseBox->isChecked() ? 1 : 0;
}
