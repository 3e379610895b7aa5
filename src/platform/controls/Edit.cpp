// The multi-line text view. The text is kept once, as the very bytes GetText returns (lines
// ended by CR LF), with an index of where each line starts; the widget lays out and paints
// only the lines on the screen, decoding each one as it draws it. A document of megabytes thus
// costs its bytes and four more per line, and showing it costs what one screenful costs.
//
// The facade over its parts: the bytes and their lines (LineText), how a line is shown
// (LineCoding), the text with its selection and undo (EditModel), the widget (DocumentView)
// and what screen readers see of it (DocumentAccessible).

#include "platform/controls/Edit.h"

#include <QClipboard>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPalette>
#include <QPointer>
#include <QScrollBar>
#include <QWheelEvent>
#include <QString>
#include <algorithm>
#include <cstddef>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/controls/DocumentAccessible.h"
#include "platform/controls/DocumentView.h"
#include "platform/controls/EditModel.h"
#include "platform/controls/LineCoding.h"
#include "platform/windows/BlockingHook.h"
#include "platform/windows/PlatformState.h"
#include "platform/windows/WindowSupport.h"
#include "platform/windows/WindowsObject.h"

using namespace textview;

namespace {

QFont defaultViewFont() {
  QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  f.setStyleHint(QFont::Monospace);
  f.setFixedPitch(true);
  return f;
}

}  // namespace

struct TEdit::Impl {
  explicit Impl(TEdit* o) : owner(o) {}

  TEdit* owner;
  EditModel state;
  QPointer<DocumentView> view;
  QFont font = defaultViewFont();
  int zoom = 0;    // text zoom steps from that font
  int wheel = 0;   // Ctrl+wheel turns not yet a whole notch
  std::vector<DocumentView::ExtraCommand> extraCommands;
  // Set when the caret moved with inserted text: the next sync scrolls it into view.
  bool followCaret = false;
  bool syncPosted = false;
  // Context of the posted sync: it dies with us, and a sync not yet run goes with it.
  QObject syncContext;
  int repaintFlushId = -1;  // our sync, registered with the blocking hook's repaint
  bool firstScreenAsked = false;  // Append has asked for its first screenful to be shown

  // Inserted text costs no widget work: the screen catches up once per pass of the event
  // loop or repaint of the blocking hook, however many pieces came meanwhile.
  void postSync() {
    if (!view || syncPosted) return;
    syncPosted = true;
    QMetaObject::invokeMethod(
        &syncContext, [this] { sync(); }, Qt::QueuedConnection);
  }

  void sync() {
    syncPosted = false;
    if (!view) return;
    view->sync(followCaret);
    followCaret = false;
  }

  void setAll(std::string_view text) {
    state.assign(text);
    if (view) {
      view->horizontalScrollBar()->setValue(0);
      view->sync(true);
    }
  }
};

TEdit::TEdit(TWindowsObject* parent, int id, const std::string& text, int x, int y, int w, int h,
             int textLen, bool multiline)
    : TWindowsObject(parent), d_(std::make_unique<Impl>(this)) {
  (void)textLen;  // no limit of its own: the capacity is the view's limit
  Attr.Id = id;
  Attr.X = x;
  Attr.Y = y;
  Attr.W = w;
  Attr.H = h;
  Attr.Style = WS_CHILD | WS_VISIBLE | WS_BORDER;
  if (multiline) Attr.Style |= ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL | WS_HSCROLL;
  d_->state.outOfSpace = [this] {
    // The user sees what did fit while the view says it is full.
    d_->sync();
    ENErrSpace();
  };
  if (!text.empty()) d_->setAll(text);
}

TEdit::~TEdit() {
  if (d_->repaintFlushId >= 0) unregisterRepaintFlush(d_->repaintFlushId);
  if (d_->view) d_->view->detach();
}

