#pragma once

#include <array>
#include <cstdint>

// The numbering of a grid of size × size dots, and the sizes the game plays on: the one place
// that knows it.
//
// A dot is (row, column), row 0 at the top, column 0 at the left. Lines are numbered dot row by
// dot row: each row's size − 1 horizontal lines from left to right, then the size vertical
// lines that go down from it. With w = 2·size − 1,
//   horizontal line (row r, column c) has index r·w + c,
//   vertical line (row r, column c) has index r·w + (size − 1) + c.
// Quad (r, c), whose top-left dot is (r, c), has index r·(size − 1) + c; with f = r·w + c its
// sides are lines f (top), f + size − 1 (left), f + size (right) and f + 2·size − 1 (bottom).
namespace lattix::geometry {

// Dots on each side of the boards that the game, its records and the tools accept.
constexpr std::int32_t kMinSize = 2;
constexpr std::int32_t kMaxSize = 26;

constexpr std::int32_t lineCount(std::int32_t size) {
    return 2 * size * size - 2 * size;
}
constexpr std::int32_t quadCount(std::int32_t size) {
    return (size - 1) * (size - 1);
}

struct Dot {
    std::int32_t row;
    std::int32_t column;
};

// The two dots a line joins: the left end first for a horizontal line, the upper end for a
// vertical one.
struct LineEnds {
    Dot first;
    Dot second;
    bool horizontal() const { return first.row == second.row; }
};

constexpr LineEnds lineEnds(std::int32_t size, std::int32_t line) {
    const std::int32_t w = 2 * size - 1;
    const std::int32_t row = line / w;
    const std::int32_t k = line % w;
    if (k < size - 1)
        return {{row, k}, {row, k + 1}};
    return {{row, k - (size - 1)}, {row + 1, k - (size - 1)}};
}

// The line that leaves dot (row, column) to the right, or downwards when vertical. In 64 bits,
// so that rows and columns from outside the board give an index outside it instead of an
// overflow.
constexpr std::int64_t lineAt(std::int64_t size, std::int64_t row, std::int64_t column,
                              bool vertical) {
    return row * (2 * size - 1) + (vertical ? size - 1 : 0) + column;
}

// The quad whose top-left dot is (row, column).
constexpr std::int32_t quadAt(std::int32_t size, std::int32_t row, std::int32_t column) {
    return row * (size - 1) + column;
}

// A quad's sides in the order top, left, right, bottom.
constexpr std::array<std::int32_t, 4> quadSides(std::int32_t size, std::int32_t quad) {
    const std::int32_t f = quad + size * (quad / (size - 1));
    return {f, f + size - 1, f + size, f + 2 * size - 1};
}

} // namespace lattix::geometry
