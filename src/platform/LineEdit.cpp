// A dialog's single-line edit field on a QLineEdit.

#include "platform/LineEdit.h"

#include <QLineEdit>
#include <QValidator>

#include "platform/Dialog.h"
#include "platform/TextCut.h"
#include "platform/WindowSupport.h"

namespace {

// The length of a field's text as GetText hands it back: UTF-8 bytes.
qsizetype storedLength(const QString& text) { return text.toUtf8().size(); }

// Refuses an edit that makes the text longer than the limit. A longer text that the program
// set stays as it is, and the user may still shorten it; QLineEdit's own maximum length
// would cut it the moment it is shown. The limit counts the bytes the text is read back as,
// so letters beyond ASCII cannot be typed past what a Save keeps.
class LengthLimit : public QValidator {
 public:
  LengthLimit(int limit, QLineEdit* edit) : QValidator(edit), limit_(limit) {
    QObject::connect(edit, &QLineEdit::textChanged, this,
                     [this](const QString& text) { before_ = storedLength(text); });
  }

  State validate(QString& input, int&) const override {
    if (programmatic_) return Acceptable;
    const qsizetype length = storedLength(input);
    if (length <= limit_ || length <= before_) return Acceptable;
    return Invalid;
  }

  void setProgrammatic(bool on) { programmatic_ = on; }

 private:
  int limit_;
  qsizetype before_ = 0;  // length of the text before the edit under validation
  bool programmatic_ = false;
};

void showText(QLineEdit* edit, const std::string& text) {
  auto* limit = dynamic_cast<LengthLimit*>(const_cast<QValidator*>(edit->validator()));
  if (limit != nullptr) limit->setProgrammatic(true);
  edit->setText(decodeServerText(text));
  edit->setCursorPosition(0);
  if (limit != nullptr) limit->setProgrammatic(false);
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
  edit->setValidator(new LengthLimit(TextLimit(), edit));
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
  if (auto* edit = qobject_cast<QLineEdit*>(HWindow()); edit != nullptr &&
                                                         edit->text() != decodeServerText(text_))
    text = edit->text().toStdString();
  const std::size_t room = maxCount > 0 ? static_cast<std::size_t>(maxCount - 1) : 0;
  text.resize(utf8CutPoint(text, room));
  out = std::move(text);
  return static_cast<int>(out.size());
}
