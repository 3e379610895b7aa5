#include "actions/ActionDialogs.h"

#include <memory>

#include "app/TMainWindow.h"
#include "platform/windows/Application.h"
#include "platform/windows/MDIFrame.h"
#include "platform/dialogs/InputDialog.h"
#include "platform/dialogs/FileDialog.h"

int askForText(TMainWindow& frame, const std::string& caption, const std::string& prompt,
               std::string& text, int maxBytes, FieldTabs tabs) {
  // The dialog's buffer size counts one more than the bytes it takes.
  return execDialog(std::make_unique<TInputDialog>(&frame, caption, prompt, text,
                                                   static_cast<std::size_t>(maxBytes) + 1, tabs));
}

int askForSavePath(TMainWindow& frame, std::string& path) {
  return execDialog(std::make_unique<TFileDialog>(&frame, path));
}
