// Printing on QPrintDialog and QPrinter.

#include "platform/dialogs/Printing.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <algorithm>

#include "platform/controls/LineCoding.h"
#include "platform/windows/ShownText.h"
#include "platform/windows/WindowSupport.h"
#include "platform/windows/WindowsObject.h"

namespace {
constexpr double PrinterFontPoints = 10.0;

QFont printerFont() {
  QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  font.setPointSizeF(PrinterFontPoints);
  return font;
}

// Device positions count from the corner of the printable area, as a printer's own device
// units do, so x = 0 is not lost in the margin that no printer reaches.
void setUpDevice(QPrinter& printer) {
  printer.setResolution(PrinterDpi);
  printer.setFullPage(false);
}

int columnsOf(QPrinter& printer) {
  setUpDevice(printer);
  const QFontMetricsF metrics(printerFont(), &printer);
  const qreal advance = metrics.horizontalAdvance(QLatin1Char('M'));
  if (advance <= 0) return 0;
  return std::max(1, static_cast<int>(printer.width() / advance));
}
}  // namespace

struct TPrinterDC::Impl {
  std::unique_ptr<QPrinter> printer;
  QPainter painter;
  // The current sheet was ejected (or a job ended on it): the next use begins a new one.
  bool sheetOwed = false;
  // The job in progress has begun a sheet of its own (a job that draws nothing still does).
  bool jobHasSheet = false;
  int sheets = 0;

  bool writesFile() const { return !printer->outputFileName().isEmpty(); }

  bool begin() {
    setUpDevice(*printer);
    if (!painter.begin(printer.get())) return false;
    painter.setFont(printerFont());
    painter.setPen(Qt::black);
    sheetOwed = false;
    jobHasSheet = true;
    ++sheets;
    return true;
  }

  // Makes the sheet owed by an eject the current one before anything uses it.
  bool useSheet() {
    if (!painter.isActive()) return false;
    if (!sheetOwed) return true;
    if (!printer->newPage()) return false;
    sheetOwed = false;
    jobHasSheet = true;
    ++sheets;
    return true;
  }
};

TPrinterDC::TPrinterDC(std::unique_ptr<QPrinter> printer) : d_(std::make_unique<Impl>()) {
  d_->printer = std::move(printer);
}

TPrinterDC::~TPrinterDC() {
  if (d_->painter.isActive()) d_->painter.end();
}

QPrinter& TPrinterDC::printer() const { return *d_->printer; }
int TPrinterDC::sheets() const { return d_->sheets; }

int Escape(TPrinterDC* dc, int escape) {
  if (dc == nullptr) return 0;
  TPrinterDC::Impl& d = *dc->d_;
  switch (escape) {
    case STARTDOC:
      if (d.painter.isActive()) {
        // A file printer keeps its file open between jobs; this job starts a sheet of its own.
        d.sheetOwed = true;
        d.jobHasSheet = false;
        return 1;
      }
      return d.begin() ? 1 : 0;
    case NEWFRAME:
      if (!d.useSheet()) return 0;
      d.sheetOwed = true;
      return 1;
    case ENDDOC:
      if (!d.painter.isActive()) return 0;
      if (!d.writesFile()) return d.painter.end() ? 1 : 0;
      return d.jobHasSheet || d.useSheet() ? 1 : 0;
    default:
      return 0;
  }
}

int TextOut(TPrinterDC* dc, int x, int y, const std::string& text, int count) {
  if (dc == nullptr || count < 0) return 0;
  TPrinterDC::Impl& d = *dc->d_;
  if (!d.useSheet()) return 0;
  const std::size_t n = std::min(text.size(), static_cast<std::size_t>(count));
  const QFontMetricsF metrics(d.painter.font(), d.printer.get());
  // Shown on paper as in the view: control and direction characters as their marks. A
  // U+FEFF is kept and shows its mark too: a line's opening byte-order mark never gets here.
  const std::string_view bytes = std::string_view(text).substr(0, n);
  QString shown = textview::decodePart(bytes, bytes);
  showInvisibles(shown, true, false);
  d.painter.drawText(QPointF(x, y + metrics.ascent()), shown);
  return 1;
}

void DeleteDC(std::unique_ptr<TPrinterDC>& dc) { dc.reset(); }

int PrintableColumns(const TPrinterDC* dc) {
  if (dc == nullptr) return 0;
  return columnsOf(*dc->d_->printer);
}

int DefaultPrintableColumns() {
  QPrinter printer(QPrinter::HighResolution);
  return columnsOf(printer);
}

int PrintDlg(PRINTDLG& pd) {
  auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
  printer->setResolution(PrinterDpi);
  QWidget* owner = pd.hwndOwner != nullptr ? pd.hwndOwner->HWindow() : nullptr;
  int result = 0;
  {
    QPrintDialog dialog(printer.get(), owner);
    // Qt's PDF printer stays on offer: on a Linux desktop it is one of the printers, not
    // a dump of printer codes as the hidden "print to file" box of old print dialogs was.
    dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintSelection |
                      QAbstractPrintDialog::PrintPageRange |
                      QAbstractPrintDialog::PrintShowPageSize |
                      QAbstractPrintDialog::PrintCollateCopies);
    // Qt's page numbers start at 1; a document shorter than a page offers page 1 alone.
    const int minPage = std::max(1, pd.nMinPage);
    dialog.setMinMax(minPage, std::max(minPage, pd.nMaxPage));
    // The print command prints all, the selection, or one run of pages: a list of page
    // ranges would print only its first and last page's span, and the current page means
    // nothing in a document view. Neither is offered.
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    for (const char* name : {"pagesRadioButton", "pagesLineEdit"}) {
      if (auto* w = dialog.findChild<QWidget*>(QString::fromLatin1(name))) w->hide();
    }
    dialog.setPrintRange(QAbstractPrintDialog::AllPages);
    if (dialog.exec() == QDialog::Accepted) result = 1;
  }
  if (result == 0) return 0;

  pd.Flags &= ~(PD_SELECTION | PD_PAGENUMS);
  switch (printer->printRange()) {
    case QPrinter::Selection: pd.Flags |= PD_SELECTION; break;
    case QPrinter::PageRange: pd.Flags |= PD_PAGENUMS; break;
    default: break;
  }
  pd.nFromPage = printer->fromPage();
  pd.nToPage = printer->toPage();
  if ((pd.Flags & PD_USEDEVMODECOPIES) != 0 && printer->supportsMultipleCopies()) {
    pd.nCopies = 1;  // the printer makes the copies itself
  } else {
    pd.nCopies = printer->copyCount();
    printer->setCopyCount(1);
  }
  pd.hDC = std::make_unique<TPrinterDC>(std::move(printer));
  return 1;
}
