#include "platform/windows/WindowSupport.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QFontDatabase>
#include <QFontInfo>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QStringDecoder>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/system/SocketLayer.h"
#include "platform/windows/PlatformState.h"
#include "platform/windows/ResourceTables.h"
#include "platform/windows/WindowsObject.h"

DispatchScope::DispatchScope() { ++platformState().dispatchDepth; }

DispatchScope::~DispatchScope() {
  PlatformState& p = platformState();
  if (--p.dispatchDepth == 0 && (!p.pendingDeletes.empty() || !p.afterUnwind.empty()))
    scheduleUnwind();
}

bool handlersRunning() {
  return platformState().dispatchDepth > 0 || socketLayerState().inBlockingCall;
}

void scheduleUnwind() {
  PlatformState& p = platformState();
  if (p.unwindPosted || QCoreApplication::instance() == nullptr) return;
  p.unwindPosted = true;
  // Queued, so it runs from the event loop, outside the Qt event handler we may be in now.
  QMetaObject::invokeMethod(
      QCoreApplication::instance(),
      [] {
        platformState().unwindPosted = false;
        if (platformState().dispatchDepth > 0) return;  // the outermost handler reschedules
        if (socketLayerState().inBlockingCall) {
          scheduleUnwind();
          return;
        }
        runDeferredDeletes();
      },
      Qt::QueuedConnection);
}

void runWhenUnwound(std::function<void()> f) {
  platformState().afterUnwind.push_back(std::move(f));
  // When a handler still runs, the posted call finds it and leaves the work to its end.
  scheduleUnwind();
}

void runFromEventLoop(TWindowsObject& owner, std::function<void()> f) {
  QWidget* widget = owner.HWindow();
  if (widget == nullptr || QCoreApplication::instance() == nullptr) return;
  QMetaObject::invokeMethod(
      widget,
      [f = std::move(f)]() mutable {
        if (handlersRunning()) {
          runWhenUnwound(std::move(f));
          return;
        }
        // A handler of ours from here on: nothing is destroyed under it.
        DispatchScope scope;
        f();
      },
      Qt::QueuedConnection);
}

void runDeferredDeletes() {
  PlatformState& p = platformState();
  if (handlersRunning()) return;
  // Deleting may close more windows, and deferred work may add more: loop until quiet.
  while (!p.pendingDeletes.empty() || !p.afterUnwind.empty()) {
    std::vector<std::shared_ptr<void>> doomed;
    doomed.swap(p.pendingDeletes);
    doomed.clear();
    std::vector<std::function<void()>> work;
    work.swap(p.afterUnwind);
    for (auto& f : work) {
      DispatchScope scope;
      f();
    }
  }
}

namespace {
class EventHook : public QObject {
 public:
  EventHook(QObject* target, QEvent::Type type, std::function<bool(QEvent*)> handler)
      : QObject(target), type_(type), handler_(std::move(handler)) {
    target->installEventFilter(this);
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != parent() || event->type() != type_) return false;
    auto handler = handler_;  // the handler may delete this hook
    return handler(event);
  }

 private:
  QEvent::Type type_;
  std::function<bool(QEvent*)> handler_;
};
}  // namespace

QObject* hookEvent(QObject* target, QEvent::Type type, std::function<bool(QEvent*)> handler) {
  return new EventHook(target, type, std::move(handler));  // a child of target
}

QString decodeServerText(std::string_view bytes) {
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = utf8(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
  if (!utf8.hasError()) return text;
  return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

namespace {
// The face the system names as its monospace font may not be one that Qt finds fixed-pitch
// (Noto Sans Mono has a few double-width signs): then the first true fixed-pitch face.
QFont systemFixedFont() {
  QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  if (QFontInfo(font).fixedPitch()) return font;
  for (const char* face : {"DejaVu Sans Mono", "Liberation Mono", "Noto Mono", "Monospace"}) {
    if (QFontDatabase::isFixedPitch(QString::fromLatin1(face))) return QFont(QString::fromLatin1(face));
  }
  for (const QString& family : QFontDatabase::families()) {
    if (QFontDatabase::isFixedPitch(family) && !QFontDatabase::isPrivateFamily(family))
      return QFont(family);
  }
  return font;
}
}  // namespace

QFont fixedFontFrom(const LOGFONT& lf) {
  QFont font;
  const QString face = QString::fromStdString(lf.lfFaceName);
  if (!face.isEmpty() && QFontDatabase::hasFamily(face) && QFontDatabase::isFixedPitch(face)) {
    font = QFont(face);
  } else {
    font = systemFixedFont();
  }
  font.setStyleHint(QFont::TypeWriter);
  font.setFixedPitch(true);
  // A LOGFONT height is in pixels; a negative one counts the character height alone.
  if (lf.lfHeight != 0) font.setPixelSize(std::abs(lf.lfHeight));
  if (lf.lfWeight > 0) font.setWeight(lf.lfWeight >= 700 ? QFont::Bold : QFont::Normal);
  font.setItalic(lf.lfItalic != 0);
  font.setUnderline(lf.lfUnderline != 0);
  font.setStrikeOut(lf.lfStrikeOut != 0);
  return font;
}

namespace {
// Steps of text zoom a view takes either way; beyond them text is too small to read or a
// line no longer fits a window.
constexpr int ZoomOutMost = 5;
constexpr int ZoomInMost = 10;
constexpr double ZoomStep = 1.1;
constexpr int SmallestPixels = 6;
}  // namespace

int clampedZoom(int zoom) { return std::clamp(zoom, -ZoomOutMost, ZoomInMost); }

QFont zoomedFont(const QFont& base, int zoom) {
  zoom = clampedZoom(zoom);
  if (zoom == 0) return base;
  QFont font = base;
  const double factor = std::pow(ZoomStep, zoom);
  if (base.pixelSize() > 0) {
    font.setPixelSize(std::max(SmallestPixels, static_cast<int>(std::lround(base.pixelSize() * factor))));
  } else {
    font.setPointSizeF(std::max(4.0, base.pointSizeF() * factor));
  }
  return font;
}

namespace {
// The icon's picture when the SVG cannot be read (no SVG image plug-in): a gopher-hole
// badge, a dark disc with a light ring.
QIcon drawnIcon() {
  QIcon icon;
  for (int size : {16, 32, 48, 64}) {
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x6b, 0x4f, 0x2a));
    p.drawEllipse(QRectF(0.5, 0.5, size - 1.0, size - 1.0));
    p.setBrush(QColor(0x1d, 0x14, 0x0b));
    const double inset = size * 0.25;
    p.drawEllipse(QRectF(inset, inset, size - 2 * inset, size - 2 * inset));
    p.end();
    icon.addPixmap(pm);
  }
  return icon;
}
}  // namespace

QIcon iconResource(std::string_view name) {
  const std::string_view path = resources::iconPathNamed(name);
  if (path.empty()) return {};
  QIcon icon(QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size())));
  if (!icon.isNull() && !icon.pixmap(32, 32).isNull()) return icon;
  return drawnIcon();
}

int execModal(QDialog& dialog) {
  awaitFontConfiguration();  // a notice can come before any window has been shown
  const QPointer<QWidget> before = QApplication::activeWindow();
  const int code = dialog.exec();
  if (before != nullptr && before->isVisible()) before->activateWindow();
  return code;
}
