#include "platform/windows/PopupMenu.h"

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QPointer>
#include <QWidget>

#include "platform/windows/WindowsObject.h"

int popupMenu(TWindowsObject& owner, const std::vector<PopupItem>& items) {
  QWidget* widget = owner.HWindow();
  if (widget == nullptr || items.empty()) return -1;
  QPointer<QMenu> menu = new QMenu(widget);  // a child of the widget, gone with it
  std::vector<QAction*> actions;
  for (const PopupItem& item : items) {
    QAction* action = menu->addAction(QString::fromStdString(item.text));
    action->setEnabled(item.enabled);
    actions.push_back(action);
  }
  QPoint at = QCursor::pos();
  // Asked from the keyboard, the menu opens over the widget rather than wherever the pointer
  // happens to be.
  if (!widget->rect().contains(widget->mapFromGlobal(at))) at = widget->mapToGlobal(widget->rect().center());
  QAction* chosen = menu->exec(at);
  int index = -1;
  for (std::size_t i = 0; i < actions.size(); ++i)
    if (actions[i] == chosen) index = static_cast<int>(i);
  delete menu.data();
  return index;
}
