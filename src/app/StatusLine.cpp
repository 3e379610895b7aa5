#include "app/StatusLine.h"

#include <string>

#include "app/AppState.h"
#include "platform/controls/Static.h"

void setStatus(std::string_view text) {
  if (TStatic* status = app().DESCSTATIC) status->SetText(std::string(text));
}

void setProgress(std::string_view text) {
  if (TStatic* status = app().DESCSTATIC) status->ShowProgress(std::string(text));
}
