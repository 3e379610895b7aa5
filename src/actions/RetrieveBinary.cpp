// The binary transfer: saved under a path the user confirms, through a temporary file, so
// a failed transfer never leaves a partial file or destroys an existing one.

#include "actions/RetrieveBinary.h"

#include <optional>

#include "actions/ActionDialogs.h"
#include "actions/ActionMessages.h"
#include "actions/DownloadFile.h"
#include "actions/Retrieval.h"
#include "app/AppState.h"
#include "app/MessageTexts.h"
#include "browser/FetchText.h"
#include "app/TMainWindow.h"
#include "app/Transfer.h"
#include "net/goph.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/system/Types.h"
#include "platform/windows/MDIFrame.h"

namespace {

void transfer(TMainWindow& frame) {
  AppState& s = app();
  s.MEMSVNM.clear();
  s.MEMSAVE.clear();
  s.MEMSVNM = proposeBinaryPath(s.GOPHWKDR, s.COMD);
  if (askForSavePath(frame, s.MEMSVNM) != IDOK) return;

  std::optional<DownloadFile> out = DownloadFile::create(s.MEMSVNM);
  if (!out) {
    setStatus("");
    sorry(frame, msgtext::CouldNotSave);
    return;
  }
  setStatus("");
  TransferScope busy;
  setStatus(fetchtext::LookingUp);
  if (!CONTACTQI(s.HOST, s.PORT)) {
    sorry(frame, actiontext::GopherNotAvailable);
    return;  // out removes the temporary file
  }
  TransferSpinner spinner;
  setStatus(TransferSpinner::Start);
  s.COMD += "\r\n";
  if (!DOOTHER(s.COMD)) {
    sorry(frame, actiontext::GopherNotAvailable);
    out->discard();
    DOQUIT();
    setStatus("");
    return;
  }
  int receiveError = 0;
  while (GETIMG(out->file(), &receiveError)) setProgress(spinner.step());
  reportReceiveError(receiveError);
  DOQUIT();
  setStatus("");
  // After a receive error what arrived is not a file worth keeping.
  if (receiveError != 0) return;
  if (!out->commit()) {
    sorry(frame, msgtext::CouldNotSave);
    return;
  }
  MessageBox(&frame, "Binary file retrieval complete!", s.MEMSVNM, MB_OK);
}

}  // namespace

void retrieveBinary(TMainWindow& frame) {
  transfer(frame);
  app().ITEMFLAG = '1';
  setStatus("");
}
