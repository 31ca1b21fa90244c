#pragma once

#include <cstdint>

// What drawing a line does, told by the drawn sides of its two quads before it is drawn: a and
// b, an absent quad (a line on the edge of the board has one) counting none. The board keeps
// its counters by these rules as it plays, and the search works out a move's effect with them
// without making it; the search's own rules (ai/search/search_rules.h) build on them.
namespace lattix::rules {

// Drawing one more side of a quad with this many drawn gives it its fourth and wins it.
constexpr bool closes(std::int32_t sides) {
    return sides == 3;
}

// The quads that drawing the line wins. A line that wins one is a capture, and the same side
// moves again. Both spell closes() out: a call more in them changes how GCC inlines the
// search's hot functions.
constexpr std::int32_t quadsWon(std::int32_t a, std::int32_t b) {
    return (a == 3) + (b == 3);
}
constexpr bool isCapture(std::int32_t a, std::int32_t b) {
    return a == 3 || b == 3;
}

// How drawing the line changes the chains counter: the number of quads with exactly two sides
// drawn.
constexpr std::int32_t chainsChange(std::int32_t a, std::int32_t b) {
    return (a == 1) + (b == 1) - (a == 2) - (b == 2);
}

// How drawing the line changes the number of quads open for capture (three sides drawn).
constexpr std::int32_t openQuadsChange(std::int32_t a, std::int32_t b) {
    return (a == 2) + (b == 2) - (a == 3) - (b == 3);
}

} // namespace lattix::rules
