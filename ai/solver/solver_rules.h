#pragma once

#include <bit>
#include <cstdint>

#include "ai/solver/solver_board.h"

// The rules by which the exact solver leaves moves out without changing any value. In the
// words of strings and coins: a quad is a coin, an undrawn line a string, a line on the edge
// a string to the ground; a quad open for capture (three sides drawn) is a coin c with one
// string s left. V(P) is the best net number of quads still to win for the side to move in P,
// and P − s is P after s is drawn. Positions whose coins and strings match one for one have the
// same V, whatever the shape of the lines on the board.
//
// Rule 1, a quiet move is worse than a capture. Let m be a move that completes no quad in P,
// nor in P − s (m ≠ s). Then m is worth at most V(P − s) − 1, two less than capturing c and
// moving on: after m the other side may capture c and is then in P − s − m, so V(P − m) ≥
// 1 + V(P − s − m), and m is a quiet move in P − s too, so V(P − s) ≥ −V(P − s − m).
//
// Rule 2, the safe capture. If s leads to the ground, to a quad with three sides (s takes
// both), or to a quad d with at most one side drawn, then V(P) = k + V(P − s), k the quads
// that s takes: by induction on the undrawn lines, each other move m is no better. A quiet m
// stays quiet in P − s (d keeps two strings) and falls under rule 1. A capture m ≠ s of other
// quads leaves c as it was unless m is a string of d and leaves d two: then m took a coin e
// that hung on d as c does, and P − m is P − s with e in the place of c, the same V.
//
// Rule 3, the end of a chain. If s leads to a quad d with two sides drawn, d's other string t
// is the one quiet move that rule 1 leaves: declining c and d, handing both over. When t leads
// on to a quad f with two sides drawn, and f's other string u leads to the ground or to a quad
// not open for capture, t is worse than capturing c as well: after t the other side may take f
// by u, and P − t − u is P − s − u with d, f in the place of c, d; u being quiet in P − s,
// t is worth at most V(P − s) − 1. So with three quads or more left in the chain only captures
// are tried; with two (all but two taken), or four of a loop, declining is tried too.
//
// Rule 4, the long chain. Where rule 3 leaves no quiet move for c (t worse than capturing, or t
// itself a capture of f), capturing c is as good as any move: by induction, quiet moves falling
// under rules 1 and 3. A capture m elsewhere leaves c, d and f as they were, and rule 4 holds
// after it, unless m leaves the quad g beyond u open for capture: then c and m's quad were the
// two ends of one chain, and P − m is P − s with the chain's ends exchanged. With t a capture
// of f, P − t is P − s with f, d in the place of d, c.
namespace lattix::solver_rules {

// The line that takes quad (open for capture) when rule 2 says that taking it is best, else −1.
inline std::int32_t safeCapture(const SolverPosition& position, std::int32_t quad) {
    const std::int32_t side = position.missingSide(quad);
    const std::int32_t across = position.sidesAcross(side, quad);
    return across != 2 ? side : -1; // −1 is the ground, 3 takes both, 0 or 1 leaves d free
}

// For a quad open for capture whose capture rule 2 does not settle: the quiet move that may
// be as good as every capture (t of rule 3), or −1 when every quiet move is worse.
inline std::int32_t declineMove(const SolverPosition& position, std::int32_t quad) {
    const SolverGeometry& geometry = position.geometry();
    const std::int32_t side = position.missingSide(quad);
    const std::int32_t next = geometry.across(side, quad); // d, with two sides drawn
    const std::uint64_t nextFree =
        geometry.quadLines[std::size_t(next)] & position.undrawn() & ~(std::uint64_t(1) << side);
    const std::int32_t decline = std::countr_zero(nextFree);   // t
    const std::int32_t after = geometry.across(decline, next); // f
    if (after == SolverGeometry::kGround)
        return decline;
    const std::int32_t afterSides = position.sides(after);
    if (afterSides == 3)
        return -1; // t takes f: a capture, tried with the captures
    if (afterSides < 2)
        return decline;
    const std::uint64_t afterFree = geometry.quadLines[std::size_t(after)] & position.undrawn() &
                                    ~(std::uint64_t(1) << decline);
    const std::int32_t beyond = std::countr_zero(afterFree); // u
    return position.sidesAcross(beyond, after) == 3 ? decline : -1;
}

} // namespace lattix::solver_rules
