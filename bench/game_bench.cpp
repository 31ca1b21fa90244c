// Whole games of 5 × 5 dots: the computer with the exact endgame at 1 s a move against the
// plain search, and the review of a 40-move game with a minute for each position. Each runs
// once: a run takes minutes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "ai/engine.h"
#include "ai/tables/memory_plan.h"
#include "board/board.h"
#include "game/game_record.h"
#include "game/review.h"

namespace {

constexpr std::int32_t kSize = 5;
constexpr std::int32_t kThreads = 4;
constexpr std::int32_t kProvenLinesLeft = 32; // every move from here on should be proven
constexpr std::int32_t kRandomMoves = 4;      // so that no two games are the same

// The computer's engine of lattix --threads 4 --exact-endgame.
lattix::SearchSettings exactEndgameSettings() {
    lattix::SearchSettings settings =
        lattix::programSearchSettings(kThreads, lattix::kTableForBoard);
    settings.exactEndgame = true;
    return settings;
}

// Games of the computer, with the exact endgame and a second a move, against the plain search
// on one thread at a tenth of a second; the computer moves second in every other game. Counts
// the computer's moves with at most kProvenLinesLeft lines left, those of them it played without
// a proof, and those of these with kProvenLinesLeft lines left.
void exactEndgameGames(benchmark::State& state) {
    const std::int32_t games = std::int32_t(state.range(0));
    for (auto _ : state) {
        std::int64_t moves = 0;
        std::int64_t unproven = 0;
        std::int64_t unprovenAtFirst = 0; // of those, with kProvenLinesLeft lines left exactly
        for (std::int32_t game = 0; game < games; ++game) {
            lattix::Engine computer(exactEndgameSettings());
            lattix::Engine opponent(lattix::programSearchSettings(1, lattix::kTableForBoard));
            lattix::Board board(kSize);
            std::mt19937 rng{std::uint32_t(game)};
            for (std::int32_t k = 0; k < kRandomMoves; ++k) {
                const auto free = board.freeIndices();
                board.play(free[std::size_t(rng() % free.size())]);
            }
            const std::int32_t computerSide = game % 2;
            while (board.freeCount() > 0) {
                const std::int32_t side = board.current();
                if (side == computerSide) {
                    const lattix::ThinkResult result = computer.think(board, side, 40, 1000);
                    if (board.freeCount() <= kProvenLinesLeft) {
                        ++moves;
                        unproven += result.solved ? 0 : 1;
                        unprovenAtFirst +=
                            !result.solved && board.freeCount() == kProvenLinesLeft ? 1 : 0;
                    }
                    board.play(result.bestMove);
                } else {
                    board.play(opponent.think(board, side, 6, 100).bestMove);
                }
            }
        }
        state.counters["moves"] = double(moves);
        state.counters["unproven"] = double(unproven);
        state.counters["unproven_at_32"] = double(unprovenAtFirst);
    }
}

// A game of the plain search at depth 8 against itself, as lattix-analyse played it.
const std::vector<std::string> kGame40 = {
    "B1-B2", "A2-B2", "A3-B3", "A4-B4", "B4-B5", "C1-C2", "C4-C5", "C2-D2", "D4-D5", "D2-E2",
    "E3-E4", "C3-C4", "D1-E1", "D3-D4", "D2-D3", "B3-C3", "E4-E5", "A1-B1", "A1-A2", "C3-D3",
    "C4-D4", "C2-C3", "C5-D5", "A5-B5", "A4-A5", "D1-D2", "E1-E2", "C1-D1", "B3-B4", "A3-A4",
    "B4-C4", "B5-C5", "B2-C2", "B1-C1", "A2-A3", "B2-B3", "D3-E3", "E2-E3", "D4-E4", "D5-E5"};

// lattix-analyse --threads 4 --review --time MS of that game: how many of its moves come out
// exact.
void review(benchmark::State& state) {
    const lattix::Board names(kSize);
    lattix::GameRecord record{kSize, {}};
    for (const std::string& text : kGame40)
        record.moves.push_back(names.lineFromText(text));
    for (auto _ : state) {
        lattix::SearchSettings settings =
            lattix::programSearchSettings(kThreads, lattix::kTableForBoard);
        settings.purpose = lattix::MemoryPurpose::Analysis;
        settings.boardSize = kSize;
        lattix::Engine engine(settings);
        std::int64_t exact = 0;
        for (const lattix::MoveReview& move :
             lattix::reviewGame(engine, record, std::int32_t(state.range(0))))
            exact += move.certainty == lattix::Certainty::exact ? 1 : 0;
        state.counters["exact"] = double(exact);
    }
}

} // namespace

BENCHMARK(exactEndgameGames)
    ->Name("exact_endgame/5x5_games")
    ->Arg(6)
    ->Arg(60)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();
BENCHMARK(review)
    ->Name("review/5x5_40_moves")
    ->Arg(2000)
    ->Arg(60000)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();
