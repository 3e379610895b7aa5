// A list box on a QListView with a model of our own: entries are kept as the raw bytes they
// came with, and appended entries reach the view in batches, so a menu of 100,000 lines fills
// in one model update instead of 100,000.

#include <QAbstractListModel>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QListView>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <optional>
#include <utility>

#include "platform/controls/ListBox.h"
#include "platform/system/TextCut.h"
#include "platform/windows/BlockingHook.h"
#include "platform/windows/PlatformState.h"
#include "platform/windows/ShownText.h"
#include "platform/windows/WindowSupport.h"
#include "platform/windows/WindowsObject.h"

namespace {

class EntryModel : public QAbstractListModel {
 public:
  EntryModel(const std::vector<std::string>& entries, QObject* parent)
      : QAbstractListModel(parent), entries_(entries), shown_(static_cast<int>(entries.size())) {}

  int rowCount(const QModelIndex& parent) const override {
    return parent.isValid() ? 0 : shown_;
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid() || index.row() >= shown_) return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
      return shownServerText(entries_[static_cast<std::size_t>(index.row())]);
    return {};
  }

  // The entries vector grew: show the new ones. False when there were none.
  bool flush() {
    const int total = static_cast<int>(entries_.size());
    if (total <= shown_) return false;
    beginInsertRows(QModelIndex(), shown_, total - 1);
    shown_ = total;
    endInsertRows();
    return true;
  }
  void removeEntry(int row, const std::function<void()>& erase) {
    beginRemoveRows(QModelIndex(), row, row);
    erase();
    --shown_;
    endRemoveRows();
  }
  void reset(const std::function<void()>& clear) {
    beginResetModel();
    clear();
    shown_ = static_cast<int>(entries_.size());
    endResetModel();
  }

 private:
  const std::vector<std::string>& entries_;
  int shown_;
};

// Letters typed within this time make one text to find; a later one begins anew.
constexpr qint64 TypeAheadMs = 1000;
// One notch of a mouse wheel, in eighths of a degree.
constexpr int WheelNotch = 120;

// Double-click on an entry and Enter on the selected entry open it; nothing else does (a
// style's single-click activation must not).
class EntryView : public QListView {
 public:
  explicit EntryView(QWidget* parent) : QListView(parent) {}
  std::function<void()> onOpen;
  std::function<void(int row)> onContextMenu;
  std::function<void(int steps)> onZoom;
  // Characters of every entry's text before the part type-ahead matches; no type-ahead
  // while unset.
  std::optional<std::size_t> typeAheadSkip;

  // A selection emptied while the keyboard's highlight is on a row (a click below the last
  // entry, Ctrl+click on the selected one) goes back to that row: the row with the focus
  // frame is the one Enter opens.
  void keepSelectionOnCurrent() {
    if (selectionModel() == nullptr || selectionModel()->hasSelection()) return;
    const QModelIndex current = currentIndex();
    if (current.isValid()) selectionModel()->select(current, QItemSelectionModel::ClearAndSelect);
  }

  void keyboardSearch(const QString& text) override {
    if (!typeAheadSkip || text.isEmpty() || model() == nullptr) return;
    const int rows = model()->rowCount();
    if (rows == 0) return;
    if (!typedClock_.isValid() || typedClock_.elapsed() > TypeAheadMs) typed_.clear();
    typed_ += text;
    typedClock_.restart();
    const int current = currentIndex().isValid() ? currentIndex().row() : -1;
    auto find = [&](const QString& what, int from) {
      for (int i = 0; i < rows; ++i) {
        const int row = (std::max(from, 0) + i) % rows;
        const QString shown = model()->data(model()->index(row, 0), Qt::DisplayRole).toString();
        if (shown.mid(static_cast<qsizetype>(*typeAheadSkip)).startsWith(what, Qt::CaseInsensitive)) return row;
      }
      return -1;
    };
    // More letters of the same text keep an entry that still matches; a first letter, or
    // one letter typed again and again, steps on to the next entry that begins with it.
    int row = typed_.size() > 1 ? find(typed_, current) : -1;
    if (row < 0 && typed_.count(typed_.front()) == typed_.size()) row = find(typed_.left(1), current + 1);
    if (row < 0) return;
    const QModelIndex found = model()->index(row, 0);
    selectionModel()->setCurrentIndex(found, QItemSelectionModel::ClearAndSelect);
    scrollTo(found);
  }

