// Save as, Print, Find, Find Next, Cut, Copy and Paste from the frame's menu, on real
// windows fetched from a scripted server.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QGuiApplication>
#include <QImage>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "browser/BrowserFixture.h"
#include "platform/dialogs/PrintModuleLoader.h"
#include "platform/windows/WindowsObject.h"
#include "support/Files.h"
#include "support/Modal.h"
#include "support/ScriptedServer.h"

namespace {

// Pages of a PDF as Qt writes it: one "/Type /Page" object per page.
int pdfPages(const std::string& path) {
  const QString pdf = QString::fromLatin1(QByteArray::fromStdString(readFile(path)));
  return static_cast<int>(pdf.count(QRegularExpression(QStringLiteral("/Type\\s*/Page[^s]"))));
}

struct PrintChoice {
  int copies = 1;
  QPrinter::PrintRange range = QPrinter::AllPages;
  int from = 0;
  int to = 0;
};

class DocumentCommands : public BrowserFixture {
 protected:
  void SetUp() override {
    BrowserFixture::SetUp();
    ASSERT_TRUE(dir.isValid());
    app().GOPHWKDR = dir.path().toStdString();
  }

  // A text window whose view holds exactly text (lines ended by CR LF).
  TLBoxConnect* textWindow(const std::string& text) {
    ScriptedServer srv(ScriptedServer::Script("placeholder\r\n.\r\n"));
    if (!srv.ok()) return nullptr;
    TLBoxConnect* w = open('0', srv.host(), srv.portText(), "doc\r\n");
    if (w == nullptr || w->documentView() == nullptr) return nullptr;
    w->documentView()->SetText(text);
    return w;
  }

  TLBoxConnect* menuWindow() {
    ScriptedServer srv(ScriptedServer::Script("0About\t/about\t127.0.0.1\t70\r\n.\r\n"));
    if (!srv.ok()) return nullptr;
    return open('1', srv.host(), srv.portText(), "\r\n");
  }

  std::string selected(TLBoxConnect* w) const {
    int s = 0;
    int e = 0;
    w->documentView()->GetSelection(s, e);
    return w->documentView()->GetText().substr(static_cast<std::size_t>(s),
                                        static_cast<std::size_t>(e - s));
  }

  // Answers the print dialog with a PDF file as the printer; notes the page limits shown.
  modal::Action printToPdf(const PrintChoice& choice) {
    return [this, choice](QWidget* widget) {
      auto* dialog = qobject_cast<QPrintDialog*>(widget);
      if (dialog == nullptr) return false;
      offered = {dialog->minPage(), dialog->maxPage()};
      QPrinter* printer = dialog->printer();
      printer->setOutputFormat(QPrinter::PdfFormat);
      printer->setOutputFileName(QString::fromStdString(pdf()));
      printer->setCopyCount(choice.copies);
      printer->setPrintRange(choice.range);
      if (choice.range == QPrinter::PageRange) printer->setFromTo(choice.from, choice.to);
      dialog->QDialog::accept();  // OK, without the dialog's widgets overriding the choice
      return true;
    };
  }

  std::string pdf() const { return dir.filePath("printout.pdf").toStdString(); }
  std::string file(const char* name) const { return dir.filePath(name).toStdString(); }

  QTemporaryDir dir;
  std::pair<int, int> offered{-1, -1};
};

std::string numberedText(int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += "line" + std::to_string(i) + "\r\n";
  return text;
}

TEST_F(DocumentCommands, SaveAsWritesTheViewsLinesToTheChosenFile) {
  TLBoxConnect* w = textWindow("abc\r\n\r\ndef\r\n");
  ASSERT_NE(w, nullptr);
  writeFile(file("saved.txt"), "old content that is longer than the new one\r\n");
  modal::Answers answers({modal::chooseFile(file("saved.txt")), modal::press("Yes")});
  frame->Command(cmd::SaveAs);
  EXPECT_EQ(readFile(file("saved.txt")), "abc\r\n\r\ndef\r\n");
  ASSERT_GE(answers.seen().size(), 1u);
  EXPECT_EQ(answers.seen()[0].field, QDir(dir.path()).canonicalPath().toStdString() + "/")
      << "the dialog opens in the working directory with no name proposed";
  EXPECT_EQ(answers.unexpected(), 0u);
  EXPECT_EQ(app().MEMOUT, 0) << "Save as leaves the overflow state alone";
}

TEST_F(DocumentCommands, SaveAsCancelledWritesNothingAndAFailureIsReported) {
  TLBoxConnect* w = textWindow("abc\r\n");
  ASSERT_NE(w, nullptr);
  {
    modal::Answers answers({modal::press("Cancel")});
    frame->Command(cmd::SaveAs);
    EXPECT_EQ(answers.seen().size(), 1u);
  }
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 0);

