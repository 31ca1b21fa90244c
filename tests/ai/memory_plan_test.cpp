// Every table that an engine takes, for each purpose it is built for: the search's table for the
// board, the exact solver's, and with the exact endgame the threads of the search and of the
// solver beside it and that solver's table. The sizes are pinned: a search's nodes depend on them.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <ostream>
#include <string>

#include "ai/tables/memory_plan.h"
#include "board/geometry.h"

namespace lattix {

// Found by argument lookup, in the plan's namespace.
void PrintTo(const MemoryPlan& p, std::ostream* out) {
    *out << "search " << p.searchMebibytes << " MiB, solver " << p.solverMebibytes
         << " MiB, search threads " << p.searchThreads << ", endgame threads " << p.endgameThreads
         << ", endgame solver " << p.endgameSolverMebibytes << " MiB";
}

namespace {

// One call of memoryPlan() and the whole plan it must return. Each row fills these members by
// position, so a new member or another order changes what every row means.
struct PlanCase {
    // Becomes the last part of the test's name through the lambda at the end of the suite, so it
    // must be unique there and hold only letters, digits and underscores.
    const char* name;
    MemoryPurpose purpose;
    std::int32_t boardSize;
    // All the threads of the engine. With the exact endgame they are shared out, the odd one going
    // to the search: 15 threads give 8 to the search and 7 to the endgame's solver.
    std::int32_t threads;
    std::int32_t setting; // --table-mib: a size, kTableForBoard or kNoTable
    // When false, the plan's last two numbers, the endgame's threads and its table, are both 0.
    bool exactEndgame;
    // In the order that PrintTo writes: search table, solver table, search threads, endgame
    // threads, endgame solver's table. So {2, 2, 3, 2, 3} for 5 MiB and 5 threads with the exact
    // endgame is 2 MiB for the search and 3 for the solver beside it, with 3 threads and 2.
    MemoryPlan expected;
};

// GoogleTest finds this by argument lookup, so it has to stay in the namespace of PlanCase.
// Without it a case would be printed as the raw bytes of the struct.
void PrintTo(const PlanCase& c, std::ostream* out) {
    *out << c.name;
}

class MemoryPlanCases : public testing::TestWithParam<PlanCase> {};

// Comparing whole plans pins all five numbers at once, and a failure prints both through the
// PrintTo of MemoryPlan. No engine is built here, so rows with 65536 MiB or 1024 threads check
// only the numbers.
TEST_P(MemoryPlanCases, GiveEachTableItsSize) {
    const PlanCase& c = GetParam();
    EXPECT_EQ(memoryPlan(c.purpose, c.boardSize, c.threads, c.setting, c.exactEndgame), c.expected);
}

constexpr auto kGame = MemoryPurpose::Game;
constexpr auto kReview = MemoryPurpose::Review;
constexpr auto kAnalysis = MemoryPurpose::Analysis;
// Here a given size goes to the solvers and leaves the search's table at 1 MiB. It is not split
// for the exact endgame either: 32 gives both solvers 32, where under kAnalysis a given 8 becomes
// 4 and 4.
constexpr auto kSolve = MemoryPurpose::AnalysisSolve;
// The search's table then follows the board and the threads left to the search: five dots take 32
// MiB with two threads and 64 with three. With the exact endgame six threads leave three, hence 64
// again.
constexpr std::int32_t kBoard = kTableForBoard;
// Takes away the search's table only. The solver keeps one, and in an analysis its size becomes a
// fixed number instead of kTableByNeed: 32 MiB for one thread, 256 for four.
constexpr std::int32_t kNone = kNoTable;

// The game's engine serves its turns and its hints (the solver is the hint's, the endgame's
// solver the turn's beside its search), and lattix-analyse --bench. The review's takes a size of
// its own, whatever --table-mib says. lattix-analyse takes the table for its one board, and the
// solver a size of its own unless one is given; where the solver answers alone (--solve, --moves
// to the end) the search's table is the least.
INSTANTIATE_TEST_SUITE_P(
    Purposes, MemoryPlanCases,
    testing::Values(
        PlanCase{"GameTwoDotsOneThread", kGame, 2, 1, kBoard, false, {1, 32, 1, 0, 0}},
        PlanCase{"GameThreeDotsEightThreads", kGame, 3, 8, kBoard, false, {1, 256, 8, 0, 0}},
        PlanCase{"GameFourDotsOneThread", kGame, 4, 1, kBoard, false, {32, 32, 1, 0, 0}},
        PlanCase{"GameFourDotsFifteenThreads", kGame, 4, 15, kBoard, false, {32, 256, 15, 0, 0}},
        PlanCase{"GameFiveDotsTwoThreads", kGame, 5, 2, kBoard, false, {32, 32, 2, 0, 0}},
        PlanCase{"GameFiveDotsThreeThreads", kGame, 5, 3, kBoard, false, {64, 256, 3, 0, 0}},
        PlanCase{"GameSixDotsTwoThreads", kGame, 6, 2, kBoard, false, {32, 32, 2, 0, 0}},
        PlanCase{"GameSixDotsFifteenThreads", kGame, 6, 15, kBoard, false, {256, 256, 15, 0, 0}},
        PlanCase{
            "GameLargestBoardMostThreads", kGame, 26, 1024, kBoard, false, {256, 256, 1024, 0, 0}},
        PlanCase{"GameGivenSizeOnASmallBoard", kGame, 3, 1, 64, false, {64, 64, 1, 0, 0}},
        PlanCase{"GameGivenLeastSize", kGame, 26, 15, 1, false, {1, 1, 15, 0, 0}},
        PlanCase{"GameGivenMostSize", kGame, 2, 1, 65536, false, {65536, 65536, 1, 0, 0}},
        PlanCase{"GameGivenSizeNotAPowerOfTwo", kGame, 5, 4, 100, false, {100, 100, 4, 0, 0}},
        PlanCase{"BenchWithoutTable", kGame, 6, 15, kNone, false, {kNone, 256, 15, 0, 0}},
        PlanCase{"BenchWithoutTableOneThread", kGame, 4, 1, kNone, false, {kNone, 32, 1, 0, 0}},
        PlanCase{"GameExactOneThread", kGame, 4, 1, kBoard, true, {32, 32, 1, 1, 32}},
        PlanCase{"GameExactFiveDotsFourThreads", kGame, 5, 4, kBoard, true, {32, 32, 2, 2, 32}},
        PlanCase{"GameExactFiveDotsSixThreads", kGame, 5, 6, kBoard, true, {64, 256, 3, 3, 256}},
        PlanCase{"GameExactSixDotsThreeThreads", kGame, 6, 3, kBoard, true, {32, 32, 2, 1, 32}},
        PlanCase{
            "GameExactSixDotsFifteenThreads", kGame, 6, 15, kBoard, true, {256, 256, 8, 7, 256}},
        PlanCase{"GameExactGivenEvenSize", kGame, 5, 4, 64, true, {32, 32, 2, 2, 32}},
        PlanCase{"GameExactGivenOddSize", kGame, 5, 5, 5, true, {2, 2, 3, 2, 3}},
        PlanCase{"GameExactGivenLeastSize", kGame, 4, 2, 1, true, {1, 1, 1, 1, 1}},
        PlanCase{
            "ReviewTwoDotsTwoThreads", kReview, 2, 2, kBoard, false, {64, kTableByNeed, 2, 0, 0}},
        PlanCase{
            "ReviewFourDotsOneThread", kReview, 4, 1, kBoard, false, {64, kTableByNeed, 1, 0, 0}},
        PlanCase{"ReviewSixDotsSixteenThreads",
                 kReview,
                 6,
                 16,
                 kBoard,
                 false,
                 {64, kTableByNeed, 16, 0, 0}},
        PlanCase{"ReviewWhateverTableMib", kReview, 5, 4, 1024, false, {64, kTableByNeed, 4, 0, 0}},
        PlanCase{"AnalysisThreeDotsOneThread",
                 kAnalysis,
                 3,
                 1,
                 kBoard,
                 false,
                 {1, kTableByNeed, 1, 0, 0}},
        PlanCase{"AnalysisFourDotsOneThread",
                 kAnalysis,
                 4,
                 1,
                 kBoard,
                 false,
                 {32, kTableByNeed, 1, 0, 0}},
        PlanCase{"AnalysisFiveDotsTwoThreads",
                 kAnalysis,
                 5,
                 2,
                 kBoard,
                 false,
                 {32, kTableByNeed, 2, 0, 0}},
        PlanCase{"AnalysisFiveDotsFourThreads",
                 kAnalysis,
                 5,
                 4,
                 kBoard,
                 false,
                 {64, kTableByNeed, 4, 0, 0}},
        PlanCase{"AnalysisGivenSize", kAnalysis, 5, 4, 32, false, {32, 32, 4, 0, 0}},
        PlanCase{"AnalysisWithoutTable", kAnalysis, 4, 1, kNone, false, {kNone, 32, 1, 0, 0}},
        PlanCase{"AnalysisWithoutTableFourThreads",
                 kAnalysis,
                 5,
                 4,
                 kNone,
                 false,
                 {kNone, 256, 4, 0, 0}},
        PlanCase{"AnalysisExactFiveDotsTwoThreads",
                 kAnalysis,
                 5,
                 2,
                 kBoard,
                 true,
                 {16, kTableByNeed, 1, 1, kTableByNeed}},
        PlanCase{"AnalysisExactSixDotsFourThreads",
                 kAnalysis,
                 6,
                 4,
                 kBoard,
                 true,
                 {128, kTableByNeed, 2, 2, kTableByNeed}},
        PlanCase{"AnalysisExactGivenSize", kAnalysis, 5, 2, 8, true, {4, 4, 1, 1, 4}},
        PlanCase{"AnalysisExactWithoutTable", kAnalysis, 5, 4, kNone, true, {kNone, 32, 2, 2, 32}},
        PlanCase{"AnalysisExactWithoutTableEightThreads",
                 kAnalysis,
                 5,
                 8,
                 kNone,
                 true,
                 {kNone, 256, 4, 4, 256}},
        PlanCase{
            "SolveFiveDotsTwoThreads", kSolve, 5, 2, kBoard, false, {1, kTableByNeed, 2, 0, 0}},
        PlanCase{
            "SolveFiveDotsFourThreads", kSolve, 5, 4, kBoard, false, {1, kTableByNeed, 4, 0, 0}},
        PlanCase{"SolveGivenSize", kSolve, 5, 4, 32, false, {1, 32, 4, 0, 0}},
        PlanCase{"SolveWithoutTable", kSolve, 5, 2, kNone, false, {kNone, 32, 2, 0, 0}},
        PlanCase{"SolveExact", kSolve, 5, 4, kBoard, true, {1, kTableByNeed, 2, 2, kTableByNeed}},
        PlanCase{"SolveExactGivenSize", kSolve, 5, 4, 32, true, {1, 32, 2, 2, 32}}),
    [](const auto& info) { return std::string(info.param.name); });

// Leaves the exact endgame off, so that the search keeps all the threads asked for and the size
// can be compared from one count to the next.
std::int32_t gameTableMebibytes(std::int32_t boardSize, std::int32_t threads) {
    return memoryPlan(kGame, boardSize, threads, kBoard, false).searchMebibytes;
}

// The help's range of the default (defaultTableSizes()) holds every size the rule gives.
TEST(MemoryPlanRule, IsAPowerOfTwoInRangeAndNeverSmallerForMoreDotsOrThreads) {
    const TableSizeRange range = defaultTableSizes();
    // Both ends are sizes that the cases above reach, 1 MiB at two dots and 256 at six dots with
    // fifteen threads, so the range is no wider than it needs to be.
    EXPECT_EQ(range.least, 1);
    EXPECT_EQ(range.most, 256);
    for (const std::int32_t threads : {1, 2, 3, 8, 15, 64, 1024}) {
        // The size for the board one dot smaller. It starts again from 0 for each thread count, so
        // the smallest board has nothing to fall below.
        std::int32_t smaller = 0;
        for (std::int32_t size = geometry::kMinSize; size <= geometry::kMaxSize; ++size) {
            const std::int32_t mebibytes = gameTableMebibytes(size, threads);
            EXPECT_GE(mebibytes, range.least) << size << ", " << threads;
            EXPECT_LE(mebibytes, range.most) << size << ", " << threads;
            EXPECT_GE(mebibytes, kMinTableMebibytes) << size << ", " << threads;
            EXPECT_LE(mebibytes, kMaxTableMebibytes) << size << ", " << threads;
            // The cast is needed because std::has_single_bit takes unsigned types only; a size of
            // 0 would fail here. The rule is for default sizes alone: a given 100 stays 100.
            EXPECT_TRUE(std::has_single_bit(std::uint32_t(mebibytes))) << mebibytes;
            EXPECT_GE(mebibytes, smaller) << size << " dots, " << threads << " threads";
            // Compares with exactly one thread fewer, not with the previous count in the list, so
            // 3 is held against 2, where five dots step from 32 to 64. At one thread the size is
            // compared with itself.
            EXPECT_GE(mebibytes, gameTableMebibytes(size, std::max(1, threads - 1)))
                << size << " dots, " << threads << " threads";
            // Has to come after the comparison with the smaller board, which would otherwise
            // compare the size with itself.
            smaller = mebibytes;
        }
    }
}

} // namespace
} // namespace lattix
