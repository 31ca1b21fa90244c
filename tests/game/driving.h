#pragma once

#include <chrono>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include <gmock/gmock.h>

#include "game/game.h"
#include "tests/game/fake_window.h"

namespace lattix::testing {

inline constexpr const char* kThinking = "   Ai thinking !!!!   ";

// Waits, polling, until the computer's turn has ended. False when it has not within bound.
bool waitUntilIdle(const Game& game, std::chrono::seconds bound = std::chrono::seconds(30));

// Waits until the first search of this game has armed its time limit, so that a stop now
// reaches that search instead of being overwritten when the search starts.
bool waitUntilSearching(const Game& game, std::chrono::seconds bound = std::chrono::seconds(30));

// Plays each text as a human move, letting any computer turn that a move starts end first.
// False when a turn did not end in time.
bool playMoves(Game& game, const std::vector<std::string>& texts);

// The move texts of the board's history, newest first: what the move list should show.
std::deque<std::string> historyTexts(const Board& board);

// The line of a move text on the board, checked to be one.
std::int32_t lineOf(const Board& board, std::string_view text);

// A call of service whose text and status match.
::testing::Matcher<const Call&> isCall(Service service, ::testing::Matcher<std::string> text,
                                       ::testing::Matcher<std::string> status);

} // namespace lattix::testing
