// Modal dialogs on QDialog.

#include "platform/dialogs/Dialog.h"

#include "platform/system/TextCut.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>
#include <vector>

#include "platform/dialogs/DialogUnits.h"
#include "platform/dialogs/FieldValidator.h"
#include "platform/windows/Application.h"
#include "platform/windows/ResourceTables.h"
#include "platform/windows/ShownText.h"
#include "platform/windows/WindowSupport.h"
#include "platform/windows/WindowsObject.h"

namespace {

// Layout controls carry their id in their object name, so the control objects find them.
QString controlName(int id) { return QStringLiteral("control%1").arg(id); }

QString resourceText(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

dialogunits::BaseUnits baseUnitsOf(const QWidget* dialog) {
  const QFontMetrics metrics(dialog->font());
  return dialogunits::baseUnitsFrom(
      metrics.horizontalAdvance(QLatin1String(dialogunits::AverageWidthSample)),
      metrics.height());
}

QWidget* makeControl(const resources::DialogControl& c, QDialog* dialog) {
  using resources::ControlKind;
  switch (c.kind) {
    case ControlKind::Edit: {
      auto* edit = new QLineEdit(dialog);
      edit->setFrame(c.border);
      return edit;
    }
    case ControlKind::AutoCheckBox:
      return new QCheckBox(resourceText(c.text), dialog);
    case ControlKind::LeftText: {
      auto* label = new QLabel(resourceText(c.text), dialog);
      label->setTextFormat(Qt::PlainText);
      label->setWordWrap(true);
      label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
      return label;
    }
    case ControlKind::PushButton:
    case ControlKind::DefPushButton: {
      auto* button = new QPushButton(resourceText(c.text), dialog);
      button->setAutoDefault(true);
      button->setDefault(c.kind == ControlKind::DefPushButton);
      return button;
    }
  }
  return nullptr;
}

}  // namespace

QDialogButtonBox* TDialog::okCancelButtons(QDialog* dialog) {
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  return buttons;
}

QWidget* findLayoutControl(QWidget* dialog, int id) {
  if (dialog == nullptr || id < 0) return nullptr;
  return dialog->findChild<QWidget*>(controlName(id), Qt::FindDirectChildrenOnly);
}

TDialog::TDialog(TWindowsObject* parent, const std::string& resourceName)
    : TWindowsObject(parent), ResourceName(resourceName) {}

TDialog::~TDialog() = default;

QDialog* TDialog::makeDialog(QWidget* parentWidget) {
  if (resources::dialogNamed(ResourceName) != nullptr) return makeLayoutDialog(parentWidget);
  auto* dialog = new QDialog(parentWidget);
  auto* layout = new QVBoxLayout(dialog);
  layout->addWidget(okCancelButtons(dialog));
  return dialog;
}

QWidget* TDialog::makeWidget(QWidget* parentWidget) {
  QDialog* dialog = makeDialog(parentWidget);
  if (dialog != nullptr && !Title.empty()) dialog->setWindowTitle(decodeServerText(Title));
  return dialog;
}

QDialog* TDialog::makeLayoutDialog(QWidget* parentWidget) {
  const resources::DialogLayout& layout = *resources::dialogNamed(ResourceName);
  auto* dialog = new QDialog(parentWidget);
  // A caption with a system menu (the close box), neither resizable nor a help button.
  dialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  dialog->setWindowTitle(resourceText(layout.caption));
  // A system-modal dialog once kept every program from input; today's desktops let no
  // program block the others, so it blocks this program's own windows.
  if (layout.systemModal) dialog->setWindowModality(Qt::ApplicationModal);

  const dialogunits::BaseUnits base = baseUnitsOf(dialog);
  const auto place = dialogunits::toPixels(layout.x, layout.y, layout.w, layout.h, base);
  dialog->setFixedSize(place.w, place.h);
  // Placed from the owner's client area, as dialog templates are.
  const QPoint origin = parentWidget != nullptr ? parentWidget->mapToGlobal(QPoint(0, 0))
                                                : QPoint(0, 0);
  dialog->move(origin + QPoint(place.x, place.y));

  QWidget* previousStop = nullptr;
  QWidget* firstStop = nullptr;
  std::vector<std::pair<QLabel*, int>> labels;
  for (const resources::DialogControl& c : layout.controls) {
    QWidget* w = makeControl(c, dialog);
    if (w == nullptr) continue;
    if (c.id >= 0) w->setObjectName(controlName(c.id));
    if (auto* label = qobject_cast<QLabel*>(w); label != nullptr && c.labelFor != 0)
      labels.emplace_back(label, c.labelFor);
    const auto at = dialogunits::toPixels(c.x, c.y, c.w, c.h, base);
    int height = at.h;
    // Today's fonts are wider than the ones the layout was measured with: a label whose text
    // wraps grows downward into the gap below it rather than lose its second line.
    if (auto* label = qobject_cast<QLabel*>(w); label != nullptr && label->wordWrap())
      height = std::max(height, label->heightForWidth(at.w));
    w->setGeometry(at.x, at.y, at.w, height);
    if (auto* button = qobject_cast<QPushButton*>(w)) {
      const int id = c.id;
      QObject::connect(button, &QPushButton::clicked, dialog, [this, id] {
        DispatchScope scope;
        childNotified(id);
      });
    }
    if (c.tabStop) {
      if (previousStop != nullptr) QWidget::setTabOrder(previousStop, w);
      else firstStop = w;
      previousStop = w;
    } else if (w->focusPolicy() != Qt::NoFocus) {
      w->setFocusPolicy(Qt::ClickFocus);
    }
  }
  // Texts that name a control lend it their text, for the mnemonic and for screen readers.
  for (const auto& [label, target] : labels)
    if (QWidget* w = findLayoutControl(dialog, target)) label->setBuddy(w);
  if (firstStop != nullptr) firstStop->setFocus();
  return dialog;
}

void TDialog::RespondToChild(int id, std::function<void()> response) {
  responses_[id] = std::move(response);
}

void TDialog::childNotified(int id) {
  if (auto it = responses_.find(id); it != responses_.end() && it->second) {
    it->second();
    return;
  }
  if (id == IDOK || id == IDCANCEL) CloseWindow(id);
}

void TDialog::CloseWindow() { CloseWindow(IDCANCEL); }

void TDialog::CloseWindow(int result) {
  auto* dialog = qobject_cast<QDialog*>(HWindow());
  if (dialog == nullptr || !dialog->isVisible() || !CanClose()) return;
  // QDialog's own codes are 0 for rejected and 1 for accepted; Execute maps them back.
  dialog->done(result == IDCANCEL ? QDialog::Rejected : result);
}

int TDialog::Execute() {
  if (!Create()) return IDCANCEL;
  auto* dialog = qobject_cast<QDialog*>(HWindow());
  if (dialog == nullptr) return IDCANCEL;
  dialog->setModal(true);
  const int code = execModal(*dialog);
  const int result = code == QDialog::Accepted   ? IDOK
                     : code == QDialog::Rejected ? IDCANCEL
                                                 : code;
  if (result == IDOK) TransferOut();
  destroyWidget();
  return result;
}

int execDialog(std::unique_ptr<TDialog> d) {
  if (d == nullptr) return IDCANCEL;
  return d->Execute();
}
