// Printing through the print module: each call goes to the module's table, loaded on the
// first one. The text goes on paper as the view shows it, decoded here.

#include "platform/dialogs/Printing.h"

#include <QString>
#include <algorithm>
#include <string_view>

#include "platform/controls/LineCoding.h"
#include "platform/dialogs/PrintModule.h"
#include "platform/dialogs/PrintModuleLoader.h"
#include "platform/windows/ShownText.h"
#include "platform/windows/WindowsObject.h"

TPrinterDC::TPrinterDC(std::unique_ptr<QPrinter> printer) {
  // Only released once the module has it: otherwise the caller's pointer still frees it.
  if (printer == nullptr) return;
  if (const SkeinPrintTable* module = printModule()) {
    module_ = module;
    device_ = module->adopt(printer.release());
  }
}

TPrinterDC::TPrinterDC(const SkeinPrintTable* module, SkeinPrintDevice* device)
    : module_(module), device_(device) {}

TPrinterDC::~TPrinterDC() {
  if (device_ != nullptr) module_->release(device_);
}

QPrinter* TPrinterDC::printer() const {
  return device_ != nullptr ? module_->printer(device_) : nullptr;
}

int TPrinterDC::sheets() const { return device_ != nullptr ? module_->sheets(device_) : 0; }

int Escape(TPrinterDC* dc, int escape) {
  if (dc == nullptr || dc->device_ == nullptr) return 0;
  return dc->module_->escape(dc->device_, escape);
}

int TextOut(TPrinterDC* dc, int x, int y, const std::string& text, int count) {
  if (dc == nullptr || dc->device_ == nullptr || count < 0) return 0;
  const std::size_t n = std::min(text.size(), static_cast<std::size_t>(count));
  // Shown on paper as in the view: control and direction characters as their marks. A
  // U+FEFF is kept and shows its mark too: a line's opening byte-order mark never gets here.
  const std::string_view bytes = std::string_view(text).substr(0, n);
  QString shown = textview::decodePart(bytes, bytes);
  showInvisibles(shown, true, false);
  return dc->module_->textOut(dc->device_, x, y, reinterpret_cast<const char16_t*>(shown.utf16()),
                              static_cast<std::size_t>(shown.size()));
}

void DeleteDC(std::unique_ptr<TPrinterDC>& dc) { dc.reset(); }

int PrintableColumns(const TPrinterDC* dc) {
  if (dc == nullptr || dc->device_ == nullptr) return 0;
  return dc->module_->printableColumns(dc->device_);
}

int DefaultPrintableColumns() {
  const SkeinPrintTable* module = printModule();
  return module != nullptr ? module->defaultPrintableColumns() : 0;
}

int PrintDlg(PRINTDLG& pd) {
  const SkeinPrintTable* module = printModule();
  if (module == nullptr) return 0;
  QWidget* owner = pd.hwndOwner != nullptr ? pd.hwndOwner->HWindow() : nullptr;
  SkeinPrintChoice choice{pd.Flags, pd.nFromPage, pd.nToPage, pd.nMinPage, pd.nMaxPage, pd.nCopies};
  SkeinPrintDevice* device = nullptr;
  if (module->printDialog(owner, &choice, &device) == 0 || device == nullptr) return 0;
  pd.hDC = std::unique_ptr<TPrinterDC>(new TPrinterDC(module, device));
  pd.Flags = choice.flags;
  pd.nFromPage = choice.fromPage;
  pd.nToPage = choice.toPage;
  pd.nCopies = choice.copies;
  return 1;
}

std::string printSupportProblem() {
  std::string why;
  return printModule(&why) != nullptr ? std::string() : why;
}
