// The game's state in words, as the menu's first lines and the board's description for screen
// readers say it.
#include <gtest/gtest.h>

#include <string>

#include "ui/state_text.h"

namespace lattix {
namespace {

struct StateCase {
    const char* name;
    ShownGame game;
    const char* scoreLine;
    const char* description;
    const char* title;
};

// On a board of 4 × 4 dots.
ShownGame shown(std::int32_t p1, std::int32_t p2, std::int32_t toMove, std::int32_t freeLines,
                std::int32_t aiPlayer, bool thinking, const char* lastMove) {
    return {4, Standing{{p1, p2}, toMove, freeLines}, aiPlayer, thinking, lastMove};
}

class StateText : public ::testing::TestWithParam<StateCase> {};

TEST_P(StateText, SaysTheScoreAndTheSideToMoveOrTheResult) {
    EXPECT_EQ(scoreLine(GetParam().game), GetParam().scoreLine);
    EXPECT_EQ(boardDescription(GetParam().game), GetParam().description);
    EXPECT_EQ(titleLine(GetParam().game), GetParam().title);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StateText,
    ::testing::Values(
        StateCase{"Opening", shown(0, 0, 0, 24, -1, false, ""), "P1 0 · P2 0 — P1 to move",
                  "Board of 4 by 4 dots. Score: P1 0, P2 0. P1 to move. No move yet.",
                  "Lattix AI — P1 0 : 0 P2 — P1 to move"},
        StateCase{"ComputerToMove", shown(3, 1, 1, 10, 1, false, "B1-C1"),
                  "P1 3 · P2 1 — P2 to move (computer)",
                  "Board of 4 by 4 dots. Score: P1 3, P2 1. P2 to move (computer). Last move "
                  "B1-C1.",
                  "Lattix AI — P1 3 : 1 P2 — P2 to move (computer)"},
        StateCase{"ComputerThinking", shown(3, 1, 0, 10, 0, true, "A1-A2"),
                  "P1 3 · P2 1 — P1 to move (computer, thinking)",
                  "Board of 4 by 4 dots. Score: P1 3, P2 1. P1 to move (computer, thinking). "
                  "Last move A1-A2.",
                  "Lattix AI — P1 3 : 1 P2 — P1 to move (computer, thinking)"},
        StateCase{"YouToMove", shown(2, 2, 0, 6, 1, false, "C3-C4"),
                  "P1 2 · P2 2 — P1 to move (you)",
                  "Board of 4 by 4 dots. Score: P1 2, P2 2. P1 to move (you). Last move C3-C4.",
                  "Lattix AI — P1 2 : 2 P2 — P1 to move (you)"},
        StateCase{"YouWon", shown(5, 4, 0, 0, 1, false, "D3-D4"),
                  "P1 5 · P2 4 — P1 wins by 1 (you)",
                  "Board of 4 by 4 dots. Score: P1 5, P2 4. Game over: P1 wins by 1 (you). Last "
                  "move D3-D4.",
                  "Lattix AI — P1 5 : 4 P2 — P1 wins by 1 (you)"},
        StateCase{"ComputerWon", shown(2, 7, 1, 0, 1, false, "A4-B4"),
                  "P1 2 · P2 7 — P2 wins by 5 (computer)",
                  "Board of 4 by 4 dots. Score: P1 2, P2 7. Game over: P2 wins by 5 (computer). "
                  "Last move A4-B4.",
                  "Lattix AI — P1 2 : 7 P2 — P2 wins by 5 (computer)"},
        StateCase{"TwoPlayersDraw", shown(2, 2, 1, 0, -1, false, "B2-C2"), "P1 2 · P2 2 — draw",
                  "Board of 4 by 4 dots. Score: P1 2, P2 2. Game over: draw. Last move B2-C2.",
                  "Lattix AI — P1 2 : 2 P2 — draw"}),
    [](const auto& info) { return std::string(info.param.name); });

struct SidesCase {
    std::int32_t aiPlayer;
    const char* line;
};

class SidesText : public ::testing::TestWithParam<SidesCase> {};

// The colours follow the player number, so the user's colour changes with the computer's side.
TEST_P(SidesText, NameEachSidesPlayerAndColour) {
    EXPECT_EQ(sidesLine(GetParam().aiPlayer), GetParam().line);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SidesText,
    ::testing::Values(SidesCase{-1, "P1 amber · P2 blue · the computer plays neither (Ai Do Move)"},
                      SidesCase{0, "You: P2, blue · Computer: P1, amber"},
                      SidesCase{1, "You: P1, amber · Computer: P2, blue"}));

struct HintCase {
    const char* name;
    Hint hint;
    std::int32_t player;
    const char* line;
};

class HintText : public ::testing::TestWithParam<HintCase> {};

TEST_P(HintText, SaysTheMoveAndHowSureItIs) {
    EXPECT_EQ(hintLine(GetParam().hint, GetParam().player), GetParam().line);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HintText,
    ::testing::Values(HintCase{"Wins", Hint{3, "B1-B2", true, 200, 12, {}}, 0,
                               "Hint for P1: B1-B2, wins by 2 with best play"},
                      HintCase{"Loses", Hint{0, "A1-B1", true, -300, 24, {}}, 1,
                               "Hint for P2: A1-B1, loses by 3 with best play"},
                      HintCase{"Draws", Hint{5, "A2-B2", true, 0, 8, {}}, 0,
                               "Hint for P1: A2-B2, draws with best play"},
                      HintCase{"Searched", Hint{7, "C1-C2", false, 3, 9, {}}, 0,
                               "Hint for P1: C1-C2 (the choice of a search of depth 9)"},
                      HintCase{"None", Hint{}, 0, "Hint: no move found in the time"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace lattix
