#pragma once

#include <cstdint>

#include "board/lines_and_quads.h"

namespace lattix {

// Where the board view puts things, in client pixels with y growing downwards. The grid's
// top-left dot is at (110, 50); a cell takes the client size less the margins for labels and
// controls, divided among the quads, so cells need not be square and may be empty or
// negative when the client area is too small.
struct BoardGeometry {
    std::int32_t quadsPerSide = 1; // one less than the dots per side
    std::int32_t cellWidth = 0;
    std::int32_t cellHeight = 0;
};

struct Point {
    std::int32_t x = 0;
    std::int32_t y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct TextBox {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    friend bool operator==(const TextBox&, const TextBox&) = default;
};

// A side of a quad: the line that a tap picks.
struct PickedSide {
    std::int32_t quad = 0;
    Quad::Side side = Quad::Top;
    friend bool operator==(const PickedSide&, const PickedSide&) = default;
};

constexpr std::int32_t kGridLeft = 110;
constexpr std::int32_t kGridTop = 50;

// size is the board's dots per side, at least 2.
BoardGeometry boardGeometry(std::int32_t size, std::int32_t clientWidth, std::int32_t clientHeight);

Point dotAt(const BoardGeometry& geometry, std::int32_t column, std::int32_t row);
Point columnLabelAt(const BoardGeometry& geometry, std::int32_t column);
Point rowLabelAt(const BoardGeometry& geometry, std::int32_t row);
Point statusAt(std::int32_t clientWidth, std::int32_t clientHeight);

// The box that a text of length 8-bit characters gets when drawn at (x, y): 10 pixels per
// character and 30 pixels high.
TextBox textBoxAt(std::int32_t x, std::int32_t y, std::int32_t length);

// A line of the board from its first dot (left or upper) to its second.
struct Segment {
    Point start;
    Point end;
    friend bool operator==(const Segment&, const Segment&) = default;
};
Segment lineSegment(const BoardGeometry& geometry, std::int32_t size, std::int32_t line);

// Whether the point is on the board: the grid and a quarter cell around it, where a tap picks
// the line nearest to it.
bool overBoard(const BoardGeometry& geometry, std::int32_t x, std::int32_t y);

// The side of a quad nearest to the point (x, y). Every point picks a side: points left of or
// above the grid count as in its first column or row, points right of or below it as a quarter
// cell inside its edge. A cell is read as 4 × 4 sub-squares of a quarter cell (cell div 4),
// the last ones taking the pixels left over: the left column gives the left side, then the
// bottom row the bottom side, then the right column the right side, and the rest the top side.
// So a point closer to a line than a quarter cell, in the middle two quarters of its length,
// picks that line. Cells narrower or lower than 4 pixels count as 4 sub-squares of at least
// 1 pixel, so tiny or empty client areas still pick a line near the point.
PickedSide pick(std::int32_t size, std::int32_t clientWidth, std::int32_t clientHeight,
                std::int32_t x, std::int32_t y);
// The index of the line that pick() gives.
std::int32_t pickLine(std::int32_t size, std::int32_t clientWidth, std::int32_t clientHeight,
                      std::int32_t x, std::int32_t y);

} // namespace lattix
