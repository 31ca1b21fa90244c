#pragma once

// Lines and quads built by hand, outside any board, so that a test can set any combination
// of drawn sides directly.

#include <array>

#include "board/lines_and_quads.h"

namespace lattix::test {

// Two quads side by side, sharing the line `shared`: it is the right side of `left` (its
// neighbour slot 0) and the left side of `right` (slot 1). Each quad has three more sides.
struct Domino {
    Line shared;
    std::array<Line, 3> leftOthers;  // top, left, bottom of `left`
    std::array<Line, 3> rightOthers; // top, right, bottom of `right`
    Quad left;
    Quad right;

    Domino() {
        left.setSides(leftOthers[0], leftOthers[1], shared, leftOthers[2]);
        right.setSides(rightOthers[0], shared, rightOthers[1], rightOthers[2]);
    }
    Domino(const Domino&) = delete;
    Domino& operator=(const Domino&) = delete;

    // Draws the first `leftDrawn` other sides of `left` and the first `rightDrawn` of `right`.
    void drawOthers(int leftDrawn, int rightDrawn, std::int8_t owner = 1) {
        for (int k = 0; k < leftDrawn; ++k)
            leftOthers[k].owner = owner;
        for (int k = 0; k < rightDrawn; ++k)
            rightOthers[k].owner = owner;
    }
};

// One quad alone: every side is a border line with a single neighbour.
struct LoneQuad {
    std::array<Line, 4> sides; // top, left, right, bottom
    Quad quad;

    LoneQuad() { quad.setSides(sides[0], sides[1], sides[2], sides[3]); }
    LoneQuad(const LoneQuad&) = delete;
    LoneQuad& operator=(const LoneQuad&) = delete;

    // Draws sides 1.. (all but the top) up to `count` of them.
    void drawOthers(int count, std::int8_t owner = 1) {
        for (int k = 0; k < count; ++k)
            sides[k + 1].owner = owner;
    }
};

} // namespace lattix::test
