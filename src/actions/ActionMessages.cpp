#include "actions/ActionMessages.h"

#include "app/AppState.h"
#include "platform/Window.h"

void setStatus(const char* text) {
  if (app().DESCSTATIC) app().DESCSTATIC->SetText(text);
}

void sorry(TWindowsObject& owner, const char* text) {
  MessageBox(&owner, text, actiontext::Sorry, MB_OK);
}
