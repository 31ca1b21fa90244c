// The shipped engine against the unoptimised reference, side by side in one run: the move
// ordering and fixed-depth searches on the benchmark positions of 4, 5, 8 and 26 dots.
// Both search with the same iterations (1 .. depth) and, without the table, count the same
// nodes. search/table runs the same positions, and deeper ones, with the table. threads/ runs
// think() with the threads sharing the work.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ai/engine.h"
#include "ai/search/ordering.h"
#include "ai/search/searcher.h"
#include "board/board.h"
#include "tests/support/pooled_searcher.h"
#include "yardstick/bench_positions.h"
#include "yardstick/reference_engine.h"

namespace {

using lattix::bench::Position;

// Thins out analysePositions() only; the lists of tablePositions() and gamePositions() are
// registered without passing through here.
bool benchmarked(const Position& position) {
    return position.size == 4 || position.size == 5 || position.size == 8 || position.size == 26;
}

// A template, so that the shipped and the reference board are brought to a position by the same
// calls. The lines are played in their order, which also settles whose turn it is afterwards.
template <typename BoardType> void setUp(BoardType& board, const Position& position) {
    for (std::int32_t line : position.moves)
        board.play(line);
}

void shippedOrdering(benchmark::State& state, const Position& position) {
    lattix::Board board(position.size);
    setUp(board, position);
    // Room for every line of the board, taken once outside the timed loop so that no allocation is
    // measured.
    std::vector<std::int32_t> out(std::size_t(board.lineCount()));
    for (auto _ : state) {
        lattix::orderedMoves(board, out.data(), std::int32_t(out.size()));
        benchmark::DoNotOptimize(out.data());
    }
    // kIsRate divides the total by the elapsed time. Each iteration counts as freeCount() lines:
    // on the empty board of 4 dots, with 24 lines, 1000 iterations in 2 ms show as 12 million
    // lines/s.
    state.counters["lines/s"] = benchmark::Counter(
        double(board.freeCount()) * double(state.iterations()), benchmark::Counter::kIsRate);
}

// Mirrors shippedOrdering() step for step, with the same counter, so that the two can be read side
// by side; a change to the measuring in one belongs in the other too.
void referenceOrdering(benchmark::State& state, const Position& position) {
    lattix::reference::Board board(position.size);
    setUp(board, position);
    std::vector<std::int32_t> out(std::size_t(board.lineCount()));
    for (auto _ : state) {
        board.orderedMoves(out.data(), std::int32_t(out.size()));
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["lines/s"] = benchmark::Counter(
        double(board.freeCount()) * double(state.iterations()), benchmark::Counter::kIsRate);
}

// Searches to depth 1, then 2, up to depth, with the same root bounds for either searcher. The
// counters are cleared once per call and not per depth, so a caller that reads nodeCount after its
// loop sees the last run alone. Nothing clears the table between depths, so a search that uses it
// can profit from the shallower ones.
template <typename SearcherType> std::int64_t deepen(SearcherType& searcher, std::int32_t depth) {
    searcher.nodeCount = searcher.leafCount = 0;
    for (std::int32_t d = 1; d <= depth; ++d)
        benchmark::DoNotOptimize(
            searcher.search(d, lattix::Searcher::kRootAlpha, lattix::Searcher::kRootBeta));
    return searcher.nodeCount;
}

// Without the table: the same nodes as the reference, so the times compare the same work.
void shippedSearch(benchmark::State& state, const Position& position) {
    lattix::Board board(position.size);
    setUp(board, position);
    lattix::test::PooledSearcher searcherPool;
    lattix::Searcher& searcher = searcherPool.searcher;
    // The searcher keeps a pointer to the board, which is declared first and so outlives it. The
    // player is read after setUp(), because the moves played decide whose turn it is.
    searcher.board = &board;
    searcher.aiPlayer = board.current();
    searcher.useTable = false;
    std::int64_t nodes = 0;
    for (auto _ : state)
        nodes += deepen(searcher, position.depth);
    // Two different spans: nodes is the count of the last run, as deepen() starts it from zero,
    // while nodes/s takes the sum over the runs. Three runs of 1000 nodes in 2 s give 1000 and
    // 1500.
    state.counters["nodes"] = double(searcher.nodeCount);
    state.counters["nodes/s"] = benchmark::Counter(double(nodes), benchmark::Counter::kIsRate);
}

// With the table, emptied before every run so that no run profits from the one before.
void tableSearch(benchmark::State& state, const Position& position) {
    lattix::Board board(position.size);
    setUp(board, position);
    lattix::test::PooledSearcher searcherPool;
    lattix::Searcher& searcher = searcherPool.searcher;
    searcher.board = &board;
    searcher.aiPlayer = board.current();
    std::int64_t nodes = 0;
    for (auto _ : state) {
        // Emptying the table is kept out of the time, which is to cover the search alone.
        state.PauseTiming();
        searcher.clearTable();
        state.ResumeTiming();
        nodes += deepen(searcher, position.depth);
    }
    state.counters["nodes"] = double(searcher.nodeCount);
    state.counters["nodes/s"] = benchmark::Counter(double(nodes), benchmark::Counter::kIsRate);
}

// The searches the game runs, with the table, the packed search of the last lines on and off
// side by side: the 4 × 4 opening solved, the 5 × 5 opening, a 6 × 6 middle game of chains
// and a 6 × 6 position with quads open for capture.
void gameSearch(benchmark::State& state, const Position& position, bool packed) {
    lattix::Board board(position.size);
    setUp(board, position);
    lattix::test::PooledSearcher searcherPool;
    lattix::Searcher& searcher = searcherPool.searcher;
    searcher.board = &board;
    searcher.aiPlayer = board.current();
    // The one setting that differs between the /packed and the /board benchmark of a position.
    searcher.packedSearch = packed;
    for (auto _ : state) {
        state.PauseTiming();
        searcher.clearTable();
        state.ResumeTiming();
        deepen(searcher, position.depth);
    }
    state.counters["nodes"] = double(searcher.nodeCount);
}

// Built on the first call and kept until the program ends. The last number of each entry is the
// depth: 24 on the empty 4 × 4 board is one ply for each of its lines, so that search reaches the
// end of the game, while 10 on the 5 × 5 board covers a quarter of its 40 lines.
const std::vector<Position>& gamePositions() {
    static const std::vector<Position> positions = {
        {"open-4-solved", 4, {}, 24},
        {"open-5", 5, {}, 10},
        {"chains-6", 6, lattix::bench::generateLines(6, 3, 26, 0), 11},
        {"capture-6", 6, lattix::bench::generateLines(6, 8, 20, 4), 10},
    };
    return positions;
}

// Positions beyond the reach of the search without its table.
const std::vector<Position>& tablePositions() {
    static const std::vector<Position> positions = {
        {"open-4", 4, {}, 14},
        {"open-4-solved", 4, {}, 24},
        {"open-quads-26", 26, lattix::bench::generateLines(26, 11, 500, 10), 1},
    };
    return positions;
}

// The counterpart of shippedSearch(): deepen() drives both, and the counters carry the same names.
// The nodes of the two should agree for a position; if they differ, the times no longer compare
// the same work.
void referenceSearch(benchmark::State& state, const Position& position) {
    lattix::reference::Board board(position.size);
    setUp(board, position);
    lattix::reference::Searcher searcher;
    searcher.board = &board;
    searcher.aiPlayer = board.current();
    std::int64_t nodes = 0;
    for (auto _ : state)
        nodes += deepen(searcher, position.depth);
    state.counters["nodes"] = double(searcher.nodeCount);
    state.counters["nodes/s"] = benchmark::Counter(double(nodes), benchmark::Counter::kIsRate);
}

// think() at 1, 2, 4, 8 and every hardware thread, from an empty table each time: the wall
// time of the 4 × 4 opening solved and of the 5 × 5 opening to depth 10.
void threadsSearch(benchmark::State& state, const Position& position) {
    lattix::Board board(position.size);
    setUp(board, position);
    // The thread count is the benchmark's argument, set by Arg() in registerAll(). The table size
    // is the same for each count, so that only the threads vary.
    lattix::test::PooledSearcher searcherPool(
        lattix::SearchSettings{std::int32_t(state.range(0)), lattix::kDefaultTableMebibytes});
    lattix::Searcher& searcher = searcherPool.searcher;
    searcher.board = &board;
    searcher.aiPlayer = board.current();
    for (auto _ : state) {
        state.PauseTiming();
        searcher.clearTable();
        state.ResumeTiming();
        // The time limit is an hour in milliseconds, so that the depth and not the clock is meant
        // to end the search. A run cut short by time would not be comparable with the others.
        benchmark::DoNotOptimize(searcher.think(position.depth, 3'600'000));
    }
    state.counters["nodes"] = double(searcher.nodeCount);
}

// Builds the names as group/variant/position, so that --benchmark_filter can pick a group or a
// position. The depth is part of a search's name, as in search/table/open-4/depth:14, because
// times at different depths do not compare.
void registerAll() {
    for (const Position& position : lattix::bench::analysePositions()) {
        if (!benchmarked(position))
            continue;
        const std::string name = position.name;
        benchmark::RegisterBenchmark(("ordering/shipped/" + name).c_str(), shippedOrdering,
                                     position);
        benchmark::RegisterBenchmark(("ordering/reference/" + name).c_str(), referenceOrdering,
                                     position);
        const std::string depth = "/depth:" + std::to_string(position.depth);
        benchmark::RegisterBenchmark(("search/shipped/" + name + depth).c_str(), shippedSearch,
                                     position)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("search/reference/" + name + depth).c_str(), referenceSearch,
                                     position)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("search/table/" + name + depth).c_str(), tableSearch,
                                     position)
            ->Unit(benchmark::kMillisecond);
    }
    for (const Position& position : tablePositions())
        benchmark::RegisterBenchmark(
            ("search/table/" + position.name + "/depth:" + std::to_string(position.depth)).c_str(),
            tableSearch, position)
            ->Unit(benchmark::kMillisecond);
    // Registers each position twice in a row, so that game/open-5/depth:10/packed and
    // game/open-5/depth:10/board stand next to each other in the output.
    for (const Position& position : gamePositions())
        for (const bool packed : {true, false})
            benchmark::RegisterBenchmark(("game/" + position.name +
                                          "/depth:" + std::to_string(position.depth) +
                                          (packed ? "/packed" : "/board"))
                                             .c_str(),
                                         gameSearch, position, packed)
                ->Unit(benchmark::kMillisecond);
    // std::unique drops only neighbouring duplicates, hence the sort before it. With 8 hardware
    // threads the list is 1, 2, 4, 8; with 6 it is 1, 2, 4, 6, 8. Counts above the hardware's are
    // still run.
    std::vector<std::int64_t> threads{1, 2, 4, 8, lattix::hardwareThreads()};
    std::sort(threads.begin(), threads.end());
    threads.erase(std::unique(threads.begin(), threads.end()), threads.end());
    // These positions are gone when the loop ends, before any benchmark runs; RegisterBenchmark()
    // keeps its own copies of the name and the position. Depth 25 is one more than the 24 lines of
    // the 4 × 4 board.
    for (const Position& position :
         {Position{"open-4-solved", 4, {}, 25}, Position{"open-5", 5, {}, 10}}) {
        benchmark::internal::Benchmark* b = benchmark::RegisterBenchmark(
            ("threads/" + position.name + "/depth:" + std::to_string(position.depth)).c_str(),
            threadsSearch, position);
        // Wall time, because the CPU time measured by default is that of the main thread and would
        // leave out what the other threads do.
        b->ArgName("threads")->UseRealTime()->Unit(benchmark::kMillisecond);
        for (const std::int64_t n : threads)
            b->Arg(n);
    }
}

} // namespace

// The benchmarks are registered at run time, so they must be in place before
// RunSpecifiedBenchmarks(). Initialize() takes the library's own options out of argv; whatever
// remains is reported as unrecognised and ends the program with status 1 before anything is
// measured.
int main(int argc, char** argv) {
    registerAll();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
