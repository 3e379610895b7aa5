#include "platform/windows/MenuBar.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include "platform/windows/ResourceTables.h"
#include "platform/windows/ShownText.h"
#include "platform/windows/WindowSupport.h"

namespace {
QString qs(std::string_view s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}
}  // namespace

MenuBar::MenuBar(QMainWindow* window, const std::string& menuName, int windowMenuPos,
                 std::function<void(int)> onCommand, std::function<void()> rebuildChildList)
    : rebuildChildList_(std::move(rebuildChildList)) {
  const auto* popups = resources::menuNamed(menuName);
  if (popups == nullptr) return;
  QMenuBar* bar = window->menuBar();
  int index = 0;
  for (const resources::MenuPopup& popup : *popups) {
    QMenu* menu = bar->addMenu(qs(popup.text));
    popupTexts_.emplace_back(popup.text);
    std::vector<int> ids;
    for (const resources::MenuItem& item : popup.items) {
      ids.push_back(item.id);
      if (item.id == 0) {
        menu->addSeparator();
        continue;
      }
      // The text goes in as it stands: no '\t', so Qt shows no shortcut column of its own.
      QAction* action = menu->addAction(qs(item.text));
      action->setEnabled(!item.grayed);
      const int id = item.id;
      QObject::connect(action, &QAction::triggered, window, [onCommand, id] {
        DispatchScope scope;
        onCommand(id);
      });
      items_[id] = Item{action, std::string(item.text)};
    }
    popupIds_.push_back(std::move(ids));
    if (index == windowMenuPos) {
      windowMenu_ = menu;
      QObject::connect(menu, &QMenu::aboutToShow, window, [this] {
        if (rebuildChildList_) rebuildChildList_();
      });
    }
    ++index;
  }
}

int MenuBar::EnableMenuItem(int id, unsigned flags) {
  auto it = items_.find(id);
  if (it == items_.end() || it->second.action == nullptr) return -1;
  const int previous = it->second.action->isEnabled() ? static_cast<int>(MF_ENABLED)
                                                       : static_cast<int>(MF_GRAYED);
  it->second.action->setEnabled((flags & MF_GRAYED) == 0);
  return previous;
}

bool MenuBar::IsEnabled(int id) const {
  auto it = items_.find(id);
  return it != items_.end() && it->second.action != nullptr && it->second.action->isEnabled();
}

std::string MenuBar::ItemText(int id) const {
  auto it = items_.find(id);
  return it == items_.end() ? std::string() : it->second.text;
}

bool MenuBar::Choose(int id) {
  if (!IsEnabled(id)) return false;
  items_[id].action->trigger();
  return true;
}

std::vector<std::string> MenuBar::PopupTexts() const { return popupTexts_; }

std::vector<int> MenuBar::PopupItemIds(int popupIndex) const {
  if (popupIndex < 0 || popupIndex >= static_cast<int>(popupIds_.size())) return {};
  return popupIds_[static_cast<std::size_t>(popupIndex)];
}

std::vector<std::string> MenuBar::ChildListTexts() {
  if (rebuildChildList_) rebuildChildList_();
  std::vector<std::string> texts;
  for (const auto& a : childEntries_)
    if (a != nullptr && !a->isSeparator()) texts.push_back(a->text().toStdString());
  return texts;
}

void MenuBar::setChildList(const std::vector<std::string>& titles, int active,
                           const std::function<void(int)>& activate) {
  for (auto& a : childEntries_) delete a.data();
  childEntries_.clear();
  if (windowMenu_ == nullptr || titles.empty()) return;
  childEntries_.emplace_back(windowMenu_->addSeparator());
  for (std::size_t i = 0; i < titles.size(); ++i) {
    // "&1 Title" .. "&9 Title" give the first nine a mnemonic, as MDI window lists do; the
    // title's own '&' must not become one.
    QString title = shownServerText(titles[i]);
    title.replace(QLatin1Char('&'), QLatin1String("&&"));
    const QString text = i < 9 ? QStringLiteral("&%1 %2").arg(i + 1).arg(title)
                               : QStringLiteral("%1 %2").arg(i + 1).arg(title);
    QAction* a = windowMenu_->addAction(text);
    a->setCheckable(true);
    a->setChecked(static_cast<int>(i) == active);
    const int pos = static_cast<int>(i);
    QObject::connect(a, &QAction::triggered, windowMenu_, [activate, pos] { activate(pos); });
    childEntries_.emplace_back(a);
  }
}
