#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "platform/windows/WindowsObject.h"

class QTimer;

// A static text: with WS_BORDER a bordered box, with SS_CENTER centred text.
class TStatic : public TWindowsObject {
 public:
  // How often at most ShowProgress redraws the text on the screen.
  static constexpr std::chrono::milliseconds ProgressRepaint{50};

  TStatic(TWindowsObject* parent, int id, const std::string& text, int x, int y, int w, int h,
          int textLen);
  ~TStatic() override;
  void SetText(const std::string& text);  // CR LF (or LF alone) shows as a line break
  // Like SetText for a text that changes many times a second (a progress spinner): GetText
  // has it at once, but the screen follows at most every ProgressRepaint, and a text held
  // back is shown when that time is up. A later SetText shows its text at once.
  void ShowProgress(const std::string& text);
  // Shows text at once and keeps it for `hold`: progress texts meanwhile wait, and the last
  // of them follows when the time is up. A later SetText ends the hold.
  void ShowNotice(const std::string& text, std::chrono::milliseconds hold);
  // The text, cut to textLen - 1 characters when textLen is positive.
  std::string GetText() const;

 protected:
  QWidget* makeWidget(QWidget* parentWidget) override;

 private:
  void showOnScreen();
  // Shows text_ (or the progress text that waited for a notice) once wait has passed.
  void showLater(std::chrono::steady_clock::duration wait);

  std::string text_;
  int textLen_;
  std::chrono::steady_clock::time_point shownAt_{};
  std::unique_ptr<QTimer> heldBack_;  // runs while the screen lags behind text_
  // While a notice holds the line: until when, and the progress text that waits for it.
  std::chrono::steady_clock::time_point noticeUntil_{};
  std::string afterNotice_;
};
