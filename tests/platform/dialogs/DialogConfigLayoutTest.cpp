// Dialogs laid out by resource name: the "DIALOG_1" layout built into real widgets, the
// dialog-unit arithmetic, push-button responses, and the edit and check box controls bound
// to a layout by id.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <string>
#include <vector>

#include "app/AppState.h"
#include "config/ConfigActions.h"
#include "platform/controls/CheckBox.h"
#include "platform/controls/LineEdit.h"
#include "platform/dialogs/Dialog.h"
#include "platform/dialogs/DialogUnits.h"
#include "resources/DialogResources.h"
#include "support/Modal.h"

namespace {

using namespace configactions;

// Scales dialog units to pixels by plain arithmetic first, then runs real dialogs and checks what
// their widgets hold. The dialog tests prepare a modal::Answers before calling Execute, because
// its actions work on the live widgets while Execute is running; they note what they see in local
// variables, which are compared once Execute has returned. Those locals are captured by reference,
// so they have to outlive the run. Controls made with makeChild are tied to a layout widget by id
// before the run, and the actions then use the control object and the widget side by side. The
// dialog tests start from resetAppState.
TEST(DialogUnits, ScaleFromTheFontsAverageWidthAndHeightRounded) {
  struct Case {
    const char* name;
    int sampleWidth, fontHeight;
    int x, y, w, h;
    dialogunits::PixelRect expected;
  };
  const Case cases[] = {
      // 52 letters of 6 pixels: base 6 x 13; 210 x 165 units give 315 x 268 (268.1).
      {"whole dialog", 312, 13, 30, 15, 210, 165, {45, 24, 315, 268}},
      // 338 / 26 = 13, (13 + 1) / 2 = 7: the average rounds up from 6.5.
      {"average rounds half up", 338, 16, 75, 6, 130, 14, {131, 12, 228, 28}},
      {"halves of a pixel round up", 312, 12, 1, 1, 3, 3, {2, 2, 5, 5}},
      {"a degenerate font still gives one pixel per unit", 0, 0, 8, 8, 4, 8, {2, 1, 1, 1}},
  };
  for (const Case& c : cases) {
    // The base width is the sample width over 26, plus one, halved, and never below 1. Horizontal
    // values are then multiplied by the base width over 4 and vertical ones by the base height
    // over 8. With base 7 x 16, x = 75 gives 131.25 and so 131, while w = 130 gives 227.5 and so
    // 228.
    const auto base = dialogunits::baseUnitsFrom(c.sampleWidth, c.fontHeight);
    const auto got = dialogunits::toPixels(c.x, c.y, c.w, c.h, base);
    EXPECT_EQ(got.x, c.expected.x) << c.name;
    EXPECT_EQ(got.y, c.expected.y) << c.name;
    EXPECT_EQ(got.w, c.expected.w) << c.name;
    EXPECT_EQ(got.h, c.expected.h) << c.name;
  }
}

TEST(DialogLayout, ConfigurationLayoutBuildsEveryControlInPlaceAndInTabOrder) {
  resetAppState();
  const resources::DialogLayout* layout = resources::findDialog("DIALOG_1");
  // The inspection below dereferences the layout, so a missing one has to end the test here.
  ASSERT_NE(layout, nullptr);
  TDialog dialog(nullptr, "DIALOG_1");
  std::vector<std::string> problems;
  std::vector<int> tabOrder;
  Shown shown;
  // Differences are collected as text instead of asserted one at a time, so a single comparison
  // after the run lists them together.
  modal::Action inspect = [&](QWidget* w) {
    // The expected pixels come from the dialog's own font at run time, so the geometry check holds
    // whatever font the platform picks.
    const QFontMetrics fm(w->font());
    const auto base = dialogunits::baseUnitsFrom(
        fm.horizontalAdvance(QLatin1String(dialogunits::AverageWidthSample)), fm.height());
    const auto size = dialogunits::toPixels(0, 0, layout->w, layout->h, base);
    if (w->width() != size.w || w->height() != size.h) problems.push_back("dialog size");
    for (const resources::DialogControl& c : layout->controls) {
      // Controls with a negative id cannot be looked up by id, so they are left out of the
      // geometry check.
      if (c.id < 0) continue;
      QWidget* control = findLayoutControl(w, c.id);
      if (control == nullptr) {
        problems.push_back("missing " + std::to_string(c.id));
        // A missing control has no geometry to compare, so it is reported once and skipped.
        continue;
      }
      const auto at = dialogunits::toPixels(c.x, c.y, c.w, c.h, base);
      if (control->geometry() != QRect(at.x, at.y, at.w, at.h))
        problems.push_back("geometry of " + std::to_string(c.id));
    }
    // The tab stops, from the first one with the focus, round the chain once.
    QWidget* start = w->focusWidget();
    QWidget* at = start;
    // The body runs before the test so that the starting widget is recorded too; the walk ends
    // when it comes back to it. The bound of 40 entries stops a chain that never returns to its
    // start but keeps adding stops.
    do {
      if (at != nullptr && (at->focusPolicy() & Qt::TabFocus) && at->objectName().size() > 0)
        tabOrder.push_back(at->objectName().mid(7).toInt());
      at = at != nullptr ? at->nextInFocusChain() : nullptr;
    } while (at != nullptr && at != start && tabOrder.size() < 40);
    // Each text names its field (for screen readers and the mnemonic).
    for (const resources::DialogControl& c : layout->controls) {
      // A labelFor of 0 means the control names no field.
      if (c.labelFor == 0) continue;
      bool found = false;
      for (QLabel* label : w->findChildren<QLabel*>())
        if (label->text() == QString::fromUtf8(c.text.data(), c.text.size()))
          found = label->buddy() == findLayoutControl(w, c.labelFor);
      if (!found) problems.push_back("label of " + std::to_string(c.labelFor));
    }
    // qobject_cast gives null both for a missing control and for one of another class, so the
    // checks below cover the two cases together.
    auto* save = qobject_cast<QPushButton*>(findLayoutControl(w, 121));
    auto* cancel = qobject_cast<QPushButton*>(findLayoutControl(w, 160));
    if (save == nullptr || !save->isDefault()) problems.push_back("Save is not the default");
    if (cancel == nullptr || cancel->isDefault()) problems.push_back("Cancel is the default");
    if (qobject_cast<QLineEdit*>(findLayoutControl(w, 131)) == nullptr) problems.push_back("port");
    if (qobject_cast<QCheckBox*>(findLayoutControl(w, 136)) == nullptr) problems.push_back("box");
    if (!w->isModal()) problems.push_back("not modal");
    return true;
  };
  // The base dialog gives layout buttons other than OK and Cancel no response: Save does
  // nothing here, and Escape closes the dialog.
  modal::Answers answers(
      {all({inspect, record(shown), modal::press("Save"), key(130, Qt::Key_Escape)})});
  EXPECT_EQ(dialog.Execute(), IDCANCEL);
  EXPECT_EQ(answers.unexpected(), 0u);
  EXPECT_EQ(problems, std::vector<std::string>{});
  // The order is that of the layout and not of the ids: Save, 121, comes after the fields 130 to
  // 137.
  EXPECT_EQ(tabOrder, (std::vector<int>{130, 131, 132, 133, 134, 135, 136, 137, 121, 160}));
  EXPECT_EQ(shown.caption, "Configuration");
  EXPECT_EQ(shown.labels, (std::vector<std::string>{"Host  Name", "Port  Number",
                                                    "Telnet  Application", "TN3270 Application",
                                                    "Image  Viewer"}));
  EXPECT_EQ(shown.texts[135], "Delete Temporary Image Files");
  EXPECT_EQ(shown.texts[136], "New Gopher on Startup");
  EXPECT_EQ(shown.texts[137], "Open Bookmarks on Startup");
  EXPECT_EQ(shown.texts[121], "Save");
  EXPECT_EQ(shown.texts[160], "Cancel");
  // The first field has the focus when the dialog opens, which is also where the walk along the
  // tab order began.
  EXPECT_EQ(shown.focusId, 130);
}

TEST(DialogLayout, WithoutALayoutTheBaseDialogKeepsOkAndCancel) {
  resetAppState();
  EXPECT_EQ(resources::findDialog("NO_SUCH_DIALOG"), nullptr);
  // Each button ends its dialog, so each gets a new dialog and new answers.
  for (const char* button : {"OK", "Cancel"}) {
    TDialog dialog(nullptr, "NO_SUCH_DIALOG");
    modal::Answers answers({modal::press(button)});
    // Wrapping the pointer in std::string compares the characters; comparing two const char
    // pointers would compare addresses.
    EXPECT_EQ(dialog.Execute(), std::string(button) == "OK" ? IDOK : IDCANCEL);
    ASSERT_EQ(answers.seen().size(), 1u);
    EXPECT_EQ(answers.seen()[0].buttons, (std::vector<std::string>{"OK", "Cancel"}));
  }
}

// A dialog whose Save closes it with a result of its own and whose Cancel closes it plainly.
class RespondingDialog : public TDialog {
 public:
  RespondingDialog() : TDialog(nullptr, "DIALOG_1") {
    // The response is registered by control id and captures this, so it may only run while the
    // dialog object exists.
    RespondToChild(121, [this] {
      ++saves;
      // 42 is neither IDOK nor IDCANCEL, so getting it back from Execute shows that the result
      // passed through this call.
      CloseWindow(42);
    });
    RespondToChild(160, [this] {
      ++cancels;
      // Without an argument the dialog ends with IDCANCEL, the same result as Escape.
      CloseWindow();
    });
  }
  // The counters tell apart endings that share a result: a click on Cancel and Escape both give
  // IDCANCEL, but only the click counts here.
  int saves = 0;
  int cancels = 0;
};

TEST(DialogLayout, PushButtonsRunTheirResponsesAndCloseWindowEndsTheLoop) {
  resetAppState();
  struct Case {
    const char* name;
    modal::Action action;
    int result, saves, cancels;
  };
  const Case cases[] = {
      {"Save clicked", modal::press("Save"), 42, 1, 0},
      {"Enter in a field presses the default button", key(132, Qt::Key_Return), 42, 1, 0},
      {"Cancel clicked", modal::press("Cancel"), IDCANCEL, 0, 1},
      {"Escape runs no response", key(135, Qt::Key_Escape), IDCANCEL, 0, 0},
  };
  for (const Case& c : cases) {
    RespondingDialog dialog;
    modal::Answers answers({c.action});
    EXPECT_EQ(dialog.Execute(), c.result) << c.name;
    EXPECT_EQ(dialog.saves, c.saves) << c.name;
    EXPECT_EQ(dialog.cancels, c.cancels) << c.name;
    // Closing a dialog that no longer runs does nothing.
    dialog.CloseWindow(IDOK);
  }
}

TEST(DialogControls, LineEditTypingStopsAtItsLimitButLongerTextIsShownWhole) {
  resetAppState();
  struct Case {
    const char* name;
    std::string initial;
    std::vector<modal::Action> edits;
    std::string shown;
    std::string read;  // GetText with the field's own text length
  };
  // Builds an action that focuses field 131 and deletes n characters from the cursor backwards; n
  // is captured by value because the action runs later.
  auto backspaces = [](int n) {
    return modal::Action([n](QWidget* d) {
      QWidget* e = findLayoutControl(d, 131);
      e->setFocus();
      for (int i = 0; i < n; ++i) QTest::keyClick(e, Qt::Key_Backspace);
      return true;
    });
  };
  // In the shortening case, six backspaces turn "123456789" into "123"; of the typed "456" only
  // the 4 fits, which gives "1234".
  const Case cases[] = {
      {"a fifth character is refused", "", {typeInto(131, "12345")}, "1234", "1234"},
      {"set longer, shown whole, read cut", "123456789", {}, "123456789", "1234"},
      {"no typing past the limit into longer text", "123456789",
       {typeInto(131, "0", true)}, "123456789", "1234"},
      {"shortened text takes typing up to the limit", "123456789",
       {typeInto(131, "", true), backspaces(6), typeInto(131, "456", true)}, "1234", "1234"},
      // As an edit control with a text limit takes a paste: as much as fits.
      {"a paste-sized insert past the limit is cut to fit", "12",
       {typeInto(131, "3", true), [](QWidget* d) {
          qobject_cast<QLineEdit*>(findLayoutControl(d, 131))->insert(QStringLiteral("456"));
          return true;
        }},
       "1234", "1234"},
      {"letters beyond ASCII stop where their bytes fill the field", "",
       {typeInto(131, "\xc3\xa9\xc3\xa9\xc3\xa9")}, "\xc3\xa9\xc3\xa9", "\xc3\xa9\xc3\xa9"},
  };
  for (const Case& c : cases) {
    TDialog dialog(nullptr, "DIALOG_1");
    // The size of 5 leaves room for four bytes of text, so "12345" stops at "1234" and two letters
    // of two bytes fill the field.
    auto* port = dialog.makeChild<TLineEdit>(131, 5);
    std::string shown;
    std::string read;
    // The text is set as the first step of the run, so that the edits that follow work on it in
    // the live widget.
    std::vector<modal::Action> steps = {[&](QWidget*) {
      port->SetText(c.initial);
      return true;
    }};
    steps.insert(steps.end(), c.edits.begin(), c.edits.end());
    // Both views are taken after the edits and before the dialog closes: the widget's whole text,
    // and what GetText returns within a size of 5.
    steps.push_back([&](QWidget* d) {
      shown = qobject_cast<QLineEdit*>(findLayoutControl(d, 131))->text().toStdString();
      port->GetText(read, 5);
      return true;
    });
    steps.push_back(modal::press("Cancel"));
    steps.push_back(key(131, Qt::Key_Escape));
    modal::Answers answers({all(steps)});
    dialog.Execute();
    EXPECT_EQ(shown, c.shown) << c.name;
    EXPECT_EQ(read, c.read) << c.name;
  }
}

TEST(DialogControls, LineEditReadsBackBytesItWasGivenUnlessEdited) {
  resetAppState();
  TDialog dialog(nullptr, "DIALOG_1");
  auto* latin = dialog.makeChild<TLineEdit>(132, 255);
  auto* utf8 = dialog.makeChild<TLineEdit>(133, 5);
  auto* unbound = dialog.makeChild<TLineEdit>(999, 255);  // no such control in the layout
  std::string latinBack, utf8Back, unboundBack, latinEdited;
  modal::Answers answers({all({[&](QWidget*) {
                                 // The lone byte E9 is not valid UTF-8, so the field shows it as a
                                 // Latin-1 letter while the control keeps the original byte.
                                 latin->SetText("caf\xe9");  // Latin-1, not UTF-8
                                 utf8->SetText("\xc3\xa9\xc3\xa9\xc3\xa9");
                                 unbound->SetText("kept");
                                 latin->GetText(latinBack, 255);
                                 utf8->GetText(utf8Back, 5);  // 4 bytes: two whole letters
                                 // A size of 3 yields two bytes, "ke", from text the control holds
                                 // itself without any widget.
                                 unbound->GetText(unboundBack, 3);
                                 return true;
                               },
                               typeInto(132, "!", true),
                               [&](QWidget*) {
                                 // Appending one character changes more than the end of the text:
                                 // the single byte E9 now reads back as the two bytes C3 A9.
                                 latin->GetText(latinEdited, 255);
                                 return true;
                               },
                               key(132, Qt::Key_Escape)})});
  dialog.Execute();
  EXPECT_EQ(latinBack, "caf\xe9");
  EXPECT_EQ(utf8Back, "\xc3\xa9\xc3\xa9");
  EXPECT_EQ(unboundBack, "ke");
  EXPECT_EQ(latinEdited, "caf\xc3\xa9!");  // once edited, the field's text as UTF-8
}

TEST(DialogControls, CheckBoxShowsOnlyCheckedAsCheckedAndTogglesWhenClicked) {
  resetAppState();
  TDialog dialog(nullptr, "DIALOG_1");
  auto* box = dialog.makeChild<TCheckBox>(135);
  std::vector<int> states;
  // Each use appends the state at that moment, so the position in the list tells which step it
  // followed.
  auto note = [&](QWidget*) {
    states.push_back(box->GetCheck());
    return true;
  };
  modal::Answers answers({all({[&](QWidget*) {
                                 // 2 is not BF_CHECKED, so the box must read back as unchecked.
                                 box->SetCheck(2);
                                 return true;
                               },
                               note, toggle(135), note, toggle(135), note,
                               [&](QWidget*) {
                                 box->SetCheck(BF_CHECKED);
                                 return true;
                               },
                               note, key(135, Qt::Key_Escape)})});
  dialog.Execute();
  // The four entries follow SetCheck(2), the first toggle, the second toggle and
  // SetCheck(BF_CHECKED), in that order.
  EXPECT_EQ(states, (std::vector<int>{BF_UNCHECKED, BF_CHECKED, BF_UNCHECKED, BF_CHECKED}));
  // Made alone, without a dialog, the box keeps its state for when it is shown.
  TCheckBox alone(nullptr, 136);
  alone.SetCheck(BF_CHECKED);
  EXPECT_EQ(alone.GetCheck(), BF_CHECKED);
}

}  // namespace
