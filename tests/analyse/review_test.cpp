// lattix-analyse --review, run in the test's own process: each line against --solve of the
// position that its move was played from, the summaries against the lines, the JSON against
// the text, and what a review without the time to finish prints.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "analyse/cli.h"
#include "board/board.h"
#include "tests/analyse/in_process.h"
#include "tests/analyse/output_lines.h"
#include "tests/support/sanitized.h"

namespace lattix::analyse {
namespace {

using test::Outcome;
using test::runWith;

using test::linesOf;

struct RecordedGame {
    const char* name;
    std::int32_t size;
    std::vector<std::string> moves;
    friend void PrintTo(const RecordedGame& game, std::ostream* out) { *out << game.name; }
};

// The record of the game's first count moves.
std::string recordOf(const RecordedGame& game, std::size_t count) {
    std::string text = "size " + std::to_string(game.size) + "\n";
    for (std::size_t k = 0; k < count; ++k)
        text += game.moves[k] + "\n";
    return text;
}

// Games of the computer at depths 1 and 2, which give boxes away.
const RecordedGame kGames[] = {
    {"TwoByTwo", 2, {"A1-B1", "A1-A2", "B1-B2", "A2-B2"}},
    {"ThreeByThree",
     3,
     {"A1-B1", "A1-A2", "B3-C3", "C2-C3", "A2-A3", "A3-B3", "C1-C2", "B1-C1", "B2-B3", "B2-C2",
      "B1-B2", "A2-B2"}},
    {"FourByFour", 4, {"A1-B1", "C4-D4", "B4-C4", "C3-C4", "A1-A2", "A4-B4", "D2-D3", "B2-B3",
                       "A3-B3", "C2-C3", "D1-D2", "C1-C2", "B1-C1", "C3-D3", "D3-D4", "C1-D1",
                       "C2-D2", "B3-B4", "A3-A4", "B3-C3", "B2-C2", "B1-B2", "A2-B2", "A2-A3"}},
};

// A small table: the values are the same whatever its size, and it is backed at once.
const std::vector<std::string> kReview = {"--review", "--table-mib", "16", "--time",
                                          "600000",   "--game",      "-"};

// What --solve says of a position: the margin, the moves that keep it, and every move's value.
struct Solved {
    std::string margin;
    std::string keep;
    std::string output;