  // A file below a plain file can never be created, whoever runs the test.
  writeFile(file("blocker"), "x");
  const std::string impossible = file("blocker") + "/doc.txt";
  modal::Answers answers({[impossible](QWidget* d) {
                            auto* fd = qobject_cast<QFileDialog*>(d);
                            auto* edit = fd != nullptr ? fd->findChild<QLineEdit*>() : nullptr;
                            if (edit == nullptr) return false;
                            edit->setText(QString::fromStdString(impossible));
                            static_cast<QDialog*>(fd)->accept();
                            return true;
                          },
                          modal::press("OK")});
  frame->Command(cmd::SaveAs);
  ASSERT_EQ(answers.seen().size(), 2u);
  EXPECT_EQ(answers.seen()[1].text, "Couldn't save file");
  EXPECT_EQ(answers.seen()[1].caption, "Sorry!");
}

// Enters the search text (line breaks included, as a paste would), sets the case box and
// presses OK.
modal::Action search(const std::string& text, bool caseSensitive) {
  return [text, caseSensitive](QWidget* dialog) {
    auto* box = dialog->findChild<QCheckBox*>();
    auto* edit = dialog->findChild<QLineEdit*>();
    if (box == nullptr || edit == nullptr) return false;
    box->setChecked(caseSensitive);
    edit->setText(QString::fromStdString(text));
    return modal::press("OK")(dialog);
  };
}

TEST_F(DocumentCommands, FindSelectsTheFirstMatchAndFindNextWalksOnWithoutWrapping) {
  TLBoxConnect* w = textWindow("a gopher here\r\nand a gopher there\r\n");
  ASSERT_NE(w, nullptr);
  w->documentView()->SetSelection(20, 20);  // the caret past the first match
  modal::Answers answers({search("gopher", false), modal::press("OK")});
  frame->Command(cmd::Find);
  int s = 0;
  int e = 0;
  w->documentView()->GetSelection(s, e);
  EXPECT_EQ(s, 2);
  EXPECT_EQ(e, 8);

  frame->Command(cmd::FindNext);
  w->documentView()->GetSelection(s, e);
  EXPECT_EQ(s, 21);
  EXPECT_EQ(e, 27);

  frame->Command(cmd::FindNext);
  ASSERT_EQ(answers.seen().size(), 2u);
  EXPECT_EQ(answers.seen()[1].text, "Search string 'gopher' not found");
  EXPECT_EQ(answers.seen()[1].caption, "Sorry!");
  w->documentView()->GetSelection(s, e);
  EXPECT_EQ(s, 21) << "the selection stays on the last match";
  EXPECT_EQ(app().SEARCHTEMP.SearchText, "gopher");
}

TEST_F(DocumentCommands, FindHonoursTheCaseBoxAndNeverMatchesAcrossALineBreak) {
  struct Case {
    const char* name;
    std::string text;
    bool caseSensitive;
    bool found;
    std::string selection = "Gopher";
  };
  const std::vector<Case> cases = {
      {"case off finds other case", "gopher", false, true},
      {"case on needs the same case", "gopher", true, false},
      {"case on, same case", "Gopher", true, true},
      // The field holds one line: a line end given to it ends the search text there.
      {"a line end ends the search text", "end\r\nnext", false, true, "end"},
      {"end of one line and start of the next", "endnext", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TLBoxConnect* w = textWindow("Gopher at the end\r\nnext line\r\n");
    ASSERT_NE(w, nullptr);
    modal::Answers answers({search(c.text, c.caseSensitive), modal::press("OK")});
    frame->Command(cmd::Find);
    EXPECT_EQ(answers.seen().size(), c.found ? 1u : 2u);
    if (c.found) {
      EXPECT_EQ(selected(w), c.selection);
    } else if (answers.seen().size() == 2) {
      EXPECT_EQ(answers.seen()[1].text, "Search string '" + c.text + "' not found");
    }
    closeByUser(w);
  }
}

TEST_F(DocumentCommands, FindNextBeforeAnyFindReportsTheEmptySearchText) {
  TLBoxConnect* w = textWindow("some text\r\n");
  ASSERT_NE(w, nullptr);
  modal::Answers answers({modal::press("OK")});
  frame->Command(cmd::FindNext);
  ASSERT_EQ(answers.seen().size(), 1u);
  EXPECT_EQ(answers.seen()[0].text, "Search string '' not found");

  // Cancel in the dialog keeps the last search and searches nothing.
  app().SEARCHTEMP.SearchText = "text";
  modal::Answers cancelled({modal::type("other", "Cancel")});
  frame->Command(cmd::Find);
  EXPECT_EQ(cancelled.seen().size(), 1u);
  EXPECT_EQ(app().SEARCHTEMP.SearchText, "text");
}

TEST_F(DocumentCommands, CutCopyAndPasteGoThroughTheClipboardAndChangeWhatIsSaved) {
  TLBoxConnect* w = textWindow("hello world\r\n");
  ASSERT_NE(w, nullptr);
  w->documentView()->SetSelection(0, 5);
  frame->Command(cmd::Copy);
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "hello");
  EXPECT_EQ(w->documentView()->GetText(), "hello world\r\n");

  w->documentView()->SetSelection(5, 11);
  frame->Command(cmd::Cut);
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), " world");
  EXPECT_EQ(w->documentView()->GetText(), "hello\r\n");

  w->documentView()->SetSelection(0, 0);
  frame->Command(cmd::Paste);
  EXPECT_EQ(w->documentView()->GetText(), " worldhello\r\n");

  modal::Answers answers({modal::chooseFile(file("edited.txt"))});
  frame->Command(cmd::SaveAs);
  EXPECT_EQ(readFile(file("edited.txt")), " worldhello\r\n");
}

