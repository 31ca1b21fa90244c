#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "game/game.h"

// What the window's menu and its description for screen readers say of the game, in words.
// Free of Qt, so that it tests alone.
namespace lattix {

// The game as the window shows it.
struct ShownGame {
    std::int32_t size = 0; // dots on each side
    Standing standing;
    std::int32_t aiPlayer = -1; // the computer's player index, −1 while it plays no side
    bool thinking = false;
    std::string lastMove; // its text; empty before the first move
};

// The score and the side to move, or at the end the result with the numbers:
// "P1 3 · P2 1 — P2 to move (computer)", "P1 5 · P2 4 — P1 wins by 1 (you)".
std::string scoreLine(const ShownGame& game);
// The window's title: the program's name, the score and the side to move or the result:
// "Lattix AI — P1 3 : 2 P2 — P1 to move (you)", "Lattix AI — P1 5 : 4 P2 — P1 wins by 1 (you)".
std::string titleLine(const ShownGame& game);
// Who plays which side, and the colour of each: "You: P1, amber · Computer: P2, blue".
std::string sidesLine(std::int32_t aiPlayer);
// The board as a screen reader reads it: the size, the score, the side to move or the result,
// and the last move.
std::string boardDescription(const ShownGame& game);
// What the window shows of game now, on the window's thread.
ShownGame shownGame(const Game& game);

// The hint in words: the move for the side to move and how sure it is.
std::string hintLine(const Hint& hint, std::int32_t player);

} // namespace lattix