    int valueOf(const std::string& move) const {
        const std::regex line("move=" + move + R"( line=\d+ value=(-?\d+))");
        std::smatch match;
        return std::regex_search(output, match, line) ? std::stoi(match[1]) : 99999;
    }
};

Solved solve(const std::string& record) {
    const Outcome outcome = runWith({"--solve", "--table-mib", "16", "--game", "-"}, record);
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    std::smatch match;
    const std::regex first(R"(solve=[a-z0-9 ]+ margin=(-?\d+) keep=(\S*))");
    const std::string line = linesOf(outcome.out).at(0);
    EXPECT_TRUE(std::regex_match(line, match, first)) << line;
    return {match[1], match[2], outcome.out};
}

class ReviewOfAGame : public ::testing::TestWithParam<RecordedGame> {};

TEST_P(ReviewOfAGame, SaysOfEachMoveWhatTheSolveOfItsPositionSays) {
    const RecordedGame& game = GetParam();
    if (test::kSanitizedBuild && game.size > 3)
        GTEST_SKIP() << "the solves of a 4 x 4 game from its opening are the release build's";
    const Outcome review = runWith(kReview, recordOf(game, game.moves.size()));
    ASSERT_EQ(review.status, 0) << review.err;
    const std::vector<std::string> lines = linesOf(review.out);
    ASSERT_EQ(lines.size(), game.moves.size() + 2);

    Board board(game.size, 2);
    int errors[2] = {0, 0};
    int given[2] = {0, 0};
    int moves[2] = {0, 0};
    for (std::size_t k = 0; k < game.moves.size(); ++k) {
        const Solved solved = solve(recordOf(game, k));
        const int before = std::stoi(solved.margin);
        const int after = solved.valueOf(game.moves[k]) / 100;
        const int player = board.current() + 1;
        EXPECT_EQ(lines[k], "ply=" + std::to_string(k + 1) + " player=" + std::to_string(player) +
                                " move=" + game.moves[k] + " before=" + solved.margin + " after=" +
                                std::to_string(after) + " loss=" + std::to_string(before - after) +
                                " best=" + solved.keep + " exact");
        ++moves[player - 1];
        errors[player - 1] += before > after;
        given[player - 1] += before - after;
        board.play(board.lineFromText(game.moves[k]));
    }
    for (int p = 0; p < 2; ++p)
        EXPECT_EQ(lines[game.moves.size() + std::size_t(p)],
                  "summary player=" + std::to_string(p + 1) + " moves=" + std::to_string(moves[p]) +
                      " errors=" + std::to_string(errors[p]) +
                      " given=" + std::to_string(given[p]) + " estimated=0 unknown=0");
}

// Every field of a text line, in the JSON line of the same move.
std::string jsonOf(const std::string& textLine, std::int32_t depth) {
    static const std::regex review(
        R"(ply=(\d+) player=(\d) move=(\S+) before=(\S+) after=(\S+) loss=(\S+) best=(\S*) exact)");
    static const std::regex summary(
        R"(summary player=(\d) moves=(\d+) errors=(\d+) given=(\S+) estimated=(\d+) unknown=(\d+))");
    std::smatch m;
    if (std::regex_match(textLine, m, summary))
        return R"({"type":"summary","player":)" + m.str(1) + R"(,"moves":)" + m.str(2) +
               R"(,"errors":)" + m.str(3) + R"(,"given":)" + m.str(4) + R"(,"estimated":)" +
               m.str(5) + R"(,"unknown":)" + m.str(6) + "}";
    if (!std::regex_match(textLine, m, review))
        return "not a line of the review: " + textLine;
    std::string best = std::regex_replace(m.str(7), std::regex("([^,]+)"), "\"$1\"");
    return R"({"type":"review","ply":)" + m.str(1) + R"(,"player":)" + m.str(2) + R"(,"move":")" +
           m.str(3) + R"(","before":)" + m.str(4) + R"(,"after":)" + m.str(5) + R"(,"loss":)" +
           m.str(6) + R"(,"best":[)" + best + R"(],"exact":true,"depth":)" + std::to_string(depth) +
           "}";
}

TEST_P(ReviewOfAGame, AsJsonHoldsTheFieldsOfTheText) {
    const RecordedGame& game = GetParam();
    if (test::kSanitizedBuild && game.size > 3)
        GTEST_SKIP() << "the solves of a 4 x 4 game from its opening are the release build's";
    const std::string record = recordOf(game, game.moves.size());
    const Outcome text = runWith(kReview, record);
    std::vector<std::string> args = kReview;
    args.push_back("--json");
    const Outcome json = runWith(args, record);
    ASSERT_EQ(text.status, 0) << text.err;
    ASSERT_EQ(json.status, 0) << json.err;
    const std::vector<std::string> textLines = linesOf(text.out);
    const std::vector<std::string> jsonLines = linesOf(json.out);
    ASSERT_EQ(jsonLines.size(), textLines.size());
    const std::int32_t lineCount = 2 * game.size * (game.size - 1);
    for (std::size_t k = 0; k < textLines.size(); ++k)
        EXPECT_EQ(jsonLines[k], jsonOf(textLines[k], lineCount - std::int32_t(k)));
}

INSTANTIATE_TEST_SUITE_P(Games, ReviewOfAGame, ::testing::ValuesIn(kGames),
                         [](const ::testing::TestParamInfo<RecordedGame>& info) {
                             return std::string(info.param.name);
                         });

struct ShortReview {
    const char* name;
    std::vector<std::string> args;
    const char* record;
    std::vector<const char*> lines; // regular expressions, one a line
};

