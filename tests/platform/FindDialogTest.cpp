// The search dialog, on its real widgets.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDialog>
#include <algorithm>
#include <string>

#include "app/AppState.h"
#include "platform/FindDialog.h"
#include "support/Modal.h"

namespace {

// Ticks or clears the case check box, then presses OK.
modal::Action setCaseAndConfirm(bool on) {
  return [on](QWidget* dialog) {
    auto* box = dialog->findChild<QCheckBox*>();
    if (box == nullptr) return false;
    box->setChecked(on);
    return modal::press("OK")(dialog);
  };
}

class SearchDialog : public ::testing::Test {
 protected:
  void SetUp() override { resetAppState(); }
  std::string text = "previous";
  int caseSensitive = 1;
};

TEST_F(SearchDialog, ShowsTheLastSearchAndStoresTheEditedOneOnOk) {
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
  modal::Answers answers({modal::type(std::string(100, 'q')), modal::type("lost", "Cancel")});
  TSearchDialog limited(nullptr, text, caseSensitive);
  EXPECT_EQ(limited.Execute(), IDOK);
  EXPECT_EQ(text, std::string(80, 'q'));

  TSearchDialog cancelled(nullptr, text, caseSensitive);
  EXPECT_EQ(cancelled.Execute(), IDCANCEL);
  EXPECT_EQ(text, std::string(80, 'q'));
  EXPECT_EQ(caseSensitive, 1);
}

}  // namespace