 protected:
  void keyPressEvent(QKeyEvent* e) override {
    // The keypad's Enter comes with the keypad modifier; it opens the entry all the same.
    const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && mods == Qt::NoModifier &&
        selectionModel() != nullptr && selectionModel()->hasSelection()) {
      e->accept();
      open();
      return;
    }
    // Moving by other keys ends a word being typed: the next letter begins a new one.
    if (e->text().isEmpty() || !e->text().front().isPrint()) typed_.clear();
    QListView::keyPressEvent(e);
  }
  // The row with the keyboard's highlight is the selected one: the view puts its cursor on
  // the first row when it gets the focus, and Enter (or Set Bookmark) must take that row at
  // once, not only after the user moved away and back.
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override {
    QListView::currentChanged(current, previous);
    if (current.isValid() && selectionModel() != nullptr && !selectionModel()->hasSelection())
      selectionModel()->select(current, QItemSelectionModel::ClearAndSelect);
  }
  // A list that got the keyboard while it was still empty (a menu on the screen from the
  // start of its fetch) puts its highlight on the first row once there is one, as it does
  // when it gets the focus with rows in it.
  void rowsInserted(const QModelIndex& parent, int start, int end) override {
    QListView::rowsInserted(parent, start, end);
    if (hasFocus() && !currentIndex().isValid() && model() != nullptr && model()->rowCount() > 0)
      setCurrentIndex(model()->index(0, 0));
  }
  void mouseDoubleClickEvent(QMouseEvent* e) override {
    const bool onEntry = indexAt(e->position().toPoint()).isValid();
    QListView::mouseDoubleClickEvent(e);
    if (onEntry) open();
  }
  void contextMenuEvent(QContextMenuEvent* e) override {
    const QModelIndex index =
        e->reason() == QContextMenuEvent::Mouse ? indexAt(e->pos()) : currentIndex();
    if (!index.isValid() || !onContextMenu) return;
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    auto handler = onContextMenu;  // the handler may destroy the list and this view's owner
    handler(index.row());
  }
  void wheelEvent(QWheelEvent* e) override {
    if ((e->modifiers() & Qt::ControlModifier) == 0 || !onZoom) {
      QListView::wheelEvent(e);
      return;
    }
    e->accept();
    wheel_ += e->angleDelta().y();
    const int steps = wheel_ / WheelNotch;
    wheel_ -= steps * WheelNotch;
    if (steps != 0) onZoom(steps);
  }

 private:
  void open() {
    auto handler = onOpen;  // the handler may destroy the list and this view's owner
    if (handler) handler();
  }
  QString typed_;
  QElapsedTimer typedClock_;
  int wheel_ = 0;  // wheel turns not yet a whole notch
};

}  // namespace

struct TListBox::Impl {
  std::vector<std::string> entries;
  QPointer<EntryView> view;
  QPointer<EntryModel> model;
  std::optional<LOGFONT> font;
  int zoom = 0;  // text zoom steps from that font
  std::optional<std::size_t> typeAheadSkip;
  int selected = -1;  // the selection while there is no view
  bool flushPosted = false;
  int repaintFlushId = 0;
  bool filling = false;
  bool firstScreenAsked = false;  // the first screenful of a fill has been asked onto the screen
  std::chrono::steady_clock::time_point lastShown{};  // the last flush that showed entries
};

