// A document's bytes into the text view as a fetch puts them there: in pieces (the input
// decides where it is cut), on the real Qt widget (offscreen). The view keeps the server's
// bytes: what it gives back is what it was given, a lone LF made a line end; its lines are
// the lines of that text; and the widget shows each of them as one line of its own, whatever
// the bytes decode to.
//
// Qt's font engine fills caches for each new character it lays out and never frees some of
// them, so the check for memory lost between two inputs would stop every run; leaks of the
// view itself are still found when the run ends, and by the unit tests.
// fuzz-flags: -detect_leaks=0

#include <fuzzer/FuzzedDataProvider.h>

#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QWidget>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "FuzzCheck.h"
#include "app/AppState.h"
#include "platform/controls/Edit.h"

namespace {

// The text the view holds after these bytes: an LF without a CR before it becomes CR LF.
std::string withLineEnds(const std::string& bytes) {
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r')) out += '\r';
    out += bytes[i];
  }
  return out;
}

bool breaksALine(char16_t u) {
  return (u < 0x20 && u != u'\t') || u == 0x7f || u == 0x2028 || u == 0x2029 || u == 0xFDD0 ||
         u == 0xFDD1;
}

std::unique_ptr<TEdit> view;

// The view's text as the screen shows it, read as a screen reader reads it.
QString shownText() {
  QAccessibleInterface* a = QAccessible::queryAccessibleInterface(view->HWindow());
  QAccessibleTextInterface* t = a != nullptr ? a->textInterface() : nullptr;
  require(t != nullptr, "the view's text can be read");
  return t->text(0, t->characterCount());
}

}  // namespace

// One view for the whole run, made (and its fonts looked up) before the first input.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static QApplication application(*argc, *argv);
  view = std::make_unique<TEdit>(nullptr, 152, "", 0, 0, 608, 373, 0, true);
  require(view->Create() && view->HWindow() != nullptr, "the view has its widget");
  view->Insert("warm up \xe2\x82\xac\r\n");
  view->Flush();
  // Gone before the window layer's own statics are (they were made after this program's).
  std::atexit([] { view.reset(); });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  const bool flushEach = in.ConsumeBool();
  view->SetText("");
  std::string given;
  while (in.remaining_bytes() > 0) {
    const std::string piece = in.ConsumeRandomLengthString(512);
    view->Insert(piece);
    given += piece;
    if (flushEach) view->Flush();
  }
  view->Flush();

  const std::string text = view->GetText();
  require(text == withLineEnds(given), "the view gives back the bytes it was given");
  require(view->GetTextLength() == static_cast<int>(text.size()),
          "the length is that of the text");
  std::string joined;
  for (int i = 0; i < view->GetNumLines(); ++i) {
    const std::string line = view->GetLine(i, view->GetLineLength(i) + 1);
    require(static_cast<int>(line.size()) == view->GetLineLength(i), "a line is as long as said");
    require(line.find("\r\n") == std::string::npos, "a line holds no line end");
    if (i > 0) joined += "\r\n";
    joined += line;
  }
  require(joined == text, "the lines are the text's");

  const QString shown = shownText();
  const QStringList shownLines = shown.split(u'\n');
  require(shownLines.size() == view->GetNumLines(), "the widget shows the view's lines");
  for (const QString& line : shownLines)
    for (const QChar c : line)
      require(!breaksALine(c.unicode()), "no shown character starts a line of its own");
  // The lines on the screen are laid out and drawn, whatever they hold.
  QImage screen(view->HWindow()->size(), QImage::Format_RGB32);
  view->HWindow()->render(&screen);
  return 0;
}
