#pragma once

#include <cstddef>
#include <string>

#include "platform/dialogs/Dialog.h"

// A caption, a prompt, one edit field and OK/Cancel. The field holds one line of at most
// bufferSize - 1 bytes (UTF-8), never a line end: it starts with the buffer's text made to
// fit, and OK copies what it shows into the buffer (the buffer's own bytes when the user left
// them alone). Cancel leaves the buffer as it was.
class TInputDialog : public TDialog {
 public:
  TInputDialog(TWindowsObject* parent, const std::string& caption, const std::string& prompt,
               std::string& buffer, std::size_t bufferSize, FieldTabs tabs = FieldTabs::Keep);

 protected:
  QDialog* makeDialog(QWidget* parentWidget) override;
  void TransferOut() override;

 private:
  std::string prompt_;
  std::string& buffer_;
  std::size_t bufferSize_;
  FieldTabs tabs_;
};
