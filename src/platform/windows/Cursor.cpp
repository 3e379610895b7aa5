// The wait cursor, on the application-wide override cursor so it shows over every window.
//
// It comes on screen only once a wait has lasted WaitCursorDelay. A shorter one (a menu from
// a near server, the home menu at start-up) is over before anyone could see the cursor
// change, and would only make it flicker; and the first wait cursor is dear to put on the
// screen: the toolkit reads the cursor theme and sends every frame of the animated cursor
// to the display, while the frame is being shown and the first menu fetched.

#include <QApplication>
#include <QCursor>
#include <QTimer>

#include "platform/windows/Cursor.h"
#include "platform/windows/PlatformState.h"

struct CursorToken {
  int which;
};

namespace {
// Fixed tokens: a cursor handle only has to be comparable and restorable.
CursorToken* tokenFor(int which) {
  static CursorToken arrow{IDC_ARROW};
  static CursorToken wait{IDC_WAIT};
  return which == IDC_WAIT ? &wait : &arrow;
}

bool isWait(HCURSOR c) { return c != nullptr && c->which == IDC_WAIT; }

// Puts the wait cursor on the screen if the wait that asked for it (turn) is still on.
void showWaitCursor(unsigned turn) {
  PlatformState& p = platformState();
  if (p.waitCursorTurn != turn) return;
  QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
  p.waitCursorShown = true;
}
}  // namespace

HCURSOR LoadCursor(int which) { return tokenFor(which); }

HCURSOR SetCursor(HCURSOR c) {
  PlatformState& p = platformState();
  HCURSOR previous = p.currentCursor;
  if (previous == nullptr) previous = tokenFor(IDC_ARROW);
  if (c == nullptr) c = tokenFor(IDC_ARROW);
  p.currentCursor = c;
  if (isWait(c) && !isWait(previous)) {
    const unsigned turn = ++p.waitCursorTurn;
    // Timers run in every loop of the toolkit: the blocking hook's, a dialog's, the main one.
    if (QCoreApplication::instance() != nullptr)
      QTimer::singleShot(WaitCursorDelay, QCoreApplication::instance(),
                         [turn] { showWaitCursor(turn); });
  } else if (!isWait(c) && isWait(previous)) {
    ++p.waitCursorTurn;  // a timer still to come finds the wait over
    if (p.waitCursorShown) QApplication::restoreOverrideCursor();
    p.waitCursorShown = false;
  }
  return previous;
}
