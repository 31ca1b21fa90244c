// The exact solver (the value of every move at the depth of every line left) on fixed
// positions: the 4 × 4 opening, 5 × 5 dots with 24 to 34 lines left, and 6 × 6 dots, each
// reached by random lines that open no quad for capture, at 1 and 4 threads and every
// hardware thread.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "ai/engine.h"
#include "ai/solver/solver.h"
#include "ai/tables/memory_plan.h"
#include "ai/threads/search_pool.h"
#include "board/board.h"

namespace {

constexpr std::int32_t kLongTime = 3'600'000;

struct Position {
    std::int32_t size;
    std::vector<std::int32_t> lines; // drawn in order from the empty board
};

// Each run gets a searcher of its own, so that no run profits from another's table.
void solver(benchmark::State& state, const Position& position) {
    const std::int32_t threads =
        state.range(0) > 0 ? std::int32_t(state.range(0)) : lattix::hardwareThreads();
    for (auto _ : state) {
        lattix::Board board(position.size);
        for (const std::int32_t line : position.lines)
            board.play(line);
        // As lattix-analyse --solve builds it: the solver's table of its own size.
        lattix::SearchPool pool(threads);
        pool.start();
        lattix::Solver solver(lattix::memoryPlan(lattix::MemoryPurpose::AnalysisSolve,
                                                 position.size, threads, lattix::kTableForBoard,
                                                 false)
                                  .solverMebibytes,
                              lattix::Backing::OnFirstTouch, threads);
        const lattix::MoveValues values =
            solver.valueEveryMove(pool, board, board.freeCount(), kLongTime);
        if (!values.complete())
            state.SkipWithError("not solved");
        state.counters["nodes"] = double(values.nodeCount);
        state.counters["margin"] = values.moves.empty() ? 0.0 : values.moves.front().value / 100.0;
    }
}

const Position kOpening4{4, {}};
const Position kFive24{5, {10, 27, 28, 19, 38, 34, 6, 22, 30, 8, 32, 13, 4, 26, 0, 2}};
const Position kFive28{5, {0, 31, 8, 27, 11, 3, 6, 9, 29, 18, 17, 19}};
const Position kFive30{5, {9, 30, 31, 12, 27, 24, 34, 18, 3, 29}};
const Position kFive34{5, {20, 9, 27, 3, 5, 11}};
const Position kSix38{
    6, {15, 54, 33, 37, 10, 19, 18, 45, 23, 38, 52, 46, 56, 55, 32, 41, 21, 11, 27, 59, 0, 7}};
const Position kSix41{6,
                      {15, 54, 33, 37, 10, 19, 18, 45, 23, 38, 52, 46, 56, 55, 32, 41, 21, 11, 27}};

void threadCounts(benchmark::internal::Benchmark* bench) {
    bench->Arg(1)->Arg(4)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
}

} // namespace

BENCHMARK_CAPTURE(solver, 4x4_opening, kOpening4)->Apply(threadCounts);
BENCHMARK_CAPTURE(solver, 5x5_24_left, kFive24)->Apply(threadCounts);
BENCHMARK_CAPTURE(solver, 5x5_28_left, kFive28)->Apply(threadCounts);
BENCHMARK_CAPTURE(solver, 5x5_30_left, kFive30)->Apply(threadCounts);
BENCHMARK_CAPTURE(solver, 5x5_34_left, kFive34)->Apply(threadCounts);
BENCHMARK_CAPTURE(solver, 6x6_38_left, kSix38)->Apply(threadCounts);
BENCHMARK_CAPTURE(solver, 6x6_41_left, kSix41)->Apply(threadCounts);
