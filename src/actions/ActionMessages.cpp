#include "actions/ActionMessages.h"

#include <cerrno>
#include <string>

#include "app/AppState.h"
#include "platform/controls/Static.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/windows/WindowsObject.h"

void setStatus(std::string_view text) {
  if (app().DESCSTATIC) app().DESCSTATIC->SetText(std::string(text));
}

void setProgress(std::string_view text) {
  if (app().DESCSTATIC) app().DESCSTATIC->ShowProgress(std::string(text));
}

void reportReceiveError(int error) {
  if (error == 0 || error == ECANCELED) return;
  const std::string text = "Receive failed error: " + std::to_string(error) + "\n";
  MessageBox(nullptr, text, "Data received failed", MB_OK);
}

void sorry(TWindowsObject& owner, const char* text) {
  MessageBox(&owner, text, actiontext::Sorry, MB_OK);
}