// What Edit > Paste brings into a Latin-1 line is saved in the line's own encoding; with
// nothing to paste, Edit > Paste leaves the document as it is.
TEST_F(DocumentCommands, PasteKeepsALineInOneEncodingAndPastesNothingFromAPicture) {
  TLBoxConnect* w = textWindow("caf\xE9\r\n\xC3\xA9t\xC3\xA9\r\n");
  ASSERT_NE(w, nullptr);
  w->documentView()->SetSelection(4, 4);
  QGuiApplication::clipboard()->setText(QStringLiteral(u"\u00FC"));
  frame->Command(cmd::Paste);
  w->documentView()->SetSelection(0, 3);
  QGuiApplication::clipboard()->setImage(QImage(4, 4, QImage::Format_RGB32));
  frame->Command(cmd::Paste);
  QGuiApplication::clipboard()->clear();
  frame->Command(cmd::Paste);

  modal::Answers answers({modal::chooseFile(file("pasted.txt"))});
  frame->Command(cmd::SaveAs);
  EXPECT_EQ(readFile(file("pasted.txt")), "caf\xE9\xFC\r\n\xC3\xA9t\xC3\xA9\r\n");
}

TEST_F(DocumentCommands, DoNothingWithoutADocumentWindowActive) {
  QGuiApplication::clipboard()->setText(QStringLiteral("clip"));
  app().SEARCHTEMP.SearchText = "About";
  const auto tryAll = [this] {
    modal::Answers answers({});
    for (int id : cmd::DocumentCommands) frame->Command(id);
    EXPECT_TRUE(answers.seen().empty()) << "no dialog and no message";
  };
  {
    SCOPED_TRACE("no window at all");
    tryAll();
  }
  TLBoxConnect* doc = textWindow("About\r\n");
  ASSERT_NE(doc, nullptr);
  TLBoxConnect* menu = menuWindow();
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(frame->ActiveChild(), menu);
  {
    SCOPED_TRACE("a menu window active");
    tryAll();
  }
  EXPECT_EQ(doc->documentView()->GetText(), "About\r\n") << "the document behind it is untouched";
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "clip");
  EXPECT_FALSE(std::filesystem::exists(pdf()));
}

