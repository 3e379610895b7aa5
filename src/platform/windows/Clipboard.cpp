#include "platform/windows/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QString>

void setClipboardText(const std::string& text) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (clipboard == nullptr) return;
  const QString shown = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  clipboard->setText(shown, QClipboard::Clipboard);
  if (clipboard->supportsSelection()) clipboard->setText(shown, QClipboard::Selection);
}
