#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "board/board.h"
#include "game/game.h"

namespace lattix {

// The drawing primitives that painting the board needs. Each selects the pen or brush it uses,
// so none depends on what an earlier call left selected.
class BoardCanvas {
  public:
    // Pens: 0 free line, 1 player 1, 2 player 2, 3 the line played last.
    // Brushes: 0 player 1, 1 player 2.
    virtual void fillQuad(int brushIndex, std::int32_t x, std::int32_t y, std::int32_t width,
                          std::int32_t height) = 0;
    virtual void drawSegment(int penIndex, std::int32_t x1, std::int32_t y1, std::int32_t x2,
                             std::int32_t y2) = 0;
    virtual void drawText(std::string_view text, std::int32_t x, std::int32_t y) = 0;

  protected:
    ~BoardCanvas() = default;
};

// Paints the labels, the quads with their owners' patterns, every line once with its pen, the
// highlight of the last move, the debug labels and the status text.
//
// Quads are taken in index order, each filled before its sides are drawn; a quad draws its top
// and left sides, the last column also its right side and the last row its bottom side, so
// every line is drawn once and after the fills of both quads that it bounds.
void paint(const Display& display, bool debug, std::int32_t clientWidth, std::int32_t clientHeight,
           BoardCanvas& canvas);

// The move text of the view's line nearest to the point.
std::string pickMoveText(const Board& view, std::int32_t clientWidth, std::int32_t clientHeight,
                         std::int32_t x, std::int32_t y);

} // namespace lattix