TEST_F(DocumentCommands, PrintOffersThePagesAndPrintsTheChosenOnes) {
  struct Case {
    const char* name;
    int lines;  // lines of text, each ended by CR LF
    PrintChoice choice;
    std::pair<int, int> offered;
    int pages;
    std::size_t width = 0;  // characters a line, padded; 0: as numbered
  };
  const std::vector<Case> cases = {
      {"30 view lines, one page", 29, {}, {1, 1}, 1},
      {"59 view lines fill one page", 58, {}, {1, 1}, 1},
      // 60 view lines, the last of them the empty one after the last line end.
      {"59 lines of text and their line end", 59, {}, {1, 2}, 1},
      {"61 view lines, two pages", 60, {}, {1, 2}, 2},
      {"150 lines, page 2 alone", 150, {1, QPrinter::PageRange, 2, 2}, {1, 3}, 1},
      {"two copies, each a whole job", 60, {2, QPrinter::AllPages}, {1, 2}, 4},
      // Three printed lines each, on A4 or Letter at 10 points: 90 printed lines.
      {"30 lines wider than the page", 30, {}, {1, 2}, 2, 255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(pdf());
    // The lines of text and the empty view line after the last line end.
    std::string text;
    for (int i = 1; i <= c.lines; ++i) {
      std::string line = "line" + std::to_string(i);
      if (c.width > 0) line.resize(c.width, 'x');
      text += line + "\r\n";
    }
    TLBoxConnect* w = textWindow(text);
    ASSERT_NE(w, nullptr);
    offered = {-1, -1};
    modal::Answers answers({printToPdf(c.choice)});
    frame->Command(cmd::Print);
    EXPECT_EQ(answers.used(), 1u);
    EXPECT_EQ(offered, c.offered);
    EXPECT_EQ(pdfPages(pdf()), c.pages);
    closeByUser(w);
  }
}

// The text on the pages of a PDF file, as poppler's pdftotext reads it.
std::string pdfText(const std::string& path) {
  QProcess extract;
  extract.start(QStringLiteral("pdftotext"), {QString::fromStdString(path), QStringLiteral("-")});
  if (!extract.waitForFinished(60'000) || extract.exitCode() != 0) return "(pdftotext failed)";
  return extract.readAllStandardOutput().toStdString();
}

TEST_F(DocumentCommands, EveryCharacterOfALongLineReachesThePaper) {
  // 255 characters in an order that shows any one missing or out of place.
  std::string longLine;
  for (int i = 0; longLine.size() < 255; ++i) longLine += "<" + std::to_string(i) + ">";
  longLine.resize(255);
  // The last line would read "after report.exe.txt" if its override acted on paper.
  TLBoxConnect* w = textWindow("before\r\n" + longLine + "\r\nafter report\xe2\x80\xaetxt.exe\r\n");
  ASSERT_NE(w, nullptr);
  modal::Answers answers({printToPdf({1, QPrinter::AllPages})});
  frame->Command(cmd::Print);
  ASSERT_EQ(answers.used(), 1u);
  const std::string text = pdfText(pdf());
  std::vector<std::string> printed;
  std::size_t from = 0;
  while (from < text.size()) {
    const std::size_t end = text.find_first_of("\n\f", from);
    const std::string line = text.substr(from, end == std::string::npos ? std::string::npos : end - from);
    if (!line.empty()) printed.push_back(line);
    if (end == std::string::npos) break;
    from = end + 1;
  }
  // The long line comes out over several printed lines, which together are the line.
  ASSERT_GE(printed.size(), 4u) << text;
  EXPECT_EQ(printed.front(), "before");
  EXPECT_EQ(printed.back(), "after report\xe2\x87\x90txt.exe");
  std::string joined;
  for (std::size_t i = 1; i + 1 < printed.size(); ++i) joined += printed[i];
  EXPECT_EQ(joined, longLine);
  EXPECT_EQ(pdfPages(pdf()), 1);
}

// The text of the pages laid out as on paper, one character a column.
std::vector<std::string> pdfLayoutLines(const std::string& path) {
  QProcess extract;
  extract.start(QStringLiteral("pdftotext"),
                {QStringLiteral("-layout"), QString::fromStdString(path), QStringLiteral("-")});
  if (!extract.waitForFinished(60'000) || extract.exitCode() != 0) return {"(pdftotext failed)"};
  std::vector<std::string> lines;
  for (const QByteArray& line : extract.readAllStandardOutput().split('\n'))
    if (!line.trimmed().isEmpty()) lines.push_back(line.toStdString());
  return lines;
}

TEST_F(DocumentCommands, TabsAndLatin1PiecesPrintAsTheViewShowsThem) {
  // A TAB lands where the view puts it, at the eighth column; the selected piece of a
  // Latin-1 line shows what the view shows, even where its bytes alone would read as UTF-8.
  TLBoxConnect* w = textWindow("1234567890\r\n\tT\r\nab\tU\r\n\xE9 \xC3\xA9\r\n\xE9\x85z\r\n");
  ASSERT_NE(w, nullptr);
  {
    modal::Answers answers({printToPdf({1, QPrinter::AllPages})});
    frame->Command(cmd::Print);
    ASSERT_EQ(answers.used(), 1u);
  }
  const std::vector<std::string> lines = pdfLayoutLines(pdf());
  ASSERT_EQ(lines.size(), 5u) << (lines.empty() ? "" : lines[0]);
  const std::size_t nine = lines[0].find('9');
  ASSERT_NE(nine, std::string::npos);
  EXPECT_EQ(lines[1].find('T'), nine);
  EXPECT_EQ(lines[2].find('U'), nine);
  EXPECT_NE(lines[3].find("\xC3\xA9 \xC3\x83\xC2\xA9"), std::string::npos) << lines[3];
  // A C1 control of a Latin-1 line shows its mark on paper as on the screen.
  EXPECT_NE(lines[4].find("\xC3\xA9\xEF\xBF\xBDz"), std::string::npos) << lines[4];

  std::filesystem::remove(pdf());
  w->documentView()->SetSelection(24, 26);  // the two bytes after the blank of the last line
  modal::Answers answers({printToPdf({1, QPrinter::Selection})});
  frame->Command(cmd::Print);
  ASSERT_EQ(answers.used(), 1u);
  const std::vector<std::string> selected = pdfLayoutLines(pdf());
  ASSERT_EQ(selected.size(), 1u);
  EXPECT_NE(selected[0].find("\xC3\x83\xC2\xA9"), std::string::npos) << selected[0];
}

TEST_F(DocumentCommands, EveryUFeffInsideALinePrintsItsMarkWhereverTheLineIsCut) {
  // 150 times U+FEFF and a letter: the line goes on over printed lines, some of which begin
  // with a U+FEFF. The one opening the line is its byte-order mark and stays hidden.
  std::string line;
  for (int i = 0; i < 150; ++i) line += "\xEF\xBB\xBF" "a";
  TLBoxConnect* w = textWindow(line + "\r\n");
  ASSERT_NE(w, nullptr);
  modal::Answers answers({printToPdf({1, QPrinter::AllPages})});
  frame->Command(cmd::Print);
  ASSERT_EQ(answers.used(), 1u);
  const QString text = QString::fromStdString(pdfText(pdf()));
  EXPECT_EQ(text.count(QChar(0x2423)), 149) << text.toStdString();
  EXPECT_EQ(text.count(QLatin1Char('a')), 150);
}

TEST_F(DocumentCommands, PrintsASelectionAndCancelPrintsNothing) {
  TLBoxConnect* w = textWindow(numberedText(100));
  ASSERT_NE(w, nullptr);
  {
    modal::Answers answers({modal::press("Cancel")});
    frame->Command(cmd::Print);
    EXPECT_EQ(answers.seen().size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(pdf()));
  }
  // The selection of two lines fits one page whatever the document's length.
  w->documentView()->SetSelection(2, 14);
  modal::Answers answers({printToPdf({1, QPrinter::Selection})});
  frame->Command(cmd::Print);
  EXPECT_EQ(pdfPages(pdf()), 1);
}

TEST_F(DocumentCommands, PrintWithoutThePrintModuleSaysSorryAndPrintsNothing) {
  TLBoxConnect* w = textWindow(numberedText(3));
  ASSERT_NE(w, nullptr);
  const std::string missing = file("skein-print.so");
  usePrintModuleFile(missing);
  modal::Answers answers({modal::press("OK")});
  frame->Command(cmd::Print);
  usePrintModuleFile(SKEIN_PRINT_MODULE);
  ASSERT_EQ(answers.seen().size(), 1u) << "a message and no print dialog";
  EXPECT_EQ(answers.seen()[0].caption, "Sorry!");
  EXPECT_EQ(answers.seen()[0].text.rfind("Couldn't print\n" + missing + ": ", 0), 0u)
      << answers.seen()[0].text;
  EXPECT_FALSE(std::filesystem::exists(pdf()));
  // The module in its place again, the same window prints.
  modal::Answers again({printToPdf({})});
  frame->Command(cmd::Print);
  EXPECT_EQ(pdfPages(pdf()), 1);
}

// The dialogs run modal loops: should the document's window go away meanwhile, the command
// must not reach for its view.
TEST_F(DocumentCommands, ADocumentClosedDuringTheDialogIsLeftAlone) {
  struct Case {
    const char* name;
    int command;
    std::function<modal::Action()> answer;
  };
  const std::vector<Case> cases = {
      {"Save as", cmd::SaveAs,
       [this] { return modal::chooseFile(file("late.txt")); }},
      {"Print", cmd::Print, [this] { return printToPdf({}); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TLBoxConnect* w = textWindow("a gopher here\r\n");
    ASSERT_NE(w, nullptr);
    modal::Action answer = c.answer();
    modal::Answers answers({[&](QWidget* dialog) {
                              w->CloseWindow();
                              runDeferredDeletes();
                              return answer(dialog);
                            },
                            modal::press("OK")});
    frame->Command(c.command);
    EXPECT_EQ(answers.used(), 1u) << "no message after the dialog";
    EXPECT_FALSE(std::filesystem::exists(file("late.txt")));
    EXPECT_FALSE(std::filesystem::exists(pdf()));
  }
}

}  // namespace
