// The table's memory: how long backing it takes with one thread and with several, and whether
// the first search of a fresh searcher, its table backed before its time starts, goes as fast
// as a search on a table that has been used before.
//
//   build/release/bench/lattix_bench --benchmark_filter='^table/'
//       --benchmark_repetitions=5 --benchmark_report_aggregates_only=true  (one line)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ai/engine.h"
#include "ai/search/searcher.h"
#include "ai/tables/memory_plan.h"
#include "ai/tables/zeroed_memory.h"
#include "board/board.h"
#include "tests/support/pooled_searcher.h"

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// A block reserved as the programs' tables are, then backed: only back() is timed.
void backTable(benchmark::State& state) {
    const std::size_t bytes = std::size_t(state.range(0)) << 20;
    const auto threads = std::int32_t(state.range(1));
    for (auto _ : state) {
        lattix::ZeroedMemory memory(bytes, lattix::Backing::Reserved);
        const Clock::time_point start = Clock::now();
        memory.back(threads);
        state.SetIterationTime(secondsSince(start));
    }
}

struct Search {
    std::int32_t size;
    std::int32_t depth;
};

// think() to the depth as the programs' first search: a new searcher of the programs' settings,
// its table sized for the board; the time is the think's own, from the start of its time limit,
// as the first computer move of a game sees it. untouched: the table left to be backed as the
// search first touches its pages, as the searchers of the tests do.
void firstThink(benchmark::State& state, Search search, bool untouched) {
    const auto threads = std::int32_t(state.range(0));
    lattix::SearchSettings settings =
        lattix::programSearchSettings(threads, lattix::kTableForBoard);
    if (untouched)
        settings.tableBacking = lattix::Backing::OnFirstTouch;
    lattix::Board board(search.size);
    for (auto _ : state) {
        state.PauseTiming();
        auto pooled = std::make_unique<lattix::test::PooledSearcher>(settings);
        lattix::Searcher* searcher = &pooled->searcher;
        searcher->board = &board;
        searcher->aiPlayer = board.current();
        searcher->prepareTable(board.size()); // what think() does before its time starts
        state.ResumeTiming();
        const Clock::time_point start = Clock::now();
        benchmark::DoNotOptimize(searcher->think(search.depth, 3'600'000));
        state.SetIterationTime(secondsSince(start));
        state.counters["nodes"] = double(searcher->nodeCount);
        state.PauseTiming();
        pooled.reset();
        state.ResumeTiming();
    }
}

// The same search on a table that a search has used before, emptied, by the searcher that
// searched before, whose killer moves order its moves from the last search on, so that the
// nodes differ a little from firstThink()'s.
void warmThink(benchmark::State& state, Search search) {
    const auto threads = std::int32_t(state.range(0));
    lattix::Board board(search.size);
    lattix::test::PooledSearcher searcherPool(
        lattix::programSearchSettings(threads, lattix::kTableForBoard));
    lattix::Searcher& searcher = searcherPool.searcher;
    searcher.board = &board;
    searcher.aiPlayer = board.current();
    searcher.think(search.depth, 3'600'000);
    for (auto _ : state) {
        state.PauseTiming();
        searcher.clearTable();
        state.ResumeTiming();
        const Clock::time_point start = Clock::now();
        benchmark::DoNotOptimize(searcher.think(search.depth, 3'600'000));
        state.SetIterationTime(secondsSince(start));
        state.counters["nodes"] = double(searcher.nodeCount);
    }
}

void registerAll() {
    std::vector<std::int64_t> threads{1, 2, 4, lattix::hardwareThreads()};
    std::sort(threads.begin(), threads.end());
    threads.erase(std::unique(threads.begin(), threads.end()), threads.end());
    benchmark::internal::Benchmark* back = benchmark::RegisterBenchmark("table/back", backTable);
    back->ArgNames({"MiB", "threads"})->UseManualTime()->Unit(benchmark::kMillisecond);
    for (const std::int64_t mebibytes : {16, 64, 256})
        for (const std::int64_t n : threads)
            back->Args({mebibytes, n});
    for (const Search search : {Search{4, 14}, Search{5, 10}, Search{6, 8}}) {
        const std::string name = std::to_string(search.size) + "x" + std::to_string(search.size) +
                                 "/depth:" + std::to_string(search.depth);
        for (const std::int64_t n : {std::int64_t(1), std::int64_t(lattix::hardwareThreads())}) {
            benchmark::RegisterBenchmark(("table/first_think/" + name).c_str(), firstThink, search,
                                         false)
                ->ArgName("threads")
                ->Arg(n)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(("table/warm_think/" + name).c_str(), warmThink, search)
                ->ArgName("threads")
                ->Arg(n)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(("table/untouched_think/" + name).c_str(), firstThink,
                                         search, true)
                ->ArgName("threads")
                ->Arg(n)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
        }
    }
}

// Registered before main() runs, beside the benchmarks of engine_bench.cpp.
const bool registered = (registerAll(), true);

} // namespace
