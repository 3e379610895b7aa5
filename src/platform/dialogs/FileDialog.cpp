// The save-file dialog.

#include "platform/dialogs/FileDialog.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>
#include <vector>

#include "platform/system/TextCut.h"
#include "platform/windows/ShownText.h"
#include "platform/windows/WindowSupport.h"
#include "platform/windows/WindowsObject.h"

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
  // File names are bytes: the name part is shown as the lists show server text, the
  // directory (ours, from the settings) as the system names it.
  const std::size_t slash = path_.rfind('/');
  const std::string_view rawName =
      slash == std::string::npos ? std::string_view(path_) : std::string_view(path_).substr(slash + 1);
  // A name that turns its own direction ("txt.exe" read as "exe.txt") shows its marks.
  const QString shownName = shownServerText(rawName);
  QString proposed = shownName;
  if (slash != std::string::npos) proposed = QFile::decodeName(path_.substr(0, slash + 1).c_str()) + shownName;
  const QFileInfo info(proposed);
  if (!path_.empty() && !info.isDir()) {
    const QString dir = slash == std::string::npos ? QDir::currentPath()
                        : slash == 0               ? QStringLiteral("/")
                                                   : QFile::decodeName(path_.substr(0, slash).c_str());
    QString absDir = QDir::cleanPath(QFileInfo(dir).absoluteFilePath());
    if (!absDir.endsWith(QLatin1Char('/'))) absDir += QLatin1Char('/');
    shownProposal_ = (absDir + shownName).toStdString();
    rawProposal_ = QFile::encodeName(absDir).toStdString() + std::string(rawName);
  }
  if (proposed.isEmpty()) {
    dialog->setDirectory(QDir::current());
  } else if (info.isDir()) {
    dialog->setDirectory(info.absoluteFilePath());
  } else {
    // Opens in the nearest directory that exists; the rest of the proposal (a selector's
    // "sub/name.zip") stays in the name field as proposed.
    QString dir = info.absolutePath();
    while (!QDir(dir).exists() && QFileInfo(dir).path() != dir) dir = QFileInfo(dir).path();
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
  if (chosen.isEmpty()) return;
  const std::string shown = chosen.first().toStdString();
  path_ = !rawProposal_.empty() && shown == shownProposal_ ? rawProposal_
                                                          : QFile::encodeName(chosen.first()).toStdString();
}