TListBox::TListBox(TWindowsObject* parent, int id, int x, int y, int w, int h)
    : TWindowsObject(parent), d_(std::make_unique<Impl>()) {
  Attr.X = x;
  Attr.Y = y;
  Attr.W = w;
  Attr.H = h;
  Attr.Id = id;
  Attr.Style = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL;
}

TListBox::~TListBox() {
  if (d_->repaintFlushId != 0) unregisterRepaintFlush(d_->repaintFlushId);
  // The model refers to our entries: the view and model go before them.
  if (d_->view != nullptr) {
    d_->view->onOpen = nullptr;
    d_->view->onContextMenu = nullptr;
    d_->view->onZoom = nullptr;
  }
  destroyWidget();
  delete d_->model.data();
}

QWidget* TListBox::makeWidget(QWidget* parentWidget) {
  auto* view = new EntryView(parentWidget);
  auto* model = new EntryModel(d_->entries, view);
  view->setModel(model);
  view->setUniformItemSizes(true);
  view->setSelectionMode(QAbstractItemView::SingleSelection);
  view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // A list box's scroll bars come when its entries no longer fit and go when they fit
  // again; a short menu is drawn without one.
  view->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  view->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  if ((Attr.Style & WS_BORDER) == 0) view->setFrameShape(QFrame::NoFrame);
  view->typeAheadSkip = d_->typeAheadSkip;
  view->onOpen = [this] {
    DispatchScope scope;
    auto notify = onNotify;  // copied: the handler may delete this list box
    if (notify) notify(LBN_DBLCLK);
  };
  view->onContextMenu = [this](int row) {
    DispatchScope scope;
    auto handler = onContextMenu;  // copied: the handler may delete this list box
    if (handler) handler(row);
  };
  view->onZoom = [this](int steps) { ZoomText(steps); };
  QObject::connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, view,
                   [view] { view->keepSelectionOnCurrent(); });
  d_->view = view;
  d_->model = model;
  applyFont();
  if (d_->selected >= 0) {
    const int sel = d_->selected;
    d_->selected = -1;
    SetSelIndex(sel);
  }
  d_->repaintFlushId = registerRepaintFlush([this] { flushWhileFilling(); });
  return view;
}

void TListBox::Flush() {
  d_->flushPosted = false;
  if (d_->model == nullptr) return;
  if (d_->model->flush()) d_->lastShown = std::chrono::steady_clock::now();
}

int TListBox::rowsOnScreen() const {
  if (d_->view == nullptr) return 0;
  const int rowHeight = std::max(1, d_->view->fontMetrics().height());
  return d_->view->viewport()->height() / rowHeight;
}

void TListBox::flushWhileFilling() {
  if (d_->model == nullptr) return;
  const int shownRows = d_->model->rowCount(QModelIndex());
  const auto shown = static_cast<std::size_t>(shownRows);
  const std::size_t added = d_->entries.size() - std::min(shown, d_->entries.size());
  // Until the view is full, whatever arrives is shown: the first screenful comes at once.
  if (!d_->filling || shownRows <= rowsOnScreen() || added >= shown ||
      std::chrono::steady_clock::now() - d_->lastShown >= FillingShowWait)
    Flush();
}

void TListBox::SetFilling(bool filling) {
  d_->filling = filling;
  d_->firstScreenAsked = false;
  if (!filling) Flush();
}

int TListBox::AddString(const std::string& s) { return AddString(std::string(s)); }

int TListBox::AddString(std::string&& s) {
  if (static_cast<long long>(d_->entries.size()) >= platformState().listBoxLimit) return LB_ERRSPACE;
  d_->entries.push_back(std::move(s));
  if (d_->filling) {
    // Rows one above a full viewport: the reader sees a whole screen, not a part of one.
    if (!d_->firstScreenAsked && d_->view != nullptr) {
      if (static_cast<int>(d_->entries.size()) > rowsOnScreen()) {
        d_->firstScreenAsked = true;
        repaintSoon();
      }
    }
  } else if (d_->view != nullptr && !d_->flushPosted) {
    // Shown when the event loop (or the blocking hook) next runs, all added entries at once.
    d_->flushPosted = true;
    // Through the model, which goes with this object even while its view's deletion waits.
    QPointer<EntryModel> model = d_->model;
    bool* posted = &d_->flushPosted;
    QTimer::singleShot(0, model.data(), [model, posted] {
      if (model == nullptr) return;
      *posted = false;
      model->flush();
    });
  }
  return static_cast<int>(d_->entries.size()) - 1;
}

