#pragma once
// The fixed-pitch font the frame makes every list box and text view from (the frame's own
// test pins each of its values).

#include "platform/system/Types.h"

inline LOGFONT listFont() {
  LOGFONT lf;
  lf.lfHeight = 18;
  lf.lfWidth = 9;
  lf.lfWeight = 400;
  lf.lfQuality = 2;
  lf.lfPitchAndFamily = 0x11;
  lf.lfFaceName = "Fixedsys";
  return lf;
}
