// The colours that the window paints, as the pixel tests read them back.
#pragma once

#include <QColor>

namespace lattix {

inline constexpr QRgb kWhite = qRgb(255, 255, 255);
inline constexpr QRgb kGrey = qRgb(180, 180, 180);        // free lines, won quads' outline
inline constexpr QRgb kAmber = qRgb(240, 200, 0);         // lines of player 1
inline constexpr QRgb kBlue = qRgb(95, 150, 220);         // lines of player 2
inline constexpr QRgb kYellowGreen = qRgb(200, 230, 30);  // the line played last
inline constexpr QRgb kYellowPattern = qRgb(255, 255, 0); // grid of player 1's quads
inline constexpr QRgb kBluePattern = qRgb(0, 0, 255);     // grid of player 2's quads
inline constexpr QRgb kMark = qRgb(255, 170, 200);        // the previewed line, the hint's line
inline constexpr QRgb kTextBackground = qRgb(240, 240, 240);
inline constexpr QRgb kTextColour = qRgb(0, 180, 0);
inline constexpr QRgb kMixed = qRgb(1, 2, 3); // a square of device pixels of several colours

} // namespace lattix
