#pragma once
// The texts a browser window shows while and after it fetches, and the pure steps that turn
// reply lines into the pieces put out to the text view. No window is needed for any of this.

#include <string>
#include <string_view>
#include <vector>

namespace fetchtext {

// Status line while the window fetches.
inline constexpr std::string_view LookingUp = "/ looking up address /";
inline constexpr std::string_view Receiving = "- receiving response -";

// Notices shown in the window instead of content.
inline constexpr std::string_view GopherUnavailable = "\r\nSorry!\r\n\r\nGopher unavailable";
inline constexpr std::string_view CsoUnavailable = "\r\nSorry!\r\n\r\nCSO unavailable";
inline constexpr std::string_view NothingFound =
    "\r\nSorry!\r\n\r\nWhen I looked I didn't find anything.";

// Every document line put out to the view is followed by this.
inline constexpr std::string_view NewLine = "\r\n";

// A CSO line is considered only up to this many characters.
inline constexpr std::size_t CsoLineMax = 299;
// Hyphens of the line that frames each CSO entry.
inline constexpr std::size_t CsoSeparatorDashes = 115;

}  // namespace fetchtext

// The spinner text for step j (0 to 3), and the step that follows it. The texts turn
// backslash, bar, slash, dash.
std::string_view spinnerText(int j);
int nextSpinnerStep(int j);

// The status-line spinner of a fetch or a transfer: one step per line or block received.
class TransferSpinner {
 public:
  // The text before the first line or block.
  static constexpr std::string_view Start = fetchtext::Receiving;
  // Advances by one and returns the text to show.
  std::string_view step();

 private:
  int j_ = 0;
};

// A text line as the line reader hands it out, without the CR that the server sent before
// its LF: the view gets the line's own text and then one CR LF of ours.
std::string_view withoutLineEnd(std::string_view line);

// A text document ends at a line holding only '.': a '.' followed by CR, LF or nothing.
bool isEndMark(std::string_view line);

// The line that frames each CSO entry: 115 hyphens and CR LF.
const std::string& csoSeparator();

// What one CSO reply line adds to the document.
struct CsoStep {
  std::vector<std::string> pieces;  // put out to the view in this order
  int counted = 0;                  // items shown, for the window's result count
  bool last = false;                // the final status line: the reply ends here
};

// Formats one CSO reply line ("code:text" or "code:entry:field"). currentPerson is the entry
// number of the last entry shown (0 before the first) and is updated when a new entry starts.
CsoStep formatCsoLine(std::string_view line, int& currentPerson);

// What the end of a CSO reply adds: the separator that closes the last entry, if any.
std::vector<std::string> finishCso(int currentPerson);
