// The search dialog, on its real widgets.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <algorithm>
#include <string>

#include "app/AppState.h"
#include "platform/dialogs/FindDialog.h"
#include "support/Modal.h"

namespace {

// Ticks or clears the case check box, then presses OK.
modal::Action setCaseAndConfirm(bool on) {
  // The returned action keeps its own copy of the flag, so it can run after this function has
  // returned. With no check box to be found it reports false and presses nothing.
  return [on](QWidget* dialog) {
    auto* box = dialog->findChild<QCheckBox*>();
    if (box == nullptr) return false;
    box->setChecked(on);
    return modal::press("OK")(dialog);
  };
}

// The tests hand both members to each dialog, which writes through them on OK, so one dialog's
// result is what the next one opens with. Every test starts again from "previous" and 1.
class SearchDialog : public ::testing::Test {
 protected:
  void SetUp() override { resetAppState(); }
  std::string text = "previous";
  int caseSensitive = 1;
};

TEST_F(SearchDialog, ShowsTheLastSearchAndStoresTheEditedOneOnOk) {
  // One action is used up by each Execute, in order: the first edits only the text, the second
  // only the check box. That is why the flag is still 1 after the first OK and turns 0 after the
  // second.
  modal::Answers answers({modal::type("gopher"), setCaseAndConfirm(false)});
  TSearchDialog first(nullptr, text, caseSensitive);
  EXPECT_EQ(first.Execute(), IDOK);
  EXPECT_EQ(text, "gopher");
  EXPECT_EQ(caseSensitive, 1);

  TSearchDialog second(nullptr, text, caseSensitive);
  EXPECT_EQ(second.Execute(), IDOK);
  EXPECT_EQ(caseSensitive, 0);

  ASSERT_EQ(answers.seen().size(), 2u);
  EXPECT_EQ(answers.seen()[0].field, "previous");
  EXPECT_EQ(answers.seen()[0].text, "Search &for:");
  EXPECT_EQ(answers.seen()[0].fieldLimit, 80);
  EXPECT_EQ(answers.seen()[1].field, "gopher") << "the dialog shows the last search";
  const auto& buttons = answers.seen()[0].buttons;
  for (const char* b : {"Case Sensitive", "OK", "Cancel"})
    EXPECT_NE(std::find(buttons.begin(), buttons.end(), b), buttons.end()) << b;
}

TEST_F(SearchDialog, TakesAtMostEightyCharactersAndCancelKeepsTheOldValues) {
  // The first answer types 100 letters and keeps 80. The second types "lost" and presses Cancel,
  // so those same 80 must still be there afterwards.
  modal::Answers answers({modal::type(std::string(100, 'q')), modal::type("lost", "Cancel")});
  TSearchDialog limited(nullptr, text, caseSensitive);
  EXPECT_EQ(limited.Execute(), IDOK);
  EXPECT_EQ(text, std::string(80, 'q'));

  TSearchDialog cancelled(nullptr, text, caseSensitive);
  EXPECT_EQ(cancelled.Execute(), IDCANCEL);
  EXPECT_EQ(text, std::string(80, 'q'));
  EXPECT_EQ(caseSensitive, 1);
}

// The field counts the bytes the search text is kept in: what it shows on OK is what Find
// looks for, and a longer text from before is cut on a character boundary before it shows.
TEST_F(SearchDialog, CountsBytesOfTextBeyondAscii) {
  auto repeat = [](const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
  };
  const std::string e = "\xc3\xa9";        // two bytes
  const std::string euro = "\xe2\x82\xac";  // three bytes
  const modal::Action leaveAlone = [](QWidget*) { return true; };
  // The limits in bytes: 40 two-byte letters fill 80 exactly; "ab" and 26 three-byte letters make
  // 2 + 78 = 80, so the 27th is refused; of 30 such letters, 90 bytes, 26 remain, as 27 would need
  // 81.
  const struct {
    const char* name;
    std::string before;
    modal::Action edit;
    std::string shown;   // the field at OK
    // Differs from the shown text in the Latin-1 case only: the field shows the last letter in two
    // bytes, yet the untouched text keeps its single byte.
    std::string stored;  // the search text after OK
  } cases[] = {
      {"typed two-byte letters stop at 80 bytes", "", modal::type(repeat(e, 50), ""), repeat(e, 40),
       repeat(e, 40)},
      {"a three-byte letter that would pass 80 bytes is refused", "",
       modal::type("ab" + repeat(euro, 27), ""), "ab" + repeat(euro, 26), "ab" + repeat(euro, 26)},
      {"a longer earlier text is cut before it shows", repeat(euro, 30), leaveAlone, repeat(euro, 26),
       repeat(euro, 26)},
      {"an earlier Latin-1 text keeps its bytes", "caf\xe9", leaveAlone, "caf" + e, "caf\xe9"},
  };
  for (const auto& c : cases) {
    text = c.before;
    std::string atOk;
    // Reads the field after the edit but before OK is pressed, while the dialog is still up.
    modal::Answers answers({[&](QWidget* dialog) {
      if (!c.edit(dialog)) return false;
      atOk = dialog->findChild<QLineEdit*>()->text().toStdString();
      return modal::press("OK")(dialog);
    }});
    TSearchDialog dialog(nullptr, text, caseSensitive);
    EXPECT_EQ(dialog.Execute(), IDOK) << c.name;
    EXPECT_EQ(atOk, c.shown) << c.name;
    EXPECT_EQ(text, c.stored) << c.name;
  }
}

}  // namespace
