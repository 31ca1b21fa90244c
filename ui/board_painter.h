#pragma once

#include <QBrush>
#include <QPen>

#include <array>

#include "ui/board_view.h"

class QPainter;

namespace lattix {

// The mark's colour: light rose, unlike every colour of the board.
inline constexpr QRgb kMarkColour = qRgb(255, 170, 200);

// Pens: 0 free line and quad outline, 1 player 1, 2 player 2, 3 the line played last.
std::array<QPen, 4> makePens();
// Brushes: 0 player 1, 1 player 2, tiled from the painter's origin.
std::array<QBrush, 2> makePatternBrushes();

// Draws the board's primitives with a painter, without antialiasing, so that at scale 1 every
// pixel is where the drawing rules put it.
class BoardPainter final : public BoardCanvas {
  public:
    BoardPainter(QPainter& painter, const std::array<QPen, 4>& pens,
                 const std::array<QBrush, 2>& brushes);

    void fillQuad(int brushIndex, std::int32_t x, std::int32_t y, std::int32_t width,
                  std::int32_t height) override;
    void drawSegment(int penIndex, std::int32_t x1, std::int32_t y1, std::int32_t x2,
                     std::int32_t y2) override;
    // Green on light grey, left-aligned in its box and clipped to it; line breaks start new
    // lines and nothing wraps.
    void drawText(std::string_view text, std::int32_t x, std::int32_t y) override;
    // The light mark of a line that a tap would pick or the hint advises, drawn over the line
    // and short of its dots, so that the lines that meet there still show.
    void drawMark(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);

  private:
    QPainter& painter_;
    const std::array<QPen, 4>& pens_;
    const std::array<QBrush, 2>& brushes_;
};

} // namespace lattix