QWidget* TEdit::makeWidget(QWidget* parentWidget) {
  installAccessibility();
  auto* w = new DocumentView(parentWidget, &d_->state);  // owned by its Qt parent and the window tree
  d_->view = w;
  w->pasteText = [this](const QString& t) { insertClipboardText(t); };
  w->setGeometry(Attr.X, Attr.Y, Attr.W, Attr.H);
  w->setFrameShape((Attr.Style & WS_BORDER) != 0 ? QFrame::StyledPanel : QFrame::NoFrame);
  w->setVerticalScrollBarPolicy((Attr.Style & WS_VSCROLL) != 0 ? Qt::ScrollBarAlwaysOn
                                                               : Qt::ScrollBarAsNeeded);
  w->setHorizontalScrollBarPolicy((Attr.Style & WS_HSCROLL) != 0 ? Qt::ScrollBarAlwaysOn
                                                                 : Qt::ScrollBarAsNeeded);
  if ((Attr.Style & ES_NOHIDESEL) != 0) {
    // Find leaves its match selected while the focus is in its dialog; keep it visible.
    QPalette p = w->palette();
    p.setColor(QPalette::Inactive, QPalette::Highlight,
               p.color(QPalette::Active, QPalette::Highlight));
    p.setColor(QPalette::Inactive, QPalette::HighlightedText,
               p.color(QPalette::Active, QPalette::HighlightedText));
    w->setPalette(p);
  }
  w->setFont(zoomedFont(d_->font, d_->zoom));
  w->extraCommands = d_->extraCommands;
  hookEvent(w->viewport(), QEvent::Wheel, [this](QEvent* e) {
    auto* wheel = static_cast<QWheelEvent*>(e);
    if ((wheel->modifiers() & Qt::ControlModifier) == 0) return false;
    constexpr int Notch = 120;  // one notch of a mouse wheel, in eighths of a degree
    d_->wheel += wheel->angleDelta().y();
    const int steps = d_->wheel / Notch;
    d_->wheel -= steps * Notch;
    if (steps != 0) ZoomText(steps);
    return true;
  });
  if (d_->repaintFlushId < 0)
    d_->repaintFlushId = registerRepaintFlush([impl = d_.get()] { impl->sync(); });
  w->sync(true);
  setWidget(w);
  return w;
}

void TEdit::Insert(std::string_view text) {
  EditModel& s = d_->state;
  const std::size_t start = s.selStart();
  const std::size_t end = s.selEnd();
  const char prev = s.text.byteBefore(start);
  // The fetch's pieces never hold a lone LF: they go in without a copy.
  std::string normalised;
  std::string_view bytes = text;
  if (hasLoneLf(prev, text)) {
    normalised = withCrLf(prev, text);
    bytes = normalised;
  }
  if (s.text.size() - (end - start) + bytes.size() > platformState().editCapacity) {
    // The user sees what did fit while the view says it is full.
    d_->sync();
    ENErrSpace();
    return;
  }
  s.replaceBytes(start, end, bytes);
  s.anchor = s.caret = start + bytes.size();
  d_->followCaret = true;
  d_->postSync();
}

void TEdit::Append(std::string_view text) {
  EditModel& s = d_->state;
  const std::size_t end = s.text.size();
  const char prev = s.text.byteBefore(end);
  std::string normalised;
  std::string_view bytes = text;
  if (hasLoneLf(prev, text)) {
    normalised = withCrLf(prev, text);
    bytes = normalised;
  }
  if (end + bytes.size() > platformState().editCapacity) {
    d_->sync();
    ENErrSpace();
    return;
  }
  const std::size_t anchor = s.anchor;
  const std::size_t caret = s.caret;
  s.replaceBytes(end, end, bytes);
  s.anchor = anchor;
  s.caret = caret;
  if (!d_->firstScreenAsked && d_->view) {
    const int lineHeight = std::max(1, QFontMetrics(d_->font).lineSpacing());
    if (static_cast<int>(s.text.lineCount()) > d_->view->viewport()->height() / lineHeight) {
      d_->firstScreenAsked = true;
      repaintSoon();
    }
  }
}

int TEdit::GetNumLines() const { return static_cast<int>(d_->state.text.lineCount()); }

int TEdit::GetLineLength(int lineIndex) const {
  const LineText& t = d_->state.text;
  if (lineIndex < 0 || static_cast<std::size_t>(lineIndex) >= t.lineCount()) return 0;
  return static_cast<int>(t.line(static_cast<std::size_t>(lineIndex)).size());
}

std::string TEdit::GetLine(int lineIndex, int maxChars) const {
  const LineText& t = d_->state.text;
  if (lineIndex < 0 || static_cast<std::size_t>(lineIndex) >= t.lineCount() || maxChars <= 0)
    return std::string();
  return std::string(t.line(static_cast<std::size_t>(lineIndex)).substr(0, static_cast<std::size_t>(maxChars)));
}

std::string TEdit::GetText() const { return d_->state.text.bytes(); }

std::string_view TEdit::text() const { return d_->state.text.bytes(); }

int TEdit::GetTextLength() const { return static_cast<int>(d_->state.text.size()); }

void TEdit::SetText(const std::string& text) {
  const std::size_t size = text.size() + (hasLoneLf('\0', text) ? withCrLf('\0', text).size() - text.size() : 0);
  if (size > platformState().editCapacity) {
    d_->sync();
    ENErrSpace();
    return;
  }
  d_->setAll(text);
}

