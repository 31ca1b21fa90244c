#pragma once

// Lines and quads built by hand, outside any board, so that a test can set any combination
// of drawn sides directly. For the board's records (Line, Quad) and for the reference
// engine's, which have the same fields and setSides().

#include <array>
#include <cstdint>

#include "board/lines_and_quads.h"

namespace lattix::test {

// Two quads side by side, sharing the line `shared`: it is the right side of `left` (its
// neighbour slot 0) and the left side of `right` (slot 1). Each quad has three more sides.
template <class LineType, class QuadType> struct BasicDomino {
    LineType shared;
    std::array<LineType, 3> leftOthers;  // top, left, bottom of `left`
    std::array<LineType, 3> rightOthers; // top, right, bottom of `right`
    QuadType left;
    QuadType right;

    BasicDomino() {
        left.setSides(leftOthers[0], leftOthers[1], shared, leftOthers[2]);
        right.setSides(rightOthers[0], shared, rightOthers[1], rightOthers[2]);
    }
    BasicDomino(const BasicDomino&) = delete;
    BasicDomino& operator=(const BasicDomino&) = delete;

    // Draws the first `leftDrawn` other sides of `left` and the first `rightDrawn` of `right`.
    void drawOthers(int leftDrawn, int rightDrawn, std::int8_t owner = 1) {
        for (int k = 0; k < leftDrawn; ++k)
            leftOthers[k].owner = owner;
        for (int k = 0; k < rightDrawn; ++k)
            rightOthers[k].owner = owner;
    }
};

// One quad alone: every side is a border line with a single neighbour.
template <class LineType, class QuadType> struct BasicLoneQuad {
    std::array<LineType, 4> sides; // top, left, right, bottom
    QuadType quad;

    BasicLoneQuad() { quad.setSides(sides[0], sides[1], sides[2], sides[3]); }
    BasicLoneQuad(const BasicLoneQuad&) = delete;
    BasicLoneQuad& operator=(const BasicLoneQuad&) = delete;

    // Draws sides 1.. (all but the top) up to `count` of them.
    void drawOthers(int count, std::int8_t owner = 1) {
        for (int k = 0; k < count; ++k)
            sides[k + 1].owner = owner;
    }
};

using Domino = BasicDomino<Line, Quad>;
using LoneQuad = BasicLoneQuad<Line, Quad>;

} // namespace lattix::test
