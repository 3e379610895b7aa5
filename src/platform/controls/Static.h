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
  // The text, cut to textLen - 1 characters when textLen is positive.
  std::string GetText() const;

 protected:
  QWidget* makeWidget(QWidget* parentWidget) override;

 private:
  void showOnScreen();

  std::string text_;
  int textLen_;
  std::chrono::steady_clock::time_point shownAt_{};
  std::unique_ptr<QTimer> heldBack_;  // runs while the screen lags behind text_
};
