// The printer device on a real QPrinter writing PDF files, and the real print dialog.

#include <gtest/gtest.h>

#include <QDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <memory>
#include <vector>
#include <string>

#include "app/AppState.h"
#include "platform/dialogs/Printing.h"
#include "support/Files.h"
#include "support/Modal.h"

namespace {

// Pages of a PDF as Qt writes it: one "/Type /Page" object per page.
int pdfPages(const std::string& path) {
  const QString pdf = QString::fromLatin1(QByteArray::fromStdString(readFile(path)));
  return static_cast<int>(pdf.count(QRegularExpression(QStringLiteral("/Type\\s*/Page[^s]"))));
}

class PrinterDevice : public ::testing::Test {
 protected:
  void SetUp() override {
    resetAppState();
    ASSERT_TRUE(dir.isValid());
    path = dir.filePath("out.pdf").toStdString();
  }

  std::unique_ptr<TPrinterDC> pdfDevice() {
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(QString::fromStdString(path));
    return std::make_unique<TPrinterDC>(std::move(printer));
  }

  QTemporaryDir dir;
  std::string path;
};

TEST_F(PrinterDevice, EjectedPagesBecomeSheetsAtThePrintersResolution) {
  auto dc = pdfDevice();
  EXPECT_GT(Escape(dc.get(), STARTDOC), 0);
  EXPECT_EQ(dc->printer()->resolution(), PrinterDpi);
  EXPECT_GT(TextOut(dc.get(), 0, 50, "first page", 10), 0);
  EXPECT_GT(Escape(dc.get(), NEWFRAME), 0);
  EXPECT_GT(Escape(dc.get(), NEWFRAME), 0) << "a page with nothing on it";
  EXPECT_GT(TextOut(dc.get(), 0, 2950, "third page, last line", 21), 0);
  EXPECT_GT(Escape(dc.get(), NEWFRAME), 0);
  EXPECT_GT(Escape(dc.get(), ENDDOC), 0);
  EXPECT_EQ(dc->sheets(), 3) << "the last eject begins no sheet of its own";
  DeleteDC(dc);
  EXPECT_EQ(dc, nullptr);
  EXPECT_EQ(pdfPages(path), 3);
}

TEST_F(PrinterDevice, EveryJobOfAFilePrinterGoesIntoTheOneFile) {
  auto dc = pdfDevice();
  for (int copy = 0; copy < 2; ++copy) {
    Escape(dc.get(), STARTDOC);
    TextOut(dc.get(), 0, 50, "page one", 8);
    Escape(dc.get(), NEWFRAME);
    TextOut(dc.get(), 0, 50, "page two", 8);
    Escape(dc.get(), NEWFRAME);
    Escape(dc.get(), ENDDOC);
  }
  // An empty job still takes a sheet of its own, as on a printer.
  Escape(dc.get(), STARTDOC);
  Escape(dc.get(), ENDDOC);
  EXPECT_EQ(dc->sheets(), 5);
  DeleteDC(dc);
  EXPECT_EQ(pdfPages(path), 5);
}

TEST_F(PrinterDevice, RefusesWorkOutsideAJob) {
  auto dc = pdfDevice();
  EXPECT_EQ(TextOut(dc.get(), 0, 50, "x", 1), 0);
  EXPECT_EQ(Escape(dc.get(), NEWFRAME), 0);
  EXPECT_EQ(Escape(dc.get(), ENDDOC), 0);
  EXPECT_EQ(Escape(nullptr, STARTDOC), 0);
  EXPECT_EQ(TextOut(nullptr, 0, 0, "x", 1), 0);
  EXPECT_EQ(dc->sheets(), 0);
}

// Answers the print dialog with a PDF file as the printer, the copies and the range given.
modal::Action printToPdf(const std::string& path, int copies, QPrinter::PrintRange range,
                         int from = 0, int to = 0) {
  return [=](QWidget* widget) {
    auto* dialog = qobject_cast<QPrintDialog*>(widget);
    if (dialog == nullptr) return false;
    QPrinter* printer = dialog->printer();
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(QString::fromStdString(path));
    printer->setCopyCount(copies);
    printer->setPrintRange(range);
    if (range == QPrinter::PageRange) printer->setFromTo(from, to);
    // Accepted as the dialog's own OK would, without its widgets overriding what was set.
    dialog->QDialog::accept();
    return true;
  };
}

TEST_F(PrinterDevice, PrintDialogReturnsTheChoiceAndADeviceContext) {
  struct Case {
    const char* name;
    QPrinter::PrintRange range;
    int from, to;
    unsigned long flags;
  };
  const Case cases[] = {
      {"all pages", QPrinter::AllPages, 0, 0, 0},
      {"selection", QPrinter::Selection, 0, 0, PD_SELECTION},
      {"pages 2 to 3", QPrinter::PageRange, 2, 3, PD_PAGENUMS},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    modal::Answers answers({printToPdf(path, 2, c.range, c.from, c.to)});
    PRINTDLG pd;
    pd.lStructSize = PrintDlgRecordSize;
    pd.Flags = PD_RETURNDC | PD_USEDEVMODECOPIES | PD_HIDEPRINTTOFILE;
    pd.nMinPage = 1;
    pd.nMaxPage = 3;
    ASSERT_NE(PrintDlg(pd), 0);
    EXPECT_EQ(answers.used(), 1u);
    ASSERT_NE(pd.hDC, nullptr);
    EXPECT_EQ(pd.Flags & (PD_SELECTION | PD_PAGENUMS), c.flags);
    EXPECT_EQ(pd.Flags & PD_RETURNDC, PD_RETURNDC);
    if (c.range == QPrinter::PageRange) {
      EXPECT_EQ(pd.nFromPage, c.from);
      EXPECT_EQ(pd.nToPage, c.to);
    }
    // A PDF file makes no copies by itself: they are the program's to print.
    EXPECT_EQ(pd.nCopies, 2);
    EXPECT_EQ(pd.hDC->printer()->copyCount(), 1);
    DeleteDC(pd.hDC);
  }
}

TEST_F(PrinterDevice, PrintDialogOffersOnlyTheRangesThePrintCommandPrints) {
  // All, Selection, and Pages from one page to another: no "Current Page", which would print
  // the whole document, and no list of page ranges, of which only one range would print.
  std::vector<std::string> offered;
  modal::Answers answers({[&](QWidget* dialog) {
    for (const QRadioButton* b : dialog->findChildren<QRadioButton*>()) {
      const QWidget* group = b->parentWidget();
      if (group != nullptr && group->objectName() == QStringLiteral("gbPrintRange") && !b->isHidden())
        offered.push_back(b->objectName().toStdString());
    }
    return modal::press("Cancel")(dialog);
  }});
  PRINTDLG pd;
  pd.nMinPage = 1;
  pd.nMaxPage = 3;
  EXPECT_EQ(PrintDlg(pd), 0);
  EXPECT_EQ(answers.used(), 1u);
  std::sort(offered.begin(), offered.end());
  EXPECT_EQ(offered, (std::vector<std::string>{"printAll", "printRange", "printSelection"}));
}

TEST_F(PrinterDevice, CancelInThePrintDialogGivesNothing) {
  modal::Answers answers({modal::press("Cancel")});
  PRINTDLG pd;
  pd.nMinPage = 0;
  pd.nMaxPage = 1;
  EXPECT_EQ(PrintDlg(pd), 0);
  EXPECT_EQ(pd.hDC, nullptr);
  EXPECT_EQ(answers.seen().size(), 1u);
}

}  // namespace
