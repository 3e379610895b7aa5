#include "actions/ActionMessages.h"

#include "app/MessageTexts.h"
#include "platform/Window.h"

void sorry(TWindowsObject& owner, const char* text) {
  MessageBox(&owner, text, msgtext::Sorry, MB_OK);
}
