// A static text control on a QLabel.

#include <QLabel>
#include <QTimer>
#include <utility>

#include "platform/controls/Static.h"
#include "platform/windows/WindowSupport.h"
#include "platform/windows/WindowsObject.h"

namespace {
// CR LF, and a CR or LF alone, each end a line on the screen.
QString screenText(const std::string& text) {
  QString s = decodeServerText(text);
  s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return s;
}
}  // namespace

TStatic::TStatic(TWindowsObject* parent, int id, const std::string& text, int x, int y, int w,
                 int h, int textLen)
    : TWindowsObject(parent), text_(text), textLen_(textLen) {
  Attr.X = x;
  Attr.Y = y;
  Attr.W = w;
  Attr.H = h;
  Attr.Id = id;
  Attr.Style = WS_CHILD | WS_VISIBLE;
}

QWidget* TStatic::makeWidget(QWidget* parentWidget) {
  auto* label = new QLabel(parentWidget);
  label->setTextFormat(Qt::PlainText);  // server text may hold '<'
  label->setWordWrap(true);
  if ((Attr.Style & WS_BORDER) != 0) label->setFrameStyle(QFrame::Box | QFrame::Plain);
  label->setAlignment((Attr.Style & SS_CENTER) != 0 ? Qt::AlignCenter
                                                    : (Qt::AlignLeft | Qt::AlignTop));
  label->setText(screenText(text_));
  return label;
}

TStatic::~TStatic() = default;

void TStatic::SetText(const std::string& text) {
  text_ = text;
  noticeUntil_ = {};
  afterNotice_.clear();
  if (heldBack_) heldBack_->stop();
  showOnScreen();
}

void TStatic::ShowNotice(const std::string& text, std::chrono::milliseconds hold) {
  SetText(text);
  noticeUntil_ = std::chrono::steady_clock::now() + hold;
}

void TStatic::ShowProgress(const std::string& text) {
  const auto now = std::chrono::steady_clock::now();
  if (now < noticeUntil_) {
    afterNotice_ = text;
    showLater(noticeUntil_ - now);
    return;
  }
  text_ = text;
  if (heldBack_ && heldBack_->isActive()) return;
  // Setting a label's text costs a layout and an accessibility event: far more than a line of
  // a reply, and faster than anyone can read.
  const auto due = shownAt_ + ProgressRepaint;
  if (now >= due) {
    showOnScreen();
    return;
  }
  showLater(due - now);
}

void TStatic::showLater(std::chrono::steady_clock::duration wait) {
  if (!heldBack_) {
    heldBack_ = std::make_unique<QTimer>();
    heldBack_->setSingleShot(true);
    QObject::connect(heldBack_.get(), &QTimer::timeout, [this] {
      if (!afterNotice_.empty()) {
        noticeUntil_ = {};
        text_ = std::exchange(afterNotice_, std::string());
      }
      showOnScreen();
    });
  }
  if (!heldBack_->isActive())
    heldBack_->start(std::chrono::ceil<std::chrono::milliseconds>(wait));
}

void TStatic::showOnScreen() {
  auto* label = qobject_cast<QLabel*>(HWindow());
  if (label == nullptr) return;
  label->setText(screenText(text_));
  shownAt_ = std::chrono::steady_clock::now();
}

std::string TStatic::GetText() const {
  if (textLen_ > 0 && text_.size() > static_cast<std::size_t>(textLen_ - 1))
    return text_.substr(0, static_cast<std::size_t>(textLen_ - 1));
  return text_;
}
