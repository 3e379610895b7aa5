// The print module: printing on QPrintDialog and QPrinter, built as skein-print.so apart from
// the program, which loads it on the first print (PrintModuleLoader). It uses nothing of the
// program, only Qt.

#include "platform/dialogs/PrintModule.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <algorithm>
#include <memory>

#include "platform/dialogs/Printing.h"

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

struct SkeinPrintDevice {
  std::unique_ptr<QPrinter> printer;
  QPainter painter;
  // The current sheet was ejected (or a job ended on it): the next use begins a new one.
  bool sheetOwed = false;
  // The job in progress has begun a sheet of its own (a job that draws nothing still does).
  bool jobHasSheet = false;
  int sheets = 0;

  ~SkeinPrintDevice() {
    if (painter.isActive()) painter.end();
  }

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

namespace {

SkeinPrintDevice* adopt(QPrinter* printer) {
  auto device = std::make_unique<SkeinPrintDevice>();
  device->printer.reset(printer);
  return device.release();
}

void release(SkeinPrintDevice* device) { delete device; }

QPrinter* printerOf(SkeinPrintDevice* device) { return device->printer.get(); }

int sheetsOf(const SkeinPrintDevice* device) { return device->sheets; }

int escape(SkeinPrintDevice* device, int escape) {
  SkeinPrintDevice& d = *device;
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

int textOut(SkeinPrintDevice* device, int x, int y, const char16_t* text, std::size_t length) {
  SkeinPrintDevice& d = *device;
  if (!d.useSheet()) return 0;
  const QFontMetricsF metrics(d.painter.font(), d.printer.get());
  const QString shown(reinterpret_cast<const QChar*>(text), static_cast<qsizetype>(length));
  d.painter.drawText(QPointF(x, y + metrics.ascent()), shown);
  return 1;
}

int printableColumns(SkeinPrintDevice* device) { return columnsOf(*device->printer); }

int defaultPrintableColumns() {
  QPrinter printer(QPrinter::HighResolution);
  return columnsOf(printer);
}

int printDialog(QWidget* owner, SkeinPrintChoice* choice, SkeinPrintDevice** device) {
  auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
  printer->setResolution(PrinterDpi);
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
    const int minPage = std::max(1, choice->minPage);
    dialog.setMinMax(minPage, std::max(minPage, choice->maxPage));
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

  choice->flags &= ~(PD_SELECTION | PD_PAGENUMS);
  switch (printer->printRange()) {
    case QPrinter::Selection: choice->flags |= PD_SELECTION; break;
    case QPrinter::PageRange: choice->flags |= PD_PAGENUMS; break;
    default: break;
  }
  choice->fromPage = printer->fromPage();
  choice->toPage = printer->toPage();
  if ((choice->flags & PD_USEDEVMODECOPIES) != 0 && printer->supportsMultipleCopies()) {
    choice->copies = 1;  // the printer makes the copies itself
  } else {
    choice->copies = printer->copyCount();
    printer->setCopyCount(1);
  }
  *device = adopt(printer.release());
  return 1;
}

constexpr SkeinPrintTable Table = {
    SkeinPrintTableVersion, adopt, release, printerOf, sheetsOf, escape, textOut,
    printableColumns, defaultPrintableColumns, printDialog,
};

}  // namespace

extern "C" __attribute__((visibility("default"))) const SkeinPrintTable* skein_print_table() {
  return &Table;
}
