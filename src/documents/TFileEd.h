#pragma once
// The text view of a document or CSO window: an editable multi-line view that, when a
// document outgrows it, offers to continue the document in a file.

#include <string>

#include "platform/controls/Edit.h"

class TFileEd : public TEdit {
 public:
  TFileEd(TWindowsObject* AParent, int AnId, const std::string& AText, int X, int Y, int W, int H,
          int ATextLen, bool Multiline);
  // A view that goes while its overflow file is still being written (its window destroyed
  // during the fetch) gives that file up: the chosen name keeps what it had.
  ~TFileEd() override;

  // The view is full: no more of the document goes into it (MEMOUT). Asks whether to save it;
  // on Yes and a file name, writes the view's text there and puts the overflow file in use
  // (SAVEDS), so the rest of the document follows it there.
  void ENErrSpace() override;

  // While a fetch fills the view, an overflow file is written beside the chosen name and
  // replaces it when the fetch ends (finishOverflow); otherwise it replaces it at once.
  void SetFetching(bool fetching) { fetching_ = fetching; }

 private:
  bool fetching_ = false;
  std::string ownPart_;  // the overflow file this view put in use, while it is written beside

};
