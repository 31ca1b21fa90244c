/*
 * Checks an analysis command line from its argument text to its printed output, inside the test
 * process and with string streams in place of the console. Arguments pass through parseArguments,
 * which yields either a request or a one-line error; the request is then turned into search
 * settings, and move texts are read against a board. The run() tests go the whole way and compare
 * printed lines once the elapsed time has been cut off. Tests build the boards, engines and
 * streams they need themselves, so none relies on another having run before it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "ai/search/searcher.h"
#include "analyse/cli.h"
#include "analyse/report.h"
#include "tests/analyse/output_lines.h"

namespace lattix::analyse {
namespace {

// Taking a vector by value lets a test write its arguments as a braced list. The views point into
// string literals, so they stay valid for as long as a test may look at them.
Parsed parse(std::vector<std::string_view> args) {
    return parseArguments(args);
}

// One refused command line. The name becomes the suffix of the generated test, so it must be
// unique within the suite and hold only letters, digits and underscores.
struct BadArguments {
    const char* name;
    std::vector<std::string_view> args;
    const char* named; // the part of the error that names the bad argument
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// BadArguments. Without it a failing case would be shown as a dump of the struct's bytes.
void PrintTo(const BadArguments& call, std::ostream* os) {
    *os << call.name;
}

class ParseBadArguments : public testing::TestWithParam<BadArguments> {};

TEST_P(ParseBadArguments, GiveOneLineNamingTheArgument) {
    const Parsed parsed = parse(GetParam().args);
    EXPECT_FALSE(parsed.request);
    // The quotes are part of the searched text where a value is at fault: for SizeOne the error
    // must hold '1' between quotes, so a stray digit elsewhere does not satisfy it. A missing
    // argument is named by its option or by its placeholder, SIZE or DEPTH.
    EXPECT_NE(parsed.error.find(GetParam().named), std::string::npos) << parsed.error;
    EXPECT_EQ(parsed.error.find('\n'), std::string::npos);
}

// The numeric cases sit just outside the ranges: sizes 1 and 27 around 2 to 26, thread counts 0
// and 1025, table sizes 0 and 65537. Which argument counts as surplus depends on the mode. With
// --game the size is not an argument, so in "--game a 3 A1-B1" the 3 is the depth and the move is
// refused; with --solve as well there is no depth either, so the first number is already too many.
// Of several surplus arguments the first is named, as '3' in the last case.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseBadArguments,
    testing::Values(
        BadArguments{"SizeOne", {"1", "3"}, "'1'"},
        BadArguments{"SizeTwentySeven", {"27", "3"}, "'27'"},
        BadArguments{"SizeNotANumber", {"four", "3"}, "'four'"},
        BadArguments{"SizeWithTrailingText", {"4x", "3"}, "'4x'"},
        BadArguments{"DepthNotANumber", {"4", "deep"}, "'deep'"},
        BadArguments{"DepthTooLarge", {"4", "99999999999"}, "'99999999999'"},
        BadArguments{"TimeNotANumber", {"--time", "soon", "4", "3"}, "'soon'"},
        BadArguments{"TimeMissing", {"4", "3", "--time"}, "--time"},
        BadArguments{"UnknownOption", {"--fast", "4", "3"}, "'--fast'"},
        BadArguments{"ThreadsZero", {"--threads", "0", "4", "3"}, "'0'"},
        BadArguments{"ThreadsTooMany", {"--threads", "1025", "4", "3"}, "'1025'"},
        BadArguments{"ThreadsNotANumber", {"--threads", "all", "4", "3"}, "'all'"},
        BadArguments{"ThreadsMissing", {"4", "3", "--threads"}, "--threads"},
        BadArguments{"TableZero", {"--table-mib", "0", "4", "3"}, "'0'"},
        BadArguments{"TableTooLarge", {"--table-mib", "65537", "4", "3"}, "'65537'"},
        BadArguments{"TableMissing", {"4", "3", "--table-mib"}, "--table-mib"},
        BadArguments{"DepthMissing", {"4"}, "DEPTH"}, BadArguments{"Nothing", {}, "SIZE"},
        BadArguments{"MovesDepthZero", {"--moves", "4", "0"}, "'0'"},
        BadArguments{"MovesDepthNegative", {"--moves", "4", "-3"}, "'-3'"},
        BadArguments{"MovesWithoutDepth", {"--moves", "4"}, "DEPTH"},
        BadArguments{"MovesAndSolve", {"--moves", "--solve", "4", "3"}, "--solve"},
        BadArguments{"SolveWithoutSize", {"--solve"}, "SIZE"},
        BadArguments{"SolveSizeTooLarge", {"--solve", "27"}, "'27'"},
        BadArguments{"GameWithoutFile", {"3", "--game"}, "--game"},
        BadArguments{"GameTwice", {"--game", "a", "--game", "b", "3"}, "'b'"},
        BadArguments{"GameWithoutDepth", {"--game", "a"}, "DEPTH"},
        BadArguments{"GameAndAMove", {"--game", "a", "3", "A1-B1"}, "'A1-B1'"},
        BadArguments{"SolveGameAndAMove", {"--solve", "--game", "-", "0"}, "'0'"},
        BadArguments{"BenchWithMoves", {"--bench", "--moves"}, "--moves"},
        BadArguments{"BenchWithSolve", {"--solve", "--bench"}, "--solve"},
        BadArguments{"BenchWithJson", {"--bench", "--json"}, "--json"},
        BadArguments{"BenchWithGame", {"--bench", "--game", "a"}, "--game"},
        BadArguments{"BenchWithReview", {"--bench", "--review"}, "--review"},
        BadArguments{"ReviewWithoutGame", {"--review", "3"}, "--game"},
        BadArguments{"ReviewAndSolve", {"--review", "--solve", "--game", "a"}, "--solve"},
        BadArguments{"ReviewAndMoves", {"--moves", "--review", "--game", "a", "3"}, "--moves"},
        BadArguments{"ReviewGameAndADepth", {"--review", "--game", "a", "3"}, "'3'"},
        BadArguments{"PositionsWithoutFile", {"--solve", "--positions"}, "--positions"},
        BadArguments{"PositionsWithThePlainSearch", {"--positions", "a"}, "--solve or --moves"},
        BadArguments{"PositionsWithReview", {"--review", "--positions", "a"}, "--solve or --moves"},
        BadArguments{"PositionsWithBench", {"--bench", "--positions", "a"}, "--solve or --moves"},
        BadArguments{"PositionsAndGame", {"--solve", "--positions", "a", "--game", "b"}, "--game"},
        BadArguments{"PositionsAndASize", {"--solve", "--positions", "a", "3"}, "'3'"},
        BadArguments{"PositionsMovesAndADepth", {"--moves", "--positions", "-", "3", "2"}, "'3'"}),
    [](const auto& info) { return std::string(info.param.name); });

// A valid command line and the limit in milliseconds that must come out of it, whether given or by
// default.
struct TimeCase {
    const char* name;
    std::vector<std::string_view> args;
    std::int32_t timeMs;
};

class ParseTime : public testing::TestWithParam<TimeCase> {};

// --time bounds a whole search, but each position of a review.
TEST_P(ParseTime, DefaultsToAnHourForASearchAndTwoSecondsForEachPositionOfAReview) {
    const Parsed parsed = parse(GetParam().args);
    // ASSERT rather than EXPECT, because the next line dereferences the request, which is empty
    // when parsing failed.
    ASSERT_TRUE(parsed.request) << parsed.error;
    EXPECT_EQ(parsed.request->timeMs, GetParam().timeMs);
}

// An hour is 60 * 60 * 1000 = 3'600'000 ms. In ReviewTimeGiven the option precedes --review, so
// the review's default must not overwrite the 300 already read. In the last case a given 0 must
// stay 0 and not be taken for a limit left out.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseTime,
    testing::Values(TimeCase{"Search", {"4", "3"}, 3'600'000},
                    TimeCase{"Solve", {"--solve", "--game", "a"}, 3'600'000},
                    TimeCase{"Review", {"--review", "--game", "a"}, 2000},
                    TimeCase{"ReviewTimeGiven", {"--time", "300", "--review", "--game", "a"}, 300},
                    TimeCase{
                        "ReviewTimeGivenAfter", {"--review", "--game", "a", "--time", "0"}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ParseArguments, ReadsSizeDepthTimeAndMovesInOrder) {
    const Parsed parsed = parse({"--time", "250", "5", "-2", "A1-B1", "7"});
    ASSERT_TRUE(parsed.request) << parsed.error;
    EXPECT_EQ(parsed.request->size, 5);
    // A negative number in the depth's place is read as a value, not as an unknown option. The
    // plain search accepts it, while --moves refuses any depth below 1.
    EXPECT_EQ(parsed.request->depth, -2);
    EXPECT_EQ(parsed.request->timeMs, 250);
    // Moves stay as texts at this stage, even the plain index "7": whether one is a free line can
    // only be told with a board at hand.
    EXPECT_EQ(parsed.request->moves, (std::vector<std::string>{"A1-B1", "7"}));
}

TEST(ParseArguments, ThreadsAndTableSizeDefaultToTheMachineAndTheMeasuredSize) {
    const Parsed defaults = parse({"4", "3"});
    ASSERT_TRUE(defaults.request);
    EXPECT_EQ(searchSettings(*defaults.request).threads, hardwareThreads());
    EXPECT_EQ(searchSettings(*defaults.request).tableMebibytes, kTableForBoard)
        << "sized for each board by the rule";
    const Parsed given = parse({"--threads", "3", "--table-mib", "64", "4", "3"});
    ASSERT_TRUE(given.request) << given.error;
    EXPECT_EQ(searchSettings(*given.request).threads, 3);
    const Parsed many = parse({"--threads", "1024", "4", "3"});
    ASSERT_TRUE(many.request) << many.error;
    // With 8 hardware threads the 1024 asked for become min(1024, 16) = 16; from 512 hardware
    // threads on, the full 1024 are granted.
    EXPECT_EQ(searchSettings(*many.request).threads, std::min(1024, 2 * hardwareThreads()))
        << "at most two for each hardware thread";
    EXPECT_EQ(searchSettings(*given.request).tableMebibytes, 64);
    EXPECT_EQ(searchSettings(*given.request).tableBacking, Backing::AtOnce)
        << "the timed search must not spend its time on the table's pages";
    // --no-table wins over a size given beside it, so the 64 has no effect.
    const Parsed none = parse({"--no-table", "--table-mib", "64", "4", "3"});
    ASSERT_TRUE(none.request) << none.error;
    EXPECT_EQ(searchSettings(*none.request).tableMebibytes, kNoTable) << "no table at all";
}

// One board: the search's table sized for it and taken at once, the solver's a size of its own
// unless one is given, and the search's at its least when the solver answers alone.
TEST(BoardSettings, SizeTheSolversTableForSolvesAndTheSearchsForTheBoard) {
    // The expected sizes are in mebibytes. The flag says whether the solver answers alone and is
    // handed to boardSettings separately, so it has to agree with the presence of --solve in the
    // arguments.
    struct Case {
        std::vector<std::string_view> args;
        bool solves;
        std::int32_t table;
        std::int32_t solverTable;
    };
    for (const Case& c : {
             Case{{"--threads", "4", "--solve", "5"}, true, 1, kTableByNeed},
             Case{{"--threads", "2", "--solve", "5"}, true, 1, kTableByNeed},
             Case{{"--threads", "4", "5", "9"}, false, 64, kTableByNeed},
             Case{{"--threads", "4", "--table-mib", "32", "--solve", "5"}, true, 1, 32},
             // Shared by the search and the solver: the solver's is the search's, or with the
             // exact endgame its half.
             Case{{"--threads", "4", "--table-mib", "32", "5", "9"}, false, 32, 32},
         }) {
        const Parsed parsed = parse(c.args);
        ASSERT_TRUE(parsed.request) << parsed.error;
        // The board size is passed by hand here and to memoryPlan, so every case must name a board
        // of size 5. A case for another size would need a field of its own.
        const SearchSettings settings = boardSettings(*parsed.request, 5, c.solves);
        const MemoryPlan plan = memoryPlan(settings, 5);
        EXPECT_EQ(plan.searchMebibytes, c.table) << c.args[1] << " " << c.args[2];
        EXPECT_EQ(plan.solverMebibytes, c.solverTable) << c.args[1] << " " << c.args[2];
        const Engine engine(settings);
        // Mebibytes become bytes by the shift: 64 << 20 is 67108864. Widening to size_t first
        // keeps a large table from overflowing 32 bits.
        EXPECT_EQ(engine.searcher().table()->byteCount(), std::size_t(c.table) << 20)
            << c.args[1] << " " << c.args[2] << ": taken for the board when the engine is built";
    }
}

// Both ends of the allowed range, the neighbours of the sizes 1 and 27 that are refused.
TEST(ParseArguments, TimeDefaultsToOneHourAndSizesTwoAndTwentySixAreAllowed) {
    for (std::string_view size : {"2", "26"}) {
        const Parsed parsed = parse({size, "1"});
        ASSERT_TRUE(parsed.request) << parsed.error;
        EXPECT_EQ(parsed.request->timeMs, 3'600'000);
    }
}

TEST(ParseInteger, AcceptsOnlyAWholeSigned32BitDecimal) {
    EXPECT_EQ(parseInteger("2147483647"), 2147483647);
    // Written as a subtraction because 2147483648 does not fit a 32-bit int, so the plain literal
    // with a minus sign would have a wider type.
    EXPECT_EQ(parseInteger("-2147483648"), -2147483647 - 1);
    EXPECT_EQ(parseInteger("+12"), 12);
    // One above the largest value: it has to be refused, not wrapped or clamped.
    EXPECT_FALSE(parseInteger("2147483648"));
    EXPECT_FALSE(parseInteger(""));
    EXPECT_FALSE(parseInteger(" 1"));
    EXPECT_FALSE(parseInteger("0x10"));
    EXPECT_FALSE(parseInteger("1.5"));
}

// On a board of size 4 each row of dots contributes 3 horizontal lines and then 4 vertical ones
// down to the next row. So A1-A2 is 3, the second row starts at 7, and the last row's lines are 21
// to 23. Index 0 is a valid answer, which is why a refusal must show as an empty result and not as
// a zero.
TEST(ParseMove, ReadsTextsAndIndicesOfFreeLines) {
    Board board(4);
    std::string error;
    EXPECT_EQ(parseMove(board, "A1-B1", error), 0);
    EXPECT_EQ(parseMove(board, "A1-A2", error), 3);
    EXPECT_EQ(parseMove(board, "C4-D4", error), 23);
    EXPECT_EQ(parseMove(board, "B1-A1", error), 0); // the dots in either order
    EXPECT_EQ(parseMove(board, "D4-C4", error), 23);
    EXPECT_EQ(parseMove(board, "23", error), 23);
    // A leading zero does not make the number octal: this is 10, not 8.
    EXPECT_EQ(parseMove(board, "010", error), 10);
    board.play(10);
    EXPECT_FALSE(parseMove(board, "A2-A3", error));
    EXPECT_NE(error.find("'A2-A3'"), std::string::npos) << error;
    EXPECT_FALSE(parseMove(board, "10", error));
    EXPECT_NE(error.find("'10'"), std::string::npos) << error;
}

TEST(ParseMove, RefusesWhatIsNotALineOfTheBoard) {
    const Board board(4);
    // 24 is one past the last index of this board. E and 5 lie outside its four columns and rows,
    // A1-C1 skips a dot, and the others break the notation by lower case, trailing text or a
    // missing half.
    for (std::string_view text :
         {"24", "-1", "E1-F1", "E1-E2", "A4-A5", "A1-C1", "a1-b1", "A1-B1x", "", "A1", "1e3"}) {
        std::string error;
        EXPECT_FALSE(parseMove(board, text, error)) << text;
        // The empty text is held to the same rule, so its error must contain two quotes with
        // nothing between them.
        std::string named = "'";
        named.append(text).append("'");
        EXPECT_NE(error.find(named), std::string::npos) << error;
    }
}

// A board of size 3 has 2 * 3 * 2 = 12 lines, so 11 is the last index and 12 the first outside.
TEST(MoveText, IsTheBoardsTextInsideAndADashOutside) {
    const Board board(3);
    EXPECT_EQ(moveText(board, 0), "A1-B1");
    EXPECT_EQ(moveText(board, 11), "B3-C3");
    EXPECT_EQ(moveText(board, 12), "-");
    EXPECT_EQ(moveText(board, -1), "-");
}

TEST(Format, IterationAndResultLinesCarryEveryField) {
    Board board(4);
    const Iteration iteration{3, 9, -101, 7, 1153, 1259, 42};
    EXPECT_EQ(formatIteration(board, iteration),
              "depth=3 best=9 move=C2-D2 value=-101 last=7 leaves=1153 nodes=1259 ms=42");
    // The second and third values do not appear in the result line; the 5 after them is the depth.
    ThinkResult result{4, 0, 0, 5, 11, 12, 13};
    EXPECT_EQ(formatResult(board, result), "result=4 move=B1-B2 depth=5 leaves=11 nodes=12 ms=13");
    // Only the move text turns into a dash for an index outside the board; the number itself is
    // still printed.
    result.bestMove = 30;
    EXPECT_EQ(formatResult(board, result), "result=30 move=- depth=5 leaves=11 nodes=12 ms=13");
}

// Strips the " ms=T" field, the only one that differs between two runs.
std::string withoutTime(const std::string& line) {
    // Everything from the last such field onwards goes, including a newline after it. A line
    // without the field comes back whole, since substr then gets npos as its length.
    return line.substr(0, line.rfind(" ms="));
}

using test::linesOf;

TEST(Run, ReportsWhatThinkReportsAfterPlayingTheMoves) {
    std::ostringstream out;
    std::ostringstream err;
    // Size 5, depth 4, then three moves, the last by index. Leaf and node counts are compared too,
    // and a single thread keeps them from varying with the scheduling of helpers.
    const std::vector<std::string_view> args{"--threads", "1", "5", "4", "A1-B1", "B1-C1", "5"};
    ASSERT_EQ(run(args, out, err), 0);
    EXPECT_EQ(err.str(), "");

    Board board(5);
    for (std::int32_t line : {0, 1, 5})
        board.play(line);
    Engine engine;
    std::vector<std::string> expected;
    const ThinkResult result =
        engine.think(board, board.current(), 4, 3'600'000, [&](const Iteration& iteration) {
            expected.push_back(withoutTime(formatIteration(board, iteration)));
        });
    expected.push_back(withoutTime(formatResult(board, result)));

    std::vector<std::string> lines = linesOf(out.str());
    for (std::string& line : lines)
        line = withoutTime(line);
    EXPECT_EQ(lines, expected);
    // Four iterations and the result line.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_TRUE(lines[0].starts_with("depth=1 best="));
    EXPECT_TRUE(lines[4].starts_with("result="));
}

TEST(Run, NoTimeMeansNoCompletedIterationAndResultZero) {
    std::ostringstream out;
    std::ostringstream err;
    const std::vector<std::string_view> args{"--time", "0", "4", "6"};
    ASSERT_EQ(run(args, out, err), 0);
    // The whole output is compared, not a single line of it. Only its last time field is cut, so
    // an iteration line printed before the result would remain and fail the test. The move reads
    // A1-B1 because 0, the value left when nothing was chosen, is also a real line index.
    EXPECT_EQ(withoutTime(out.str()), "result=0 move=A1-B1 depth=1 leaves=1 nodes=0");
}

TEST(Run, FullBoardIsOneLeafPerIteration) {
    std::ostringstream out;
    std::ostringstream err;
    // Size 2, depth 2, then all four lines of that board, which leaves no move to search.
    const std::vector<std::string_view> args{"2", "2", "0", "1", "2", "3"};
    ASSERT_EQ(run(args, out, err), 0);
    const std::vector<std::string> lines = linesOf(out.str());
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(withoutTime(lines[0]), "depth=1 best=0 move=A1-B1 value=100 last=0 leaves=1 nodes=0");
    // Leaf counts add up over the iterations: one at depth 1 and one more at depth 2.
    EXPECT_EQ(withoutTime(lines[2]), "result=0 move=A1-B1 depth=2 leaves=2 nodes=0");
}

TEST(Run, BadMoveWritesOneErrorLineAndNothingElse) {
    std::ostringstream out;
    std::ostringstream err;
    // The first move is legal and the second repeats it, so the refusal depends on moves being
    // checked against the board as the earlier ones left it.
    const std::vector<std::string_view> args{"4", "3", "A1-B1", "A1-B1"};
    EXPECT_EQ(run(args, out, err), 2);
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(err.str(), "lattix-analyse: move 'A1-B1' is a line already drawn\n");
}

// The sentence on negative limits is matched across its line break and indentation, so rewrapping
// the help text means changing the expected string as well.
TEST(Run, HelpDescribesTheUsage) {
    std::ostringstream out;
    std::ostringstream err;
    const std::vector<std::string_view> args{"--help"};
    EXPECT_EQ(run(args, out, err), 0);
    EXPECT_TRUE(out.str().starts_with("Usage: lattix-analyse"));
    // A negative limit gives no time at all, as 0 does; "none" read as "no limit".
    EXPECT_NE(out.str().find("a negative limit is no\n             time at all, the same as 0"),
              std::string::npos);
    EXPECT_EQ(out.str().find("limit is none"), std::string::npos);
    for (const char* option : {"--moves", "--solve", "--game", "--json", "Exit status"})
        EXPECT_NE(out.str().find(option), std::string::npos) << option;
}

} // namespace
} // namespace lattix::analyse

namespace lattix::analyse {
namespace {

// "depth=D best=B move=M value=V last=L" of an iteration line: what the table must not change.
std::string resultsOf(const std::string& line) {
    // A result line is cut at the same field, which leaves its move and depth to be compared.
    return line.substr(0, line.find(" leaves="));
}

TEST(Run, NoTableGivesTheSameIterationsWithTheFullCounts) {
    std::ostringstream with;
    std::ostringstream without;
    std::ostringstream err;
    const std::vector<std::string_view> args{"4", "7", "A1-B1"};
    const std::vector<std::string_view> argsNoTable{"--no-table", "4", "7", "A1-B1"};
    ASSERT_EQ(run(args, with, err), 0);
    ASSERT_EQ(run(argsNoTable, without, err), 0);
    std::vector<std::string> a;
    std::vector<std::string> b;
    std::istringstream sa(with.str());
    std::istringstream sb(without.str());
    for (std::string line; std::getline(sa, line);)
        a.push_back(resultsOf(line));
    for (std::string line; std::getline(sb, line);)
        b.push_back(resultsOf(line));
    // Seven iterations and the result line. With one move played 23 lines are still free, so depth
    // 7 does not reach the end of the game.
    ASSERT_EQ(a.size(), 8u);
    EXPECT_EQ(a, b);
    EXPECT_NE(with.str(), without.str()) << "the table saves work at depth 7";
}

// --bench accepts --no-table but no board size. --reference is refused together with --no-table,
// and also outside --bench.
TEST(ParseArguments, BenchTakesNoPositionAndReferenceHasNoTable) {
    const Parsed bench = parseArguments(std::vector<std::string_view>{"--bench", "--no-table"});
    ASSERT_TRUE(bench.request) << bench.error;
    EXPECT_TRUE(bench.request->bench);
    EXPECT_FALSE(bench.request->useTable);
    EXPECT_FALSE(parseArguments(std::vector<std::string_view>{"--bench", "4"}).request);
    EXPECT_FALSE(
        parseArguments(std::vector<std::string_view>{"--bench", "--reference", "--no-table"})
            .request);
    EXPECT_FALSE(parseArguments(std::vector<std::string_view>{"--reference", "4", "3"}).request);
}

TEST(Run, VersionNamesTheProgramAndItsVersion) {
    std::ostringstream out;
    std::ostringstream err;
    const std::vector<std::string_view> args{"--version"};
    EXPECT_EQ(run(args, out, err), 0);
    // The version is joined to its neighbours by the compiler, so LATTIX_VERSION has to be defined
    // as a string literal.
    EXPECT_EQ(out.str(), "lattix-analyse (Lattix AI) " LATTIX_VERSION "\n");
    EXPECT_EQ(err.str(), "");
}

} // namespace
} // namespace lattix::analyse
