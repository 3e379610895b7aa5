// The wait cursor, on the application-wide override cursor so it shows over every window.

#include <QApplication>
#include <QCursor>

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
}  // namespace

HCURSOR LoadCursor(int which) { return tokenFor(which); }

HCURSOR SetCursor(HCURSOR c) {
  HCURSOR previous = platformState().currentCursor;
  if (previous == nullptr) previous = tokenFor(IDC_ARROW);
  if (c == nullptr) c = tokenFor(IDC_ARROW);
  if (isWait(c) && !isWait(previous)) {
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
  } else if (!isWait(c) && isWait(previous)) {
    QApplication::restoreOverrideCursor();
  }
  platformState().currentCursor = c;
  return previous;
}