class ReviewWithoutTheTime : public ::testing::TestWithParam<ShortReview> {};

TEST_P(ReviewWithoutTheTime, MarksWhatItEstimatedOrCouldNotKnow) {
    const Outcome outcome = runWith(GetParam().args, GetParam().record);
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    const std::vector<std::string> lines = linesOf(outcome.out);
    ASSERT_EQ(lines.size(), GetParam().lines.size()) << outcome.out;
    for (std::size_t k = 0; k < lines.size(); ++k)
        EXPECT_TRUE(std::regex_match(lines[k], std::regex(GetParam().lines[k]))) << lines[k];
}

// The 6 × 6 opening cannot be solved in 1.5 s, while its first depths take a moment even in a
// sanitizer's build; no search at all finishes in no time.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReviewWithoutTheTime,
    ::testing::Values(
        ShortReview{"Estimate",
                    {"--review", "--time", "2000", "--game", "-"},
                    "size 6\nB2-C2\n",
                    {R"(ply=1 player=1 move=B2-C2 before=-?\d+ after=-?\d+ )"
                     R"(loss=\d+ best=[A-F1-6,-]+ estimate depth=\d+)",
                     R"(summary player=1 moves=1 errors=[01] given=\d+ estimated=1 unknown=0)",
                     "summary player=2 moves=0 errors=0 given=0 estimated=0 unknown=0"}},
        ShortReview{"EstimateAsJson",
                    {"--review", "--json", "--time", "2000", "--game", "-"},
                    "size 6\nB2-C2\n",
                    {R"(\{"type":"review","ply":1,"player":1,"move":"B2-C2","before":-?\d+,)"
                     R"("after":-?\d+,"loss":\d+,"best":\["[A-F1-6",-]+\],)"
                     R"("exact":false,"depth":\d+\})",
                     R"(\{"type":"summary","player":1,"moves":1,"errors":[01],"given":\d+,)"
                     R"("estimated":1,"unknown":0\})",
                     R"(\{"type":"summary","player":2,"moves":0,"errors":0,"given":0,)"
                     R"("estimated":0,"unknown":0\})"}},
        ShortReview{"Unknown",
                    {"--review", "--time", "-1", "--game", "-"},
                    "size 3\nA1-B1\n",
                    {R"(ply=1 player=1 move=A1-B1 before=\? after=\? loss=\? best=\? unknown)",
                     "summary player=1 moves=1 errors=0 given=0 estimated=0 unknown=1",
                     "summary player=2 moves=0 errors=0 given=0 estimated=0 unknown=0"}},
        ShortReview{"UnknownAsJson",
                    {"--review", "--json", "--time", "-1", "--game", "-"},
                    "size 3\nA1-B1\n",
                    {R"(\{"type":"review","ply":1,"player":1,"move":"A1-B1","before":null,)"
                     R"("after":null,"loss":null,"best":\[\],"exact":false,"depth":null\})",
                     R"(\{"type":"summary","player":1,"moves":1,"errors":0,"given":0,)"
                     R"("estimated":0,"unknown":1\})",
                     R"(\{"type":"summary","player":2,"moves":0,"errors":0,"given":0,)"
                     R"("estimated":0,"unknown":0\})"}},
        ShortReview{"NoMove",
                    {"--review", "--game", "-"},
                    "size 4\n",
                    {"summary player=1 moves=0 errors=0 given=0 estimated=0 unknown=0",
                     "summary player=2 moves=0 errors=0 given=0 estimated=0 unknown=0"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReviewOfABadRecord, NamesTheLineWithStatusTwoAndPrintsNothing) {
    const Outcome outcome = runWith({"--review", "--game", "-"}, "size 3\nA1-B1\nA1-B1\n");
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err,
              "lattix-analyse: line 3: move 'A1-B1' is a line already drawn — standard input\n");
}

} // namespace
} // namespace lattix::analyse
