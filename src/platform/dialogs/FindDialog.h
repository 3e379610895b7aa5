#pragma once
// The search dialog of Find: a "Search &for:" field of at most 80 bytes, a
// "Case &Sensitive" check box, OK and Cancel.

#include <cstddef>
#include <string>

#include "platform/dialogs/Dialog.h"

class TSearchDialog : public TDialog {
 public:
  // Longest search text the field takes.
  static constexpr std::size_t SearchTextLen = 80;

  // The dialog shows searchText and caseSensitive; OK stores the edited values in them,
  // Cancel leaves them as they were.
  TSearchDialog(TWindowsObject* parent, std::string& searchText, int& caseSensitive);

 protected:
  QDialog* makeDialog(QWidget* parentWidget) override;
  void TransferOut() override;

 private:
  std::string& searchText_;
  int& caseSensitive_;
};
