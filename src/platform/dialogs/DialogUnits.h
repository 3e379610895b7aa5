#pragma once
// Dialog units, the measure of dialog layouts: across, a quarter of the dialog font's average
// character width; down, an eighth of its height. Pure arithmetic, so a layout's pixel
// geometry can be checked from a table.

namespace dialogunits {

// Pixels of four horizontal and eight vertical dialog units.
struct BaseUnits {
  int x = 0;
  int y = 0;
};

struct PixelRect {
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;
};

// The letters whose average width gives the horizontal base unit.
inline constexpr const char* AverageWidthSample =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

// Base units from the pixel width of AverageWidthSample (52 letters) and the font's height;
// the average is rounded to the nearest pixel, and a degenerate font still gives 1.
inline BaseUnits baseUnitsFrom(int sampleWidth, int fontHeight) {
  const int average = (sampleWidth / 26 + 1) / 2;
  return BaseUnits{average > 0 ? average : 1, fontHeight > 0 ? fontHeight : 1};
}

// value * numerator / denominator, rounded to the nearest integer (halves away from zero).
inline int scaleRounded(int value, int numerator, int denominator) {
  const long long product = static_cast<long long>(value) * numerator;
  const long long half = denominator / 2;
  return static_cast<int>(product >= 0 ? (product + half) / denominator
                                       : -((-product + half) / denominator));
}

inline PixelRect toPixels(int x, int y, int w, int h, BaseUnits base) {
  return PixelRect{scaleRounded(x, base.x, 4), scaleRounded(y, base.y, 8),
                   scaleRounded(w, base.x, 4), scaleRounded(h, base.y, 8)};
}

}  // namespace dialogunits
