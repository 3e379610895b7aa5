#include "actions/ActionMessages.h"

#include <cerrno>
#include <string>

#include "app/MessageTexts.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/windows/WindowsObject.h"

void reportReceiveError(int error) {
  if (error == 0 || error == ECANCELED) return;
  const std::string text = "Receive failed error: " + std::to_string(error) + "\n";
  MessageBox(nullptr, text, "Data received failed", MB_OK);
}

void sorry(TWindowsObject& owner, const char* text) {
  MessageBox(&owner, text, msgtext::Sorry, MB_OK);
}
