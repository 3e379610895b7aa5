#include "config/TDialogConfig.h"

#include "app/AppState.h"
#include "app/MessageTexts.h"
#include "app/SettingsFile.h"
#include "platform/controls/CheckBox.h"
#include "platform/controls/LineEdit.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/windows/WindowsObject.h"

namespace {
// The settings' own sizes, counting a terminating NUL, as start-up reads them.
constexpr int HostBuffer = static_cast<int>(limits::HostLen) + 1;
constexpr int PortBuffer = static_cast<int>(limits::PortLen) + 1;
constexpr int ProgramBuffer = static_cast<int>(limits::ProgramLen) + 1;
}  // namespace

TDialogConfig::TDialogConfig(TWindowsObject* AParent, const std::string& AName)
    : TDialog(AParent, AName) {
  ConHost = makeChild<TLineEdit>(config::HostId, config::HostTextLen);
  ConPort = makeChild<TLineEdit>(config::PortId, config::PortTextLen);
  ConTeln = makeChild<TLineEdit>(config::TelnetId, config::ProgramTextLen);
  ConT327 = makeChild<TLineEdit>(config::Tn3270Id, config::ProgramTextLen);
  ConGrph = makeChild<TLineEdit>(config::ImageViewerId, config::ProgramTextLen);
  ConDele = makeChild<TCheckBox>(config::DeleteImagesId);
  ConNewg = makeChild<TCheckBox>(config::NewGopherId);
  ConBook = makeChild<TCheckBox>(config::OpenBookmarksId);
  RespondToChild(config::SaveId, [this] { HandleButton1Msg(); });
  RespondToChild(config::CancelId, [this] { HandleButton2Msg(); });
  EnableKBHandler();
}

// The controls that remain are children of the dialog and go with it.
TDialogConfig::~TDialogConfig() = default;

void TDialogConfig::SetupWindow() {
  TDialog::SetupWindow();
  const AppState& s = app();
  if (ConHost == nullptr) return;
  ConHost->SetText(s.GOPHHOST);
  ConPort->SetText(s.GOPHPORT);
  ConTeln->SetText(s.GOPHTELN);
  ConT327->SetText(s.GOPHT327);
  ConGrph->SetText(s.GOPHGRPH);
  // Only 1 means on; any other value read from the file shows as off.
  ConDele->SetCheck(s.GOPHDELE == 1 ? BF_CHECKED : BF_UNCHECKED);
  ConNewg->SetCheck(s.GOPHNEWG == 1 ? BF_CHECKED : BF_UNCHECKED);
  ConBook->SetCheck(s.GOPHBOOK == 1 ? BF_CHECKED : BF_UNCHECKED);
}

void TDialogConfig::HandleButton1Msg() {
  if (ConHost == nullptr) return;
  AppState& s = app();
  s.GOPHDELE = static_cast<unsigned>(ConDele->GetCheck());
  s.GOPHNEWG = static_cast<unsigned>(ConNewg->GetCheck());
  s.GOPHBOOK = static_cast<unsigned>(ConBook->GetCheck());
  // Read back into what the settings hold, not the fields' typing limits: a longer value
  // from the file that the user left alone is written back as it was read.
  ConHost->GetText(s.GOPHHOST, HostBuffer);
  ConPort->GetText(s.GOPHPORT, PortBuffer);
  ConTeln->GetText(s.GOPHTELN, ProgramBuffer);
  ConT327->GetText(s.GOPHT327, ProgramBuffer);
  ConGrph->GetText(s.GOPHGRPH, ProgramBuffer);
  // Every key is written, changed or not. The settings hold the new values for this run
  // even when the file could not take them.
  if (!writeSettings(settingsToWrite(s), s.CGDESC))
    MessageBox(this, msgtext::CouldNotSave, msgtext::Sorry, MB_OK);
  releaseControls();
  CloseWindow(IDOK);
}

void TDialogConfig::HandleButton2Msg() {
  releaseControls();
  CloseWindow(IDCANCEL);
}

void TDialogConfig::releaseControls() {
  for (TWindowsObject* control :
       std::initializer_list<TWindowsObject*>{ConHost, ConPort, ConTeln, ConT327, ConGrph,
                                              ConDele, ConNewg, ConBook})
    deleteChild(control);
  ConHost = ConPort = ConTeln = ConT327 = ConGrph = nullptr;
  ConDele = ConNewg = ConBook = nullptr;
}
