#include "ui/board_geometry.h"

#include <algorithm>

#include "board/geometry.h"

namespace lattix {

namespace {

constexpr std::int32_t kControlsWidth = 120;
constexpr std::int32_t kLabelsHeight = 100;
constexpr std::int32_t kCharacterWidth = 10;
constexpr std::int32_t kTextHeight = 30;

// The offset of a tap along one axis of the grid, clamped into the grid as the picking rules
// say; cell is at least 1.
std::int32_t clampIntoGrid(std::int32_t offset, std::int32_t cells, std::int32_t cell,
                           std::int32_t quarter) {
    if (offset < 0)
        offset = 0;
    if (offset >= cells * cell)
        offset = cells * cell - quarter;
    return offset;
}

} // namespace

BoardGeometry boardGeometry(std::int32_t size, std::int32_t clientWidth,
                            std::int32_t clientHeight) {
    BoardGeometry geometry;
    geometry.quadsPerSide = size - 1;
    geometry.cellWidth = (clientWidth - kControlsWidth) / geometry.quadsPerSide;
    geometry.cellHeight = (clientHeight - kLabelsHeight) / geometry.quadsPerSide;
    return geometry;
}

Point dotAt(const BoardGeometry& geometry, std::int32_t column, std::int32_t row) {
    return {kGridLeft + column * geometry.cellWidth, kGridTop + row * geometry.cellHeight};
}

Point columnLabelAt(const BoardGeometry& geometry, std::int32_t column) {
    return {105 + column * geometry.cellWidth, 25};
}

Point rowLabelAt(const BoardGeometry& geometry, std::int32_t row) {
    return {95, 44 + row * geometry.cellHeight};
}

Point statusAt(std::int32_t clientWidth, std::int32_t clientHeight) {
    return {clientWidth / 2, clientHeight / 2};
}

TextBox textBoxAt(std::int32_t x, std::int32_t y, std::int32_t length) {
    return {x, y, kCharacterWidth * length, kTextHeight};
}

Segment lineSegment(const BoardGeometry& geometry, std::int32_t size, std::int32_t line) {
    const lattix::geometry::LineEnds ends = lattix::geometry::lineEnds(size, line);
    return {dotAt(geometry, ends.first.column, ends.first.row),
            dotAt(geometry, ends.second.column, ends.second.row)};
}

bool overBoard(const BoardGeometry& geometry, std::int32_t x, std::int32_t y) {
    const std::int32_t quarterWidth = std::max(geometry.cellWidth / 4, 1);
    const std::int32_t quarterHeight = std::max(geometry.cellHeight / 4, 1);
    const Point last = dotAt(geometry, geometry.quadsPerSide, geometry.quadsPerSide);
    return x >= kGridLeft - quarterWidth && x <= last.x + quarterWidth &&
           y >= kGridTop - quarterHeight && y <= last.y + quarterHeight;
}

PickedSide pick(std::int32_t size, std::int32_t clientWidth, std::int32_t clientHeight,
                std::int32_t x, std::int32_t y) {
    const BoardGeometry geometry = boardGeometry(size, clientWidth, clientHeight);
    const std::int32_t m = geometry.quadsPerSide;
    const std::int32_t cw = std::max(geometry.cellWidth, 1);
    const std::int32_t ch = std::max(geometry.cellHeight, 1);
    const std::int32_t quarterWidth = std::max(cw / 4, 1);
    const std::int32_t quarterHeight = std::max(ch / 4, 1);

    const std::int32_t px = clampIntoGrid(x - kGridLeft, m, cw, quarterWidth);
    const std::int32_t py = clampIntoGrid(y - kGridTop, m, ch, quarterHeight);
    const std::int32_t column = px / cw;
    const std::int32_t row = py / ch;
    // The leftover pixels of a cell that is no multiple of 4 belong to its last quarter, next
    // to the right or the bottom line.
    const std::int32_t qx = std::min((px - column * cw) / quarterWidth, 3);
    const std::int32_t qy = std::min((py - row * ch) / quarterHeight, 3);

    Quad::Side side = Quad::Top;
    if (qx == 0)
        side = Quad::Left;
    else if (qy == 3)
        side = Quad::Bottom;
    else if (qx == 3)
        side = Quad::Right;
    return {lattix::geometry::quadAt(size, row, column), side};
}

std::int32_t pickLine(std::int32_t size, std::int32_t clientWidth, std::int32_t clientHeight,
                      std::int32_t x, std::int32_t y) {
    const PickedSide picked = pick(size, clientWidth, clientHeight, x, y);
    return lattix::geometry::quadSides(size, picked.quad)[std::size_t(picked.side)];
}

} // namespace lattix
