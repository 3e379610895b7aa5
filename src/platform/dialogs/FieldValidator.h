#pragma once
// The one rule for what a one-line input field may hold, shared by every field of every
// dialog:
// - never a line end: the text becomes one request line or one line of the settings file,
//   and a line end inside it would start a second one. A pasted text is cut at its first
//   line end;
// - where the text becomes search words, no TAB either: a TAB would open a new field of
//   the request. It becomes a blank;
// - no more bytes than the text is kept or sent with, counted in UTF-8, the form the field
//   is read back in, and counted for the characters the field holds: a mark shown for a
//   hidden character counts as that character. What the field shows when the user
//   confirms is what the program gets.
//
// Only the platform's dialogs and fields use it.

#include <QString>
#include <QValidator>
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/dialogs/Dialog.h"

class QLineEdit;

class FieldValidator : public QValidator {
  Q_OBJECT

 public:
  // Installs itself on edit.
  FieldValidator(std::size_t byteLimit, FieldTabs tabs, QLineEdit* edit);

  State validate(QString& input, int& pos) const override;

  std::size_t byteLimit() const { return limit_; }

  // Shows text the program gives (bytes as stored: UTF-8 where valid, else Latin-1), its
  // control and direction characters as their marks. With
  // fit, the text is first made to fit the field (line ends and refused TABs as blanks, cut
  // on a character boundary); without, it is shown whole, however long, and the user may
  // still shorten it.
  void show(std::string_view bytes, bool fit);

  // The field's text as bytes: the program's own bytes while the user left the shown text
  // alone (a Latin-1 value then stays Latin-1), else the edited text in UTF-8, the shown
  // text's marks that the user left given back as the characters they stand for.
  std::string bytes() const;

 private:
  // The characters the field holds while it shows text: the shown text's marks that the user
  // left are the characters they stand for. One character for each of text's.
  QString held(const QString& text) const;


  QLineEdit* edit_;
  std::size_t limit_;
  FieldTabs tabs_;
  QString before_;       // the text before the edit under validation
  bool programmatic_ = false;
  std::string shownBytes_;
  QString held_;   // the characters of shownBytes_
  QString shown_;  // held_ as shown, with marks
};

// The field's validator, or null for a field without one.
FieldValidator* fieldValidator(const QLineEdit* edit);

// The bytes to show for a proposal so that it fits a field of byteLimit bytes: line ends
// (and, with FieldTabs::AsBlanks, TABs) become blanks, and the text is cut on a character
// boundary. A text that is not UTF-8 (shown as Latin-1) is cut so that its UTF-8 form fits
// too, since an edit turns it into UTF-8.
std::string fitToField(std::string_view bytes, std::size_t byteLimit, FieldTabs tabs);
