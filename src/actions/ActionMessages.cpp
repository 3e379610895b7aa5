#include "actions/ActionMessages.h"

#include "app/AppState.h"
#include "platform/windows/WindowsObject.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/controls/Static.h"

void setStatus(std::string_view text) {
  if (app().DESCSTATIC) app().DESCSTATIC->SetText(std::string(text));
}

void setProgress(std::string_view text) {
  if (app().DESCSTATIC) app().DESCSTATIC->ShowProgress(std::string(text));
}

void sorry(TWindowsObject& owner, const char* text) {
  MessageBox(&owner, text, actiontext::Sorry, MB_OK);
}
