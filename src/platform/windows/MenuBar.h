#pragma once
// The frame's menu bar, built from a menu resource, with items addressed by command id.

#include <QPointer>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/windows/MDIFrame.h"
#include "platform/windows/Menu.h"

class QAction;
class QMainWindow;
class QMdiArea;
class QMenu;

class MenuBar : public TMenu {
 public:
  // Builds the bar of resource menuName into window. onCommand runs for every item but the
  // "&Window" pop-up's own entries; windowMenuPos names that pop-up, whose list of open
  // children is rebuilt each time it is about to show.
  MenuBar(QMainWindow* window, const std::string& menuName, int windowMenuPos,
          std::function<void(int)> onCommand, std::function<void()> rebuildChildList);

  int EnableMenuItem(int id, unsigned flags) override;
  bool IsEnabled(int id) const override;
  std::string ItemText(int id) const override;
  bool Choose(int id) override;
  std::vector<std::string> PopupTexts() const override;
  std::vector<int> PopupItemIds(int popupIndex) const override;
  std::vector<std::string> ChildListTexts() override;

  // Replaces the child list at the end of the "&Window" pop-up: one entry per title, the
  // active one checked; choosing one calls activate with its position.
  void setChildList(const std::vector<std::string>& titles, int active,
                    const std::function<void(int)>& activate);

 private:
  struct Item {
    QPointer<QAction> action;
    std::string text;
  };
  std::map<int, Item> items_;
  std::vector<std::string> popupTexts_;
  std::vector<std::vector<int>> popupIds_;
  QPointer<QMenu> windowMenu_;
  std::vector<QPointer<QAction>> childEntries_;
  std::function<void()> rebuildChildList_;
};
