#pragma once

#include <cstdint>

#include "board/side_counts.h"

// The rules of the search that more than one of its steps applies, each written once, beside
// the game's rules of board/side_counts.h that they build on. a and b are the drawn sides of a
// line's two quads before the line is drawn (an absent quad has none).
namespace lattix::rules {

// Leaf values are split as lead + sign · chains: lead is the quad lead of the side to move in
// hundredths, sign is 1 when that side is the computer's and −1 otherwise (the chains counter
// counts for the computer's side). The value, for the side to move, of the leaf that drawing
// the line leads to, worked out without drawing it.
constexpr std::int32_t leafValue(std::int32_t lead, std::int32_t sign, std::int32_t chains,
                                 std::int32_t a, std::int32_t b) {
    return lead + sign * (chains + chainsChange(a, b)) + 100 * quadsWon(a, b);
}

// The most that a leaf after a line that closes nothing can be worth to the side to move: a
// line moves the chains counter by two at most. Once alpha is there, such leaves cannot raise
// it.
constexpr std::int32_t quietLeafBound(std::int32_t lead, std::int32_t sign, std::int32_t chains) {
    return lead + sign * chains + 2;
}

// The settled depth of a subtree: the remaining depth from which its result holds for every
// larger depth as well, because every leaf below it was the end of the game. kUnsettled when a
// leaf was cut short by the depth or the stop: the result then holds for its own depth only.
constexpr std::int32_t kUnsettled = 0x7FFFFFFF;

// A leaf is settled at once on the full board, never elsewhere.
constexpr std::int32_t leafSettledDepth(std::int32_t freeCount) {
    return freeCount == 0 ? 0 : kUnsettled;
}

// What the settled depth of a reply asks of the node above it: a capture keeps the depth, any
// other move uses up one ply.
constexpr std::int32_t settledAbove(std::int32_t replySettled, bool capture) {
    return replySettled == kUnsettled ? kUnsettled : replySettled + (capture ? 0 : 1);
}

} // namespace lattix::rules
