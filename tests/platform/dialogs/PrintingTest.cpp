// The printer device on a real QPrinter writing PDF files, and the real print dialog, all
// through the print module as the program loads it; and what is left when it cannot.

#include <gtest/gtest.h>
#include <dlfcn.h>
#include <link.h>

#include <QCoreApplication>
#include <QDialog>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>
#include <QRadioButton>
#include <QRegularExpression>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <fstream>
#include <memory>
#include <vector>
#include <string>

#include "app/AppState.h"
#include "platform/dialogs/PrintModuleLoader.h"
#include "platform/dialogs/Printing.h"
#include "support/Files.h"
#include "support/Modal.h"
#include "support/RunToEnd.h"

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

// ---------------------------------------------------------------------------------------
// The module and its loader.

// Whether a file of this name is mapped into the process (the dynamic loader's own list).
bool loaded(const std::string& fileName) {
  struct Search {
    std::string name;
    bool found = false;
  } search{"/" + fileName};
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void* data) {
        auto* s = static_cast<Search*>(data);
        const std::string_view path = info->dlpi_name != nullptr ? info->dlpi_name : "";
        if (path.size() >= s->name.size() && path.substr(path.size() - s->name.size()) == s->name)
          s->found = true;
        return 0;
      },
      &search);
  return search.found;
}

// Points the loader at another file for a test's lifetime, then back at the build's module.
class ModuleFile {
 public:
  explicit ModuleFile(const std::string& path) { usePrintModuleFile(path); }
  ~ModuleFile() { usePrintModuleFile(SKEIN_PRINT_MODULE); }
  ModuleFile(const ModuleFile&) = delete;
  ModuleFile& operator=(const ModuleFile&) = delete;
};

// The library list ldd shows for a file, one a line.
std::string libraries(const std::string& file) {
  QProcess ldd;
  ldd.start(QStringLiteral("ldd"), {QString::fromStdString(file)});
  if (!ldd.waitForFinished(60'000) || ldd.exitCode() != 0) return "(ldd failed)";
  return ldd.readAllStandardOutput().toStdString();
}

TEST(PrintModule, LiesBesideTheProgramFile) {
  struct Case {
    const char* program;
    const char* module;
  };
  const Case cases[] = {
      {"/usr/libexec/skein/skein", "/usr/libexec/skein/skein-print.so"},
      {"/opt/a b/skein", "/opt/a b/skein-print.so"},
      {"/skein", "/skein-print.so"},
      // A program without a folder looks nowhere, and never in the current directory.
      {"skein", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(printModuleBeside(c.program), c.module) << c.program;
}

TEST(PrintModule, OnlyTheModuleLinksQtsPrintSupport) {
  EXPECT_EQ(libraries(SKEIN_PROGRAM).find("PrintSupport"), std::string::npos)
      << libraries(SKEIN_PROGRAM);
  EXPECT_NE(libraries(SKEIN_PRINT_MODULE).find("libQt6PrintSupport"), std::string::npos);
  // The module the program finds is the one the build made beside it.
  EXPECT_EQ(QFileInfo(QString::fromStdString(printModuleBeside(SKEIN_PROGRAM))).canonicalFilePath(),
            QFileInfo(QStringLiteral(SKEIN_PRINT_MODULE)).canonicalFilePath());
}

TEST(PrintModule, WithoutItNothingPrintsAndTheProblemIsTold) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::string text = dir.filePath("text.so").toStdString();
  // A library that is not the module: Qt's own, which the tests have loaded anyway.
  Dl_info qtCore{};
  ASSERT_NE(dladdr(reinterpret_cast<void*>(&qVersion), &qtCore), 0);
  std::ofstream(text) << "not a library\n";
  struct Case {
    const char* name;
    std::string file;
    std::string told;  // a part of the problem told
  };
  const Case cases[] = {
      {"no file", dir.filePath("skein-print.so").toStdString(), "skein-print.so"},
      {"not a library", text, "text.so"},
      // A bare name would have the loader search its library path.
      {"a name without a folder", "skein-print.so", "cannot be found"},
      {"a library without the table", qtCore.dli_fname, "skein_print_table"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ModuleFile missing(c.file);
    const std::string problem = printSupportProblem();
    EXPECT_NE(problem.find(c.told), std::string::npos) << problem;
    // No dialog comes up (an unexpected one fails the test), and nothing is chosen.
    PRINTDLG pd;
    pd.nMinPage = 1;
    pd.nMaxPage = 1;
    EXPECT_EQ(PrintDlg(pd), 0);
    EXPECT_EQ(pd.hDC, nullptr);
    EXPECT_EQ(DefaultPrintableColumns(), 0);
    // The device context takes no printer: the caller's pointer frees it (a leak or a
    // second free shows under the sanitizers).
    TPrinterDC dc(std::make_unique<QPrinter>());
    EXPECT_EQ(dc.printer(), nullptr);
    EXPECT_EQ(Escape(&dc, STARTDOC), 0);
    EXPECT_EQ(TextOut(&dc, 0, 50, "x", 1), 0);
    EXPECT_EQ(PrintableColumns(&dc), 0);
    EXPECT_EQ(dc.sheets(), 0);
  }
  EXPECT_EQ(printSupportProblem(), "") << "the build's module loads again";
}

// In a process of its own (PrintModule.LoadsOnlyOnceAskedFor starts it): nothing has printed.
TEST(PrintModuleInFreshProcess, IsLoadedByTheFirstPrint) {
  if (qEnvironmentVariableIsEmpty("SKEIN_PRINT_FRESH")) GTEST_SKIP() << "runs in a process of its own";
  EXPECT_FALSE(loaded(PrintModuleFileName));
  modal::Answers answers({modal::press("Cancel")});
  PRINTDLG pd;
  EXPECT_EQ(PrintDlg(pd), 0);
  EXPECT_EQ(answers.used(), 1u);
  EXPECT_TRUE(loaded(PrintModuleFileName));
}

TEST(PrintModule, LoadsOnlyOnceAskedFor) {
  if (!qEnvironmentVariableIsEmpty("SKEIN_PRINT_FRESH")) GTEST_SKIP() << "already in its own process";
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("SKEIN_PRINT_FRESH", "1");
  env.insert("QT_QPA_PLATFORM", "offscreen");
  const RunResult run = runToEnd(QCoreApplication::applicationFilePath(),
                                 {"--gtest_filter=PrintModuleInFreshProcess.*"}, env,
                                 QProcess::MergedChannels);
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
  EXPECT_TRUE(run.output.contains("[  PASSED  ] 1 test")) << run.output.toStdString();
}

}  // namespace
