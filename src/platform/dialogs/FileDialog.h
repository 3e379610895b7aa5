#pragma once

#include <string>

#include "platform/dialogs/Dialog.h"

// The "File Save As" dialog. It proposes path (a file name, a directory, or a full path;
// empty means the current directory); choosing an existing file asks before replacing it.
// On OK path holds the chosen file's full path.
class TFileDialog : public TDialog {
 public:
  TFileDialog(TWindowsObject* parent, std::string& path);

 protected:
  QDialog* makeDialog(QWidget* parentWidget) override;
  void TransferOut() override;

 private:
  std::string& path_;
  // The proposal as the dialog shows it (UTF-8) and as the bytes it stands for: a name that
  // is not UTF-8 (a Latin-1 selector) is shown decoded, and saved under its own bytes when
  // the user keeps it.
  std::string shownProposal_;
  std::string rawProposal_;
};
