#pragma once

// Test helpers for boards: the picture of a position (tests/support/board_state.h), the board's
// consistency check as a GoogleTest assertion, positions played by text, at random or drawn.

#include <cstdint>
#include <initializer_list>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "board/board.h"
#include "tests/support/board_state.h"

namespace lattix::test {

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
