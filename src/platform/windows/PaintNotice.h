#pragma once
// Telling when a window's contents have been painted.

#include <functional>

class QWidget;
class TWindowsObject;

// Runs `then` once, just after the window's contents next reach the screen (its next paint);
// never when the window goes first.
void afterNextPaint(TWindowsObject& window, std::function<void()> then);

// afterNextPaint for a widget of the platform layer, also one not yet attached to its object.
void afterNextPaint(QWidget* target, std::function<void()> then);
