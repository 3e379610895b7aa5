#include "app/Transfer.h"

#include <string>

#include "app/AppState.h"
#include "platform/controls/Static.h"
#include "platform/dialogs/MessageBox.h"

TransferScope::TransferScope() { ++app().TRANSFERS; }

TransferScope::~TransferScope() { --app().TRANSFERS; }

bool transferUnderWay() { return app().TRANSFERS > 0; }

bool refusedDuringTransfer() {
  if (!transferUnderWay()) return false;
  MessageBeep();
  if (TStatic* status = app().DESCSTATIC)
    status->ShowNotice(std::string(transfertext::BusyText), transfertext::BusyHold);
  return true;
}
