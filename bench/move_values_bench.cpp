// The value of every move against the plain search: on the solve of the 4 × 4 opening (the
// first player loses by 3 whichever of the 24 lines it draws), and in a middle of a game.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "ai/engine.h"
#include "ai/search/move_values.h"
#include "ai/search/searcher.h"
#include "board/board.h"
#include "tests/support/pooled_searcher.h"

namespace {

constexpr std::int32_t kLongTime = 3'600'000;
constexpr std::int32_t kLines = 24;

// Each run gets a searcher of its own, so that no run profits from another's table.
void plainSolve(benchmark::State& state) {
    for (auto _ : state) {
        lattix::Board board(4);
        lattix::test::PooledSearcher searcherPool;
        lattix::Searcher& searcher = searcherPool.searcher;
        searcher.board = &board;
        searcher.aiPlayer = 0;
        benchmark::DoNotOptimize(searcher.think(kLines + 1, kLongTime));
        state.counters["nodes"] = double(searcher.nodeCount);
    }
}

// Through the engine, which takes the exact solver at the depth of every line left.
void everyMoveSolved(benchmark::State& state) {
    for (auto _ : state) {
        lattix::Board board(4);
        lattix::Engine engine;
        const lattix::MoveValues values = engine.valueEveryMove(board, 0, kLines, kLongTime);
        if (values.bestCount() != kLines || values.moves.front().value != -300)
            state.SkipWithError("the 4 x 4 opening is not a loss by 3 for every move");
        state.counters["nodes"] = double(values.nodeCount);
    }
}

// A middle of the game without symmetry, where every move's position is searched: the 6 × 6
// board after A1-B1 and B2-C2, to depth 7, the plain search against the value of every move on
// one thread and on four.
void playTwoMoves(lattix::Board& board) {
    board.play(board.lineFromText("A1-B1"));
    board.play(board.lineFromText("B2-C2"));
}
void plainMiddle(benchmark::State& state) {
    for (auto _ : state) {
        lattix::Board board(6);
        playTwoMoves(board);
        lattix::test::PooledSearcher searcherPool({1});
        lattix::Searcher& searcher = searcherPool.searcher;
        searcher.board = &board;
        searcher.aiPlayer = board.current();
        benchmark::DoNotOptimize(searcher.think(7, kLongTime));
        state.counters["nodes"] = double(searcher.nodeCount);
    }
}

void everyMoveMiddle(benchmark::State& state) {
    for (auto _ : state) {
        lattix::Board board(6);
        playTwoMoves(board);
        lattix::test::PooledSearcher searcherPool({std::int32_t(state.range(0))});
        lattix::Searcher& searcher = searcherPool.searcher;
        searcher.board = &board;
        searcher.aiPlayer = board.current();
        const lattix::MoveValues values = lattix::valueEveryMove(searcher, 7, kLongTime);
        if (!values.complete())
            state.SkipWithError("a move was left without its value");
        state.counters["nodes"] = double(values.nodeCount);
    }
}

BENCHMARK(plainMiddle)->Name("moves/plain/6-after-2/depth:7")->Unit(benchmark::kMillisecond);
BENCHMARK(everyMoveMiddle)
    ->Name("moves/every-move/6-after-2/depth:7")
    ->Arg(1)
    ->Arg(4)
    ->ArgName("threads")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(plainSolve)->Name("solve/plain/open-4/depth:25")->Unit(benchmark::kMillisecond);
BENCHMARK(everyMoveSolved)->Name("solve/every-move/open-4/depth:24")->Unit(benchmark::kMillisecond);

} // namespace
