// Starting the terminal program of a telnet or tn3270 item.

#include "actions/TerminalSession.h"

#include "actions/ActionMessages.h"
#include "actions/Telnet.h"
#include "app/AppState.h"
#include "app/TMainWindow.h"
#include "net/ItemTypes.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/system/Environment.h"
#include "platform/system/Process.h"
#include "platform/windows/MDIFrame.h"

void startTerminalSession(TMainWindow& frame, char itemType, std::string_view portField) {
  AppState& s = app();
  // The selector of a telnet item is the login name the server suggests; the box waits for
  // the user before the terminal opens.
  if (const std::optional<std::string> hint = loginHint(s.COMD))
    MessageBox(&frame, *hint, "information", MB_OK);
  s.ITEMFLAG = '1';

  const std::string& setting = upperType(itemType) == 'T' ? s.GOPHT327 : s.GOPHTELN;
  const std::optional<std::vector<std::string>> args = telnetArguments(s.HOST, portField);
  if (!args || WinExec(terminalProgram(setting), *args, SW_SHOW) <= winexec::FailureMax)
    sorry(frame, telnet::NotAvailable);
  enterWorkingDirectory(s.GOPHWKDR);
}
