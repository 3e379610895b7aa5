#pragma once
// Answers the modal dialogs and message boxes that the code under test opens, through the
// real widgets: arm an Answers object with one action per dialog expected, run the code, then
// check what each dialog showed. The production path stays as it is: each dialog is found when
// it is shown and answered from its own modal loop.
//
//   modal::Answers answers({modal::press("Yes"), modal::chooseFile(path)});
//   frame.Command(...);
//   EXPECT_EQ(answers.seen().at(0).text, "File too large ...");
//
// A dialog still open after its action (No to "replace it?" leaves the file dialog open) takes
// the next action as well. A dialog that comes when no action is left, or that an action cannot
// answer, is cancelled and counted in unexpected(), and fails the test with what it showed.
// One that comes while no Answers is armed fails the test the same way (failUnexpectedDialogs),
// so a test goes on at once instead of waiting for its time-out.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QWidget;

namespace modal {

// What one dialog showed when it appeared.
struct Seen {
  std::string caption;
  std::string text;        // a message box's text; an input dialog's prompt
  std::string field;       // an input dialog's edit text; a file dialog's proposed path
                           // (its directory, then '/', then the proposed name, if any)
  int fieldLimit = -1;     // the edit field's limit, in bytes
  std::vector<std::string> buttons;  // button texts without '&'
};

// Acts on the dialog; false when it cannot (no such button, no edit field).
using Action = std::function<bool(QWidget* dialog)>;

// Clicks the button with this text ("OK", "Cancel", "Yes", "No", "Save"; case and '&'
// ignored).
Action press(const std::string& buttonText);
// Types text into the edit field key by key (so its limit applies), then presses thenPress
// (none when it is empty).
Action type(const std::string& text, const std::string& thenPress = "OK");
// Pastes text into the emptied edit field from the clipboard (Ctrl+V, as the user does),
// then presses thenPress (none when it is empty).
Action paste(const std::string& text, const std::string& thenPress = "OK");
// In a file dialog, enters path as the chosen file and confirms; a question that follows
// (replace an existing file?) is the next dialog and takes the next action.
Action chooseFile(const std::string& path);

// Installed once for the whole run (tests/main.cpp): a modal dialog shown while no Answers is
// armed is a failure of the running test, with its caption and text, and is cancelled.
void failUnexpectedDialogs();

// For a test that answers its dialogs itself (real keys through the display): while one lives,
// dialogs are left to the test.
class AnsweredByTheTest {
 public:
  AnsweredByTheTest();
  ~AnsweredByTheTest();
  AnsweredByTheTest(const AnsweredByTheTest&) = delete;
  AnsweredByTheTest& operator=(const AnsweredByTheTest&) = delete;
};

class Answers {
 public:
  explicit Answers(std::vector<Action> actions);
  ~Answers();
  Answers(const Answers&) = delete;
  Answers& operator=(const Answers&) = delete;

  const std::vector<Seen>& seen() const;
  std::size_t used() const;         // actions taken
  std::size_t unexpected() const;   // dialogs cancelled for want of a fitting action

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace modal
