#pragma once
// The Configuration dialog: shows the eight settings, and on Save puts what the user
// entered into the settings and the settings file. A field the user left alone gives back
// the setting as it was, whatever its length. Cancel, Escape and the close box change
// nothing.

#include <string>

#include "platform/dialogs/Dialog.h"

class TCheckBox;
class TLineEdit;

namespace config {
// Control ids of the "DIALOG_1" layout.
inline constexpr int HostId = 130;
inline constexpr int PortId = 131;
inline constexpr int TelnetId = 132;
inline constexpr int Tn3270Id = 133;
inline constexpr int ImageViewerId = 134;
inline constexpr int DeleteImagesId = 135;
inline constexpr int NewGopherId = 136;
inline constexpr int OpenBookmarksId = 137;
inline constexpr int SaveId = 121;
inline constexpr int CancelId = 160;

// Text lengths of the fields, counting a terminating NUL: the user can enter 254 bytes for
// the host and the programs, and the five digits of any TCP port.
inline constexpr int HostTextLen = 255;
inline constexpr int PortTextLen = 6;
inline constexpr int ProgramTextLen = 255;
}  // namespace config

class TDialogConfig : public TDialog {
 public:
  TDialogConfig(TWindowsObject* AParent, const std::string& AName);
  ~TDialogConfig() override;

  // Fills the controls from the settings.
  void SetupWindow() override;
  // Save: the settings from the controls, all eight written to the settings file in one
  // replacement of it; a failed write is reported.
  void HandleButton1Msg();
  // Cancel.
  void HandleButton2Msg();

  // Owned by the dialog as its children; null once released.
  TLineEdit* ConHost = nullptr;
  TLineEdit* ConPort = nullptr;
  TLineEdit* ConTeln = nullptr;
  TLineEdit* ConT327 = nullptr;
  TLineEdit* ConGrph = nullptr;
  TCheckBox* ConDele = nullptr;
  TCheckBox* ConNewg = nullptr;
  TCheckBox* ConBook = nullptr;

 private:
  void releaseControls();
};
