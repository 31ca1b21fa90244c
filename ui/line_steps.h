#pragma once

#include <cstdint>

namespace lattix {

enum class Step { Left, Right, Up, Down };

// The line next to line in the direction of an arrow key on a board of size × size dots. The
// lines lie in bands from top to bottom: a row of horizontal lines, the row of vertical lines
// below it, the next row of horizontal lines and so on. Left and right go along a band, up and
// down to the band above or below, to the line that starts nearest; at the board's edge the
// line stays.
std::int32_t stepLine(std::int32_t size, std::int32_t line, Step step);

} // namespace lattix