void TEdit::GetSelection(int& start, int& end) const {
  start = static_cast<int>(d_->state.selStart());
  end = static_cast<int>(d_->state.selEnd());
}

void TEdit::SetSelection(int start, int end) {
  EditModel& s = d_->state;
  const std::size_t a = s.snap(static_cast<std::size_t>(std::max(start, 0)));
  const std::size_t b = s.snap(static_cast<std::size_t>(std::max(end, 0)));
  s.anchor = std::min(a, b);
  s.caret = std::max(a, b);
  d_->followCaret = false;
  if (d_->view) d_->view->moveCaret(s.caret, true);
}

int TEdit::Search(int start, const std::string& text, bool caseSensitive) {
  if (text.empty()) return -1;
  const EditModel& s = d_->state;
  const std::size_t from = start < 0 ? s.selEnd() : s.snap(static_cast<std::size_t>(start));
  const QString needle = decodeLine(text);
  const Qt::CaseSensitivity cs = caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
  const bool asciiNeedle =
      std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x7F; });
  auto [line, col] = s.text.locate(from);
  for (std::size_t i = line; i < s.text.lineCount(); ++i) {
    const std::string_view raw = s.text.line(i);
    const std::size_t fromByte = i == line ? col : 0;
    // Most documents and searches are plain ASCII: such a line needs no decoding unless it
    // holds the text's first letter, in either case.
    if (asciiNeedle && raw.size() < text.size() + fromByte) continue;
    if (asciiNeedle && caseSensitive && raw.substr(fromByte).find(text) == std::string_view::npos &&
        std::all_of(raw.begin(), raw.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
      continue;
    const QString shown = decodeLine(raw);
    const qsizetype at = shown.indexOf(needle, byteToShownColumn(raw, fromByte), cs);
    if (at < 0) continue;
    const std::size_t lineStart = s.text.lineStart(i);
    const std::size_t matchStart = lineStart + shownToByteColumn(raw, static_cast<int>(at));
    const std::size_t matchEnd = lineStart + shownToByteColumn(raw, static_cast<int>(at + needle.size()));
    SetSelection(static_cast<int>(matchStart), static_cast<int>(matchEnd));
    return static_cast<int>(matchStart);
  }
  return -1;
}

void TEdit::Copy() {
  if (d_->view)
    d_->view->copySelection();
  else if (d_->state.selStart() != d_->state.selEnd())
    QGuiApplication::clipboard()->setText(
        d_->state.heldText(d_->state.selStart(), d_->state.selEnd()));
}

void TEdit::Cut() {
  EditModel& s = d_->state;
  if (s.selStart() == s.selEnd()) return;
  QGuiApplication::clipboard()->setText(s.heldText(s.selStart(), s.selEnd()));
  if (s.typeOver(s.selStart(), s.selEnd(), QString(), EditModel::By::User) && d_->view)
    d_->view->sync(true);
}

void TEdit::Paste() { insertClipboardText(QGuiApplication::clipboard()->text()); }

void TEdit::insertClipboardText(const QString& text) {
  // Nothing to paste (an empty clipboard, or one holding only a picture) leaves the
  // selection where it is.
  if (text.isEmpty()) return;
  // A paste is the user's own edit, which Ctrl+Z takes back; it goes into each line as
  // typing does, in the line's encoding while the text fits it.
  EditModel& s = d_->state;
  if (!s.typeOver(s.selStart(), s.selEnd(), text, EditModel::By::User)) return;
  // Pasted text is in view at once, not at the next pass of the event loop.
  d_->followCaret = true;
  d_->sync();
}

void TEdit::SetFont(const LOGFONT& lf) {
  d_->font = fixedFontFrom(lf);  // the same font as the list boxes
  if (d_->view) {
    d_->view->setFont(zoomedFont(d_->font, d_->zoom));
    d_->view->sync(false);
  }
}

void TEdit::ZoomText(int steps) {
  d_->zoom = steps == 0 ? 0 : clampedZoom(d_->zoom + steps);
  if (d_->view) {
    d_->view->setFont(zoomedFont(d_->font, d_->zoom));
    d_->view->sync(false);
  }
}

void TEdit::AddContextCommand(const std::string& text, std::function<bool()> enabled,
                              std::function<void()> run) {
  d_->extraCommands.push_back({QString::fromStdString(text), std::move(enabled), std::move(run)});
  if (d_->view) d_->view->extraCommands = d_->extraCommands;
}

void TEdit::Flush() { d_->sync(); }
