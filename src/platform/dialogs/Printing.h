#pragma once
// Printing in our platform layer, on Qt's print dialog and QPrinter: the print dialog's
// record, a printer device that takes text at device-unit positions, and the escapes that
// start a document, end a page and end the document.
//
// Qt's print support is a library few runs need, so the program does not link it: the print
// module (PrintModule.h) does, and the first call here that prints loads it. Where it cannot
// be loaded (a broken installation) nothing prints: the print dialog returns 0 as for Cancel,
// the columns are 0, every escape and TextOut fails; printSupportProblem says why.
//
// Device units: the printer is set to PrinterDpi dots per inch, so positions given to TextOut
// land on the sheet where a 300-dpi page printer put them; a TextOut's y is the top of the
// text, as on such printers. The font is the printer's plain fixed-pitch font at 10 points.

#include <memory>
#include <string>

class QPrinter;
class TWindowsObject;
struct SkeinPrintDevice;
struct SkeinPrintTable;
struct PRINTDLG;

inline constexpr int PrinterDpi = 300;

// Print dialog flags.
inline constexpr unsigned long PD_ALLPAGES = 0x00000000UL;
inline constexpr unsigned long PD_SELECTION = 0x00000001UL;
inline constexpr unsigned long PD_PAGENUMS = 0x00000002UL;
inline constexpr unsigned long PD_RETURNDC = 0x00000100UL;
inline constexpr unsigned long PD_USEDEVMODECOPIES = 0x00040000UL;
inline constexpr unsigned long PD_HIDEPRINTTOFILE = 0x00100000UL;

// Printer escapes.
inline constexpr int NEWFRAME = 1;
inline constexpr int STARTDOC = 10;
inline constexpr int ENDDOC = 11;

// A device context for the printer chosen in the print dialog. Each STARTDOC ... ENDDOC is
// one print job. A printer that writes a file (PDF) puts every job of one device context into
// that one file, a job after the first starting on a new sheet, since a second job would
// otherwise replace the first.
class TPrinterDC {
 public:
  // Takes the printer over. Without the print module it is left to the caller, and the
  // device context has no printer and refuses all work.
  explicit TPrinterDC(std::unique_ptr<QPrinter> printer);
  ~TPrinterDC();  // ends a job still running
  TPrinterDC(const TPrinterDC&) = delete;
  TPrinterDC& operator=(const TPrinterDC&) = delete;

  // The printer; null for a device context that has none.
  QPrinter* printer() const;
  // Sheets begun so far, over every job (a job that draws nothing still begins one).
  int sheets() const;

 private:
  TPrinterDC(const SkeinPrintTable* module, SkeinPrintDevice* device);
  friend int PrintDlg(PRINTDLG& pd);
  friend int Escape(TPrinterDC* dc, int escape);
  friend int TextOut(TPrinterDC* dc, int x, int y, const std::string& text, int count);
  friend int PrintableColumns(const TPrinterDC* dc);
  const SkeinPrintTable* module_ = nullptr;
  SkeinPrintDevice* device_ = nullptr;  // owned: released through the module
};

// The print dialog's record. On entry lStructSize, hwndOwner, Flags and the page limits; on
// OK the dialog leaves the device context in hDC, the choice of All, Selection or Pages in
// Flags, the range in nFromPage and nToPage, and in nCopies the copies the program prints
// itself (1 when the printer makes the copies, as PD_USEDEVMODECOPIES asks).
struct PRINTDLG {
  unsigned long lStructSize = 0;
  TWindowsObject* hwndOwner = nullptr;
  std::unique_ptr<TPrinterDC> hDC;
  unsigned long Flags = 0;
  int nFromPage = 0;
  int nToPage = 0;
  int nMinPage = 0;
  int nMaxPage = 0;
  int nCopies = 0;
};

// The size the record had on the platform it comes from; callers set lStructSize to it.
inline constexpr unsigned long PrintDlgRecordSize = 52;

// Runs the print dialog modally on the record. Nonzero when the user pressed OK (and the
// record holds the choice); 0 for Cancel.
int PrintDlg(PRINTDLG& pd);

// STARTDOC begins a job, NEWFRAME ends the page and starts the next, ENDDOC ends the job.
// Positive on success, 0 or less when the printer refused.
int Escape(TPrinterDC* dc, int escape);
// Draws count bytes of text (decoded as the text view shows them, every U+FEFF as its mark)
// with its top at x, y.
int TextOut(TPrinterDC* dc, int x, int y, const std::string& text, int count);
// Releases the device context (and with it the printer settings of the dialog).
void DeleteDC(std::unique_ptr<TPrinterDC>& dc);

// Characters of the printer's font that fit across the printable width of its page (0 for
// no device context): text drawn at x = 0 longer than that is lost past the page's edge.
int PrintableColumns(const TPrinterDC* dc);
// The same for the default printer and paper, before the print dialog has chosen any.
int DefaultPrintableColumns();

// Empty when printing can go ahead (the print module is loaded, on the first call if need
// be); otherwise why it cannot, naming the module's file, for the message that tells the user.
std::string printSupportProblem();
