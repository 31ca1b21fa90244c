#pragma once

// Test helpers for boards: a full picture of a position to compare before and after an
// operation, the invariants that play() and undo() must keep, and random positions.

#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "board/board.h"

namespace lattix::test {

// Everything that play() and undo() change or that later moves depend on, by value.
struct BoardState {
    std::int32_t current = 0;
    std::int32_t chains = 0;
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
    state.current = board.current();
    state.chains = board.chains();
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
    *out << "current " << state.current << " chains " << state.chains;
    printList(*out, "scores", state.scores);
    printList(*out, "history", state.history);
    printList(*out, "free", state.freeLines);
    printList(*out, "lineOwners", state.lineOwners);
    printList(*out, "freeSlots", state.lineFreeSlots);
    printList(*out, "quadOwners", state.quadOwners);
}

// The board's own consistency check, with the moves that led to a failure in its message.
inline ::testing::AssertionResult holdsInvariants(const Board& board) {
    const char* fault = board.inconsistency();
    if (!fault)
        return ::testing::AssertionSuccess();
    ::testing::AssertionResult failure = ::testing::AssertionFailure();
    failure << fault << " after the lines";
    for (const std::int32_t line : board.history())
        failure << ' ' << line;
    return failure;
}

inline void playTexts(Board& board, std::initializer_list<std::string_view> texts) {
    for (std::string_view text : texts)
        board.play(board.lineFromText(text));
}

inline std::int32_t randomFreeLine(const Board& board, std::mt19937& rng) {
    const auto freeLines = board.freeIndices();
    return freeLines[std::uniform_int_distribution<std::size_t>(0, freeLines.size() - 1)(rng)];
}

// Plays up to count random moves, fewer when the board fills first.
inline void playRandomMoves(Board& board, std::int32_t count, std::mt19937& rng) {
    for (std::int32_t k = 0; k < count && board.freeCount() > 0; ++k)
        board.play(randomFreeLine(board, rng));
}

// A snake of 75 quads winding through the top three rows of 26 × 26 dots, every quad with two
// sides drawn, open for capture at its top-left end only: 103 lines. Taking the whole chain is
// a path of 75 captures, each node of it holding some 1,200 free lines on the move stack.
inline void drawSnake(Board& board) {
    const std::int32_t w = 2 * board.size() - 1;
    const auto horizontal = [&](std::int32_t r, std::int32_t c) { return r * w + c; };
    const auto vertical = [&](std::int32_t r, std::int32_t c) { return r * w + 25 + c; };
    std::vector<bool> open(std::size_t(board.lineCount()), false);
    for (std::int32_t r = 0; r < 3; ++r)
        for (std::int32_t c = 1; c < 25; ++c)
            open[std::size_t(vertical(r, c))] = true; // along a row
    open[std::size_t(horizontal(1, 24))] = true;      // down at the right end of row 0
    open[std::size_t(horizontal(2, 0))] = true;       // down at the left end of row 1
    open[std::size_t(vertical(2, 25))] = true;        // the closed end's last side
    for (std::int32_t r = 0; r <= 3; ++r)
        for (std::int32_t c = 0; c < 25; ++c)
            if (!open[std::size_t(horizontal(r, c))])
                board.play(horizontal(r, c));
    for (std::int32_t r = 0; r < 3; ++r)
        for (std::int32_t c = 0; c <= 25; ++c)
            if (!open[std::size_t(vertical(r, c))])
                board.play(vertical(r, c));
}

// Every board size the game offers.
inline std::vector<std::int32_t> allSizes() {
    std::vector<std::int32_t> sizes;
    for (std::int32_t n = 2; n <= 26; ++n)
        sizes.push_back(n);
    return sizes;
}

} // namespace lattix::test
