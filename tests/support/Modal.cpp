#include "support/Modal.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTest>

#include "platform/dialogs/FieldValidator.h"

namespace modal {

namespace {
std::string plainButtonText(const QAbstractButton* b) {
  QString t = b->text();
  t.remove(QLatin1Char('&'));
  return t.trimmed().toStdString();
}

bool sameText(const std::string& a, const std::string& b) {
  return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) == 0;
}

QAbstractButton* findButton(QWidget* dialog, const std::string& text) {
  for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>())
    if (b->isVisible() && sameText(plainButtonText(b), text)) return b;
  return nullptr;
}

QLineEdit* fileNameEdit(QFileDialog* fd) {
  if (auto* e = fd->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) return e;
  return fd->findChild<QLineEdit*>();
}

Seen describe(QWidget* dialog) {
  Seen s;
  s.caption = dialog->windowTitle().toStdString();
  for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>())
    if (b->isVisible() && !b->text().isEmpty()) s.buttons.push_back(plainButtonText(b));
  if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
    s.text = box->text().toStdString();
  } else if (auto* fd = qobject_cast<QFileDialog*>(dialog)) {
    const QLineEdit* e = fileNameEdit(fd);
    // The directory with a trailing '/' when no name is proposed, so it still reads as a path
    // in that directory.
    s.field = (fd->directory().absolutePath() + QLatin1Char('/') +
               (e != nullptr ? e->text() : QString()))
                  .toStdString();
  } else {
    if (auto* label = dialog->findChild<QLabel*>()) s.text = label->text().toStdString();
    if (auto* edit = dialog->findChild<QLineEdit*>()) {
      s.field = edit->text().toStdString();
      const FieldValidator* field = fieldValidator(edit);
      s.fieldLimit = field != nullptr ? static_cast<int>(field->byteLimit()) : edit->maxLength();
    }
  }
  return s;
}

std::string shownAs(const Seen& s) {
  std::string out = "\"" + s.caption + "\"";
  if (!s.text.empty()) out += ": " + s.text;
  if (!s.field.empty()) out += " [" + s.field + "]";
  return out;
}

// Answers armed now; while there are none, every modal dialog is one that no test expected.
int armedAnswers = 0;

// The dialog's own modal loop runs by the time a queued call arrives, so reject() ends it.
void cancelSoon(QDialog* dialog) {
  QPointer<QDialog> target = dialog;
  QMetaObject::invokeMethod(
      dialog, [target] { if (target != nullptr && target->isVisible()) target->reject(); },
      Qt::QueuedConnection);
}

bool isModalWindow(const QDialog* dialog) {
  return dialog->isWindow() && (dialog->isModal() || dialog->windowModality() != Qt::NonModal);
}

struct UnexpectedDialogs : QObject {
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() != QEvent::Show || armedAnswers > 0) return false;
    auto* dialog = qobject_cast<QDialog*>(watched);
    if (dialog == nullptr || !isModalWindow(dialog) || dialog->property("modalAnswered").toBool())
      return false;
    dialog->setProperty("modalAnswered", true);
    ADD_FAILURE() << "a dialog that no test expected: " << shownAs(describe(dialog));
    cancelSoon(dialog);
    return false;
  }
};
}  // namespace

void failUnexpectedDialogs() {
  static UnexpectedDialogs* guard = [] {
    auto* g = new UnexpectedDialogs;  // lives as long as the application
    g->setParent(QApplication::instance());
    QApplication::instance()->installEventFilter(g);
    return g;
  }();
  (void)guard;
}

struct Answers::State : QObject {
  std::vector<Action> actions;
  std::size_t next = 0;
  std::size_t unexpected = 0;
  std::vector<Seen> seen;

  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() != QEvent::Show) return false;
    auto* dialog = qobject_cast<QDialog*>(watched);
    if (dialog == nullptr || !dialog->isWindow() || dialog->property("modalAnswered").toBool())
      return false;
    dialog->setProperty("modalAnswered", true);
    answerSoon(dialog);
    return false;
  }

  // Answered from the dialog's own loop, once exec() runs it.
  void answerSoon(QDialog* dialog) {
    QPointer<QDialog> target = dialog;
    QMetaObject::invokeMethod(
        this, [this, target] { answer(target); }, Qt::QueuedConnection);
  }

  void answer(const QPointer<QDialog>& dialog) {
    if (dialog == nullptr || !dialog->isVisible()) return;
    seen.push_back(describe(dialog));
    bool done = false;
    const bool noneLeft = next >= actions.size();
    if (!noneLeft) done = actions[next++](dialog);
    if (!done) {
      ++unexpected;
      ADD_FAILURE() << (noneLeft ? "a dialog after the last expected one: "
                                              : "a dialog its action could not answer: ")
                    << shownAs(seen.back());
      if (dialog != nullptr && dialog->isVisible()) dialog->reject();
      return;
    }
    // Still open (a file dialog whose replace question got No): the next action answers it.
    if (dialog != nullptr && dialog->isVisible()) answerSoon(dialog);
  }
};

Answers::Answers(std::vector<Action> actions) : state_(std::make_shared<State>()) {
  state_->actions = std::move(actions);
  QApplication::instance()->installEventFilter(state_.get());
  ++armedAnswers;
}

Answers::~Answers() {
  --armedAnswers;
  QApplication::instance()->removeEventFilter(state_.get());
}

AnsweredByTheTest::AnsweredByTheTest() { ++armedAnswers; }
AnsweredByTheTest::~AnsweredByTheTest() { --armedAnswers; }

const std::vector<Seen>& Answers::seen() const { return state_->seen; }
std::size_t Answers::used() const { return state_->next; }
std::size_t Answers::unexpected() const { return state_->unexpected; }

Action press(const std::string& buttonText) {
  return [buttonText](QWidget* dialog) {
    QAbstractButton* b = findButton(dialog, buttonText);
    if (b == nullptr) return false;
    b->click();
    return true;
  };
}

Action type(const std::string& text, const std::string& thenPress) {
  return [text, thenPress](QWidget* dialog) {
    auto* edit = dialog->findChild<QLineEdit*>();
    if (edit == nullptr) return false;
    edit->clear();
    // Key by key, so the field's limit applies; QTest only knows keys for ASCII.
    for (const QChar ch : QString::fromStdString(text)) {
      if (ch.unicode() < 0x80) {
        QTest::keyClick(edit, ch.toLatin1());
      } else {
        QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(ch), Qt::NoModifier);
      }
    }
    return thenPress.empty() || press(thenPress)(dialog);
  };
}

Action paste(const std::string& text, const std::string& thenPress) {
  return [text, thenPress](QWidget* dialog) {
    auto* edit = dialog->findChild<QLineEdit*>();
    if (edit == nullptr || QGuiApplication::clipboard() == nullptr) return false;
    edit->clear();
    QGuiApplication::clipboard()->setText(QString::fromStdString(text));
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    return thenPress.empty() || press(thenPress)(dialog);
  };
}

Action chooseFile(const std::string& path) {
  return [path](QWidget* dialog) {
    auto* fd = qobject_cast<QFileDialog*>(dialog);
    if (fd == nullptr) return false;
    fd->selectFile(QString::fromStdString(path));
    if (QLineEdit* e = fileNameEdit(fd)) e->setText(QFileInfo(QString::fromStdString(path)).fileName());
    static_cast<QDialog*>(fd)->accept();  // QFileDialog::accept: checks for an existing file
    return true;
  };
}

}  // namespace modal