void TListBox::ClearList() {
  if (d_->model != nullptr) {
    d_->model->reset([this] { d_->entries.clear(); });
  } else {
    d_->entries.clear();
  }
  d_->selected = -1;
}

int TListBox::GetCount() const { return static_cast<int>(d_->entries.size()); }

int TListBox::GetSelIndex() const {
  if (d_->view == nullptr) return d_->selected;
  const QModelIndexList sel = d_->view->selectionModel()->selectedIndexes();
  return sel.isEmpty() ? LB_ERR : sel.first().row();
}

int TListBox::SetSelIndex(int index) {
  const bool valid = index >= 0 && index < GetCount();
  if (d_->view == nullptr) {
    d_->selected = valid ? index : -1;
    return valid ? index : LB_ERR;
  }
  Flush();
  if (!valid) {
    // The highlight goes first, so the selection is not put back on its row.
    d_->view->selectionModel()->clearCurrentIndex();
    d_->view->selectionModel()->clearSelection();
    return LB_ERR;
  }
  const QModelIndex mi = d_->model->index(index, 0);
  d_->view->selectionModel()->setCurrentIndex(mi, QItemSelectionModel::ClearAndSelect);
  d_->view->scrollTo(mi);
  return index;
}

int TListBox::GetSelString(std::string& out, int maxChars) const {
  const int index = GetSelIndex();
  if (index < 0 || index >= GetCount()) return LB_ERR;
  const std::string& s = d_->entries[static_cast<std::size_t>(index)];
  const std::size_t room = maxChars > 0 ? static_cast<std::size_t>(maxChars - 1) : 0;
  // Never half a letter: the text is proposed as a name and shown again.
  out = s.substr(0, utf8CutPoint(s, room));
  return static_cast<int>(out.size());
}

int TListBox::GetString(std::string& out, int index) const {
  if (index < 0 || index >= GetCount()) return LB_ERR;
  out = d_->entries[static_cast<std::size_t>(index)];
  return static_cast<int>(out.size());
}

int TListBox::DeleteString(int index) {
  if (index < 0 || index >= GetCount()) return LB_ERR;
  auto erase = [this, index] { d_->entries.erase(d_->entries.begin() + index); };
  if (d_->model != nullptr) {
    Flush();
    d_->model->removeEntry(index, erase);
  } else {
    erase();
    if (d_->selected == index) d_->selected = -1;
    else if (d_->selected > index) --d_->selected;
  }
  return GetCount();
}

void TListBox::SetFont(const LOGFONT& lf) {
  d_->font = lf;
  applyFont();
}

void TListBox::applyFont() {
  if (d_->view == nullptr || !d_->font) return;
  d_->view->setFont(zoomedFont(fixedFontFrom(*d_->font), d_->zoom));
}

void TListBox::ZoomText(int steps) {
  d_->zoom = steps == 0 ? 0 : clampedZoom(d_->zoom + steps);
  applyFont();
}

void TListBox::EnableTypeAhead(std::size_t skipped) {
  d_->typeAheadSkip = skipped;
  if (d_->view != nullptr) d_->view->typeAheadSkip = skipped;
}

TListBox* makeWindowList(TWindowsObject& window, int id, int w, int h,
                         std::function<void(int notifyCode)> notify) {
  TListBox* list = window.makeChild<TListBox>(id, 0, 0, w, h);
  list->onNotify = std::move(notify);
  return list;
}
