#include "config/ConfigActions.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "platform/dialogs/Dialog.h"

namespace configactions {

namespace {
int idOf(const QWidget* w) {
  const QString name = w != nullptr ? w->objectName() : QString();
  if (!name.startsWith(QLatin1String("control"))) return 0;
  return name.mid(7).toInt();
}
}  // namespace

modal::Action all(std::vector<modal::Action> steps) {
  return [steps](QWidget* dialog) {
    for (const modal::Action& step : steps)
      if (!step(dialog)) return false;
    return true;
  };
}

modal::Action record(Shown& out) {
  return [&out](QWidget* dialog) {
    out.caption = dialog->windowTitle().toStdString();
    for (QWidget* w : dialog->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      const int id = idOf(w);
      if (auto* edit = qobject_cast<QLineEdit*>(w)) out.fields[id] = edit->text().toStdString();
      if (auto* box = qobject_cast<QCheckBox*>(w)) out.checks[id] = box->isChecked();
      if (auto* button = qobject_cast<QAbstractButton*>(w))
        out.texts[id] = button->text().toStdString();
      if (auto* label = qobject_cast<QLabel*>(w)) out.labels.push_back(label->text().toStdString());
    }
    out.focusId = idOf(dialog->focusWidget());
    return true;
  };
}

modal::Action typeInto(int id, const std::string& text, bool append) {
  return [id, text, append](QWidget* dialog) {
    auto* edit = qobject_cast<QLineEdit*>(findLayoutControl(dialog, id));
    if (edit == nullptr) return false;
    edit->setFocus();
    if (append) {
      edit->end(false);
    } else {
      edit->selectAll();
      QTest::keyClick(edit, Qt::Key_Delete);
    }
    for (const QChar ch : QString::fromStdString(text)) {
      if (ch.unicode() < 0x80) QTest::keyClick(edit, ch.toLatin1());
      else QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
    return true;
  };
}

modal::Action pasteInto(int id, const std::string& text) {
  return [id, text](QWidget* dialog) {
    auto* edit = qobject_cast<QLineEdit*>(findLayoutControl(dialog, id));
    if (edit == nullptr || QGuiApplication::clipboard() == nullptr) return false;
    edit->setFocus();
    edit->clear();
    QGuiApplication::clipboard()->setText(QString::fromStdString(text));
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    return true;
  };
}

modal::Action toggle(int id) {
  return [id](QWidget* dialog) {
    auto* box = qobject_cast<QCheckBox*>(findLayoutControl(dialog, id));
    if (box == nullptr) return false;
    box->click();
    return true;
  };
}

modal::Action key(int focusId, Qt::Key k) {
  return [focusId, k](QWidget* dialog) {
    QWidget* target = findLayoutControl(dialog, focusId);
    if (target == nullptr) return false;
    target->setFocus();
    QTest::keyClick(target, k);
    return true;
  };
}

modal::Action closeBox() {
  return [](QWidget* dialog) { return dialog->close(); };
}

}  // namespace configactions
