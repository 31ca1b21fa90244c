// The shipped search without its table against the unoptimised reference engine: on random
// positions of every kind, each completed iteration must report the same best move, root
// value, last value and leaf and node counts.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "ai/search/searcher.h"
#include "board/board.h"
#include "board/geometry.h"
#include "tests/ai/random_positions.h"
#include "tests/ai/search_iterations.h"
#include "tests/support/pooled_searcher.h"
#include "yardstick/bench_positions.h"
#include "yardstick/reference_engine.h"

namespace lattix {
namespace {

// The result of one iteration. The defaulted == compares all five fields, so a differing node
// count fails the test even where the move and value agree.
struct Report {
    std::int32_t bestMove;
    std::int32_t value;
    std::int32_t lastValue;
    std::int64_t leafCount;
    std::int64_t nodeCount;
    bool operator==(const Report&) const = default;
};

// GoogleTest finds this by argument-dependent lookup and prints a failed comparison with named
// numbers.
void PrintTo(const Report& r, std::ostream* os) {
    *os << "best=" << r.bestMove << " value=" << r.value << " last=" << r.lastValue
        << " leaves=" << r.leafCount << " nodes=" << r.nodeCount;
}

// Searches depth 1, 2, ... up to depth with one searcher on one board, so whatever an iteration
// leaves behind is carried into the next and is compared too.
std::vector<Report> shipped(std::int32_t size, const std::vector<std::int32_t>& moves,
                            std::int32_t depth) {
    Board board(size);
    trial::playLines(board, moves);
    test::PooledSearcher searcherPool;
    Searcher& searcher = searcherPool.searcher;
    searcher.board = &board;
    searcher.aiPlayer = board.current();
    // An answer from the table would spare a subtree, and the leaf and node counts would then
    // differ from the reference's.
    searcher.useTable = false;
    std::vector<Report> reports;
    for (std::int32_t d = 1; d <= depth; ++d) {
        const std::int32_t value = searcher.search(d, Searcher::kRootAlpha, Searcher::kRootBeta);
        reports.push_back(
            {searcher.bestMove, value, searcher.lastValue, searcher.leafCount, searcher.nodeCount});
    }
    // Each search must have emptied its move stack and taken back every line it played. EXPECT,
    // because ASSERT cannot be used in a function that returns a value.
    EXPECT_EQ(searcher.moveTop, 0);
    EXPECT_EQ(board.historyCount(), std::int32_t(moves.size()));
    return reports;
}

// deepen() runs the iterations itself and reports each through the callback. Vectors of different
// lengths are unequal, so it must also report as many iterations as shipped() ran.
std::vector<Report> reference(std::int32_t size, const std::vector<std::int32_t>& moves,
                              std::int32_t depth) {
    reference::Board board(size);
    trial::playLines(board, moves);
    reference::Searcher searcher;
    searcher.board = &board;
    searcher.aiPlayer = board.current();
    std::vector<Report> reports;
    searcher.deepen(depth, [&](const reference::Iteration& it) {
        reports.push_back({it.bestMove, it.value, it.lastValue, it.leafCount, it.nodeCount});
    });
    return reports;
}

struct Sizes {
    std::int32_t size;
    std::int32_t maxDepth;
    int positions;
};

class EngineCrossCheck : public testing::TestWithParam<Sizes> {};

TEST_P(EngineCrossCheck, EveryIterationMatchesTheReference) {
    const auto [size, maxDepth, positions] = GetParam();
    // The seed depends on the size alone, 23757 for size 3, so a failure comes back on the next
    // run.
    std::mt19937 rng(std::uint32_t(size * 7919));
    const std::int32_t lineCount = geometry::lineCount(size);
    for (int trial = 0; trial < positions; ++trial) {
        // From 0 to lineCount inclusive: the empty board and the full one can both be drawn.
        const std::int32_t played = std::int32_t(rng() % (lineCount + 1));
        // The loop's int trial does not hide the namespace: a name before :: is looked up among
        // namespaces and types only.
        const std::vector<std::int32_t> moves = trial::randomMoves(size, played, rng);
        // From 1 to maxDepth: a maxDepth of 4 gives 1 to 4, and a maxDepth of 1 gives 1 each time.
        const std::int32_t depth = 1 + std::int32_t(rng() % maxDepth);
        ASSERT_EQ(shipped(size, moves, depth), reference(size, moves, depth))
            << "size " << size << ", " << moves.size() << " lines drawn, depth " << depth;
    }
}

// The size alone names each test, so a second entry of the same size would clash with the first.
INSTANTIATE_TEST_SUITE_P(RandomPositions, EngineCrossCheck,
                         testing::Values(Sizes{2, 4, 40}, Sizes{3, 8, 150}, Sizes{4, 6, 150},
                                         Sizes{5, 5, 150}, Sizes{6, 4, 100}, Sizes{8, 3, 60},
                                         Sizes{12, 2, 6}, Sizes{26, 1, 4}),
                         [](const auto& info) { return "Size" + std::to_string(info.param.size); });

// The benchmark positions: openings, chains and open quads, at their benchmark depths.
TEST(EngineCrossCheck, BenchmarkPositionsMatchTheReference) {
    for (const bench::Position& position : bench::analysePositions()) {
        // The reference needs seconds for these in an optimised build and minutes under
        // the sanitizers; the benchmark signature (lattix-analyse --bench) covers them.
        if (position.name == "open-26" || position.name == "capture-6" ||
            position.name == "capture-8")
            continue;
        // EXPECT, so that a mismatch at one position still lets the later ones be compared.
        EXPECT_EQ(shipped(position.size, position.moves, position.depth),
                  reference(position.size, position.moves, position.depth))
            << position.name;
    }
}

} // namespace
} // namespace lattix
