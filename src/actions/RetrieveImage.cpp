// The image transfer: a temporary file in the working directory, then the viewer.

#include "actions/RetrieveImage.h"

#include <unistd.h>

#include <cstdio>

#include "actions/ActionMessages.h"
#include "actions/FileCreation.h"
#include "actions/Retrieval.h"
#include "app/AppState.h"
#include "app/MessageTexts.h"
#include "browser/FetchText.h"
#include "app/TMainWindow.h"
#include "app/Transfer.h"
#include "net/goph.h"
#include "platform/system/Environment.h"
#include "platform/system/Process.h"
#include "platform/windows/MDIFrame.h"

namespace {

// Starts the image viewer on the temporary file; the viewer gets the path as one argument.
void startViewer(TMainWindow& frame) {
  AppState& s = app();
  const std::string_view program = stripDrivePrefix(s.GOPHGRPH);
  if (WinExec(program, {s.GRPHTEMP}, SW_SHOW) <= winexec::FailureMax)
    sorry(frame, "Image viewer not available");
  enterWorkingDirectory(s.GOPHWKDR);
}

}  // namespace

void retrieveImage(TMainWindow& frame) {
  AppState& s = app();
  TransferScope busy;
  setStatus("");
  setStatus(fetchtext::LookingUp);
  if (!CONTACTQI(s.HOST, s.PORT)) {
    sorry(frame, actiontext::GopherNotAvailable);
  } else {
    // The number is used up even when the transfer fails.
    const std::optional<std::string> path = imageTempPath(s.GOPHWKDR, s.IMAGFLNM, s.TEMPFL, s.COMD);
    ++s.TEMPFL;
    s.GRPHTEMP = path.value_or(std::string());
    TransferSpinner spinner;
    setStatus(TransferSpinner::Start);
    s.COMD += "\r\n";
    bool show = false;
    if (!DOOTHER(s.COMD)) {
      sorry(frame, actiontext::GopherNotAvailable);
      DOQUIT();
    } else if (!path) {
      // An extension that names another directory is a name no file can be created under:
      // the transfer ends as for any file that cannot be opened, with nothing to report.
      DOQUIT();
    } else if (FilePtr f = createPrivateFile(*path); !f) {
      DOQUIT();
    } else {
      // A receive error is reported; the viewer still gets what arrived.
      int receiveError = 0;
      while (GETIMG(f.get(), &receiveError)) setProgress(spinner.step());
      reportReceiveError(receiveError);
      s.DELEFILE = 1;
      // A full disk shows in a write or, with the last block, only in the close; the viewer
      // must not be shown a picture cut short without a word.
      bool written = std::ferror(f.get()) == 0;
      if (std::fclose(f.release()) != 0) written = false;
      DOQUIT();
      if (written) {
        show = true;
      } else {
        ::unlink(path->c_str());
        setStatus("");
        sorry(frame, msgtext::CouldNotSave);
      }
    }
    if (show) startViewer(frame);
  }
  s.ITEMFLAG = '1';
  setStatus("");
}
