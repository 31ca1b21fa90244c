#pragma once

// A full picture of a board's position by value, to compare before and after an operation:
// for the board tests and the fuzz checks alike. Free of GoogleTest.

#include <cstdint>
#include <ostream>
#include <vector>

#include "board/board.h"

namespace lattix::test {

// Everything that play() and undo() change or that later moves depend on.
struct BoardState {
    std::int32_t size = 0;
    std::int32_t current = 0;
    std::int32_t chains = 0;
    std::int32_t openQuads = 0;
    std::vector<std::int32_t> scores;
    std::vector<std::int32_t> history;
    std::vector<std::int32_t> freeLines; // line indices, in free-set order
    std::vector<std::int32_t> lineOwners;
    std::vector<std::int32_t> lineFreeSlots;
    std::vector<std::int32_t> lineBases;
    std::vector<std::int32_t> quadOwners;

    bool operator==(const BoardState&) const = default;
};

inline BoardState stateOf(const Board& board) {
    BoardState state;
    state.size = board.size();
    state.current = board.current();
    state.chains = board.chainCount();
    state.openQuads = board.openQuads();
    for (std::int32_t p = 0; p < board.playerCount(); ++p)
        state.scores.push_back(board.score(p));
    state.history.assign(board.history().begin(), board.history().end());
    state.freeLines.assign(board.freeIndices().begin(), board.freeIndices().end());
    for (const Line& line : board.lines()) {
        state.lineOwners.push_back(line.owner);
        state.lineFreeSlots.push_back(line.freeSlot);
        state.lineBases.push_back(line.base);
    }
    for (const Quad& quad : board.quads())
        state.quadOwners.push_back(quad.owner);
    return state;
}

inline void printList(std::ostream& out, const char* name, const std::vector<std::int32_t>& list) {
    out << ' ' << name << '[';
    for (std::size_t k = 0; k < list.size(); ++k)
        out << (k ? "," : "") << list[k];
    out << ']';
}

// Lets a failed comparison show the two positions.
inline void PrintTo(const BoardState& state, std::ostream* out) {
    *out << "size " << state.size << " current " << state.current << " chains " << state.chains
         << " openQuads " << state.openQuads;
    printList(*out, "scores", state.scores);
    printList(*out, "history", state.history);
    printList(*out, "free", state.freeLines);
    printList(*out, "lineOwners", state.lineOwners);
    printList(*out, "freeSlots", state.lineFreeSlots);
    printList(*out, "quadOwners", state.quadOwners);
}

} // namespace lattix::test
