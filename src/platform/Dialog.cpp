// Modal dialogs on QDialog.

#include "platform/Dialog.h"

#include "platform/TextCut.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/WindowSupport.h"

namespace {
// The box and its buttons are children of the dialog, so Qt deletes them with it. Accept and
// reject end the dialog's exec(), whose result Execute turns into IDOK or IDCANCEL.
QDialogButtonBox* okCancel(QDialog* dialog) {
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  return buttons;
}

}  // namespace

TDialog::TDialog(TWindowsObject* parent, const std::string& resourceName)
    : TWindowsObject(parent), ResourceName(resourceName) {}

TDialog::~TDialog() = default;

QDialog* TDialog::makeDialog(QWidget* parentWidget) {
  // FIXME: dialogs laid out by resource name (the Configuration dialog) build their controls
  // from a resource table; until that exists the base shows OK and Cancel only.
  auto* dialog = new QDialog(parentWidget);
  auto* layout = new QVBoxLayout(dialog);
  layout->addWidget(okCancel(dialog));
  return dialog;
}

// The title is set here, after makeDialog, so each kind of dialog only has to fill in Title; an
// empty one leaves whatever title makeDialog gave.
QWidget* TDialog::makeWidget(QWidget* parentWidget) {
  QDialog* dialog = makeDialog(parentWidget);
  if (dialog != nullptr && !Title.empty()) dialog->setWindowTitle(decodeServerText(Title));
  return dialog;
}

// Runs the dialog to its end. A window that can't be created, or isn't a QDialog, counts as
// cancelled, so the caller's data stays as it was.
int TDialog::Execute() {
  if (!Create()) return IDCANCEL;
  auto* dialog = qobject_cast<QDialog*>(HWindow());
  if (dialog == nullptr) return IDCANCEL;
  dialog->setModal(true);
  const int result = dialog->exec() == QDialog::Accepted ? IDOK : IDCANCEL;
  // Must come before destroyWidget: TransferOut reads the answer out of the live controls.
  if (result == IDOK) TransferOut();
  destroyWidget();
  return result;
}

// Takes ownership: the dialog object is gone on return, so an answer reaches the caller only
// through what TransferOut wrote.
int execDialog(std::unique_ptr<TDialog> d) {
  if (d == nullptr) return IDCANCEL;
  return d->Execute();
}

// The answer goes back into buffer when the user presses OK, so that string must outlive the
// dialog.
TInputDialog::TInputDialog(TWindowsObject* parent, const std::string& caption,
                           const std::string& prompt, std::string& buffer, std::size_t bufferSize)
    : TDialog(parent, ""), prompt_(prompt), buffer_(buffer), bufferSize_(bufferSize) {
  Title = caption;
}

QDialog* TInputDialog::makeDialog(QWidget* parentWidget) {
  auto* dialog = new QDialog(parentWidget);
  auto* layout = new QVBoxLayout(dialog);
  auto* label = new QLabel(decodeServerText(prompt_), dialog);
  label->setTextFormat(Qt::PlainText);
  auto* edit = new QLineEdit(dialog);
  // TransferOut finds the field again by this name; the two must stay the same.
  edit->setObjectName(QStringLiteral("inputField"));
  // One place is kept for a terminating NUL: a size of 11 allows 10 characters.
  if (bufferSize_ > 0) edit->setMaxLength(static_cast<int>(bufferSize_ - 1));
  edit->setText(decodeServerText(buffer_));
  edit->selectAll();
  label->setBuddy(edit);
  layout->addWidget(label);
  layout->addWidget(edit);
  layout->addWidget(okCancel(dialog));
  edit->setFocus();
  return dialog;
}

void TInputDialog::TransferOut() {
  auto* edit = HWindow() != nullptr ? HWindow()->findChild<QLineEdit*>(QStringLiteral("inputField"))
                                    : nullptr;
  if (edit == nullptr) return;
  // The field counts characters; the caller's buffer counts bytes.
  const std::size_t room = bufferSize_ > 0 ? bufferSize_ - 1 : 0;
  std::string text = edit->text().toStdString();
  // With a size of 11, ten two-byte characters pass the field's limit of 10 but take 20 bytes, so
  // the text is cut again here by bytes.
  text.resize(utf8CutPoint(text, room));
  buffer_ = std::move(text);
}

TFileDialog::TFileDialog(TWindowsObject* parent, std::string& path)
    : TDialog(parent, ""), path_(path) {
  Title = "File Save As";
}

QDialog* TFileDialog::makeDialog(QWidget* parentWidget) {
  auto* dialog = new QFileDialog(parentWidget);
  // Qt's own dialog rather than the desktop's: it behaves alike everywhere and can be driven.
  dialog->setOption(QFileDialog::DontUseNativeDialog, true);
  dialog->setAcceptMode(QFileDialog::AcceptSave);
  dialog->setFileMode(QFileDialog::AnyFile);
  // The path is held as bytes in the file system's encoding; TransferOut converts back with
  // encodeName.
  const QString proposed = QFile::decodeName(path_.c_str());
  const QFileInfo info(proposed);
  if (proposed.isEmpty()) {
    dialog->setDirectory(QDir::current());
  } else if (info.isDir()) {
    dialog->setDirectory(info.absoluteFilePath());
  } else {
    // Opens in the nearest directory that exists; the rest of the proposal (a selector's
    // "sub/name.zip") stays in the name field as proposed.
    QString dir = info.absolutePath();
    while (!QDir(dir).exists() && QFileInfo(dir).path() != dir) dir = QFileInfo(dir).path();
    // If /home/u exists but /home/u/sub doesn't, a proposed /home/u/sub/name.zip opens in /home/u
    // with "sub/name.zip" as the name. The walk up ends at the root, which is its own parent.
    const QDir existing(dir);
    dialog->setDirectory(existing.absolutePath());
    dialog->selectFile(existing.relativeFilePath(info.absoluteFilePath()));
  }
  return dialog;
}

void TFileDialog::TransferOut() {
  auto* dialog = qobject_cast<QFileDialog*>(HWindow());
  if (dialog == nullptr) return;
  const QStringList chosen = dialog->selectedFiles();
  // An empty choice leaves the proposed path unchanged.
  if (!chosen.isEmpty()) path_ = QFile::encodeName(chosen.first()).toStdString();
}
