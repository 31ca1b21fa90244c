// The window's review searched beside it: the review of every move of the game in order, told
// from a thread of its own, stopped at once, started again; and the engine it searches with.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "game/review_search.h"

namespace lattix {
namespace {

constexpr std::int32_t kAmpleTime = 600000; // ms: a bound that only a hang reaches

// A game of the computer at depth 1 on 3 × 3 dots, which gives boxes away.
const std::vector<std::string> kGame = {"A1-B1", "A1-A2", "B3-C3", "C2-C3", "A2-A3", "A3-B3",
                                        "C1-C2", "B1-C1", "B2-B3", "B2-C2", "B1-B2", "A2-B2"};

GameRecord recordOf(std::int32_t size, const std::vector<std::string>& texts) {
    const Board board(size, 2);
    GameRecord record{size, {}};
    for (const std::string& text : texts)
        record.moves.push_back(board.lineFromText(text));
    return record;
}

// What the review's changed hears: how often, and on which threads.
class Listener {
  public:
    std::function<void()> changed() {
        return [this] {
            std::lock_guard lock(mutex_);
            ++calls_;
            threads_.push_back(std::this_thread::get_id());
            heard_.notify_all();
        };
    }

    // Takes from review until it has finished, waiting for each change, and puts what it took
    // in the game's order; false when a change does not come within the bound.
    bool takeToTheEnd(ReviewSearch& review, std::vector<MoveReview>& moves) {
        for (;;) {
            std::int32_t seen = 0;
            {
                std::lock_guard lock(mutex_);
                seen = calls_;
            }
            ReviewProgress progress = review.take();
            moves.insert(moves.end(), progress.moves.begin(), progress.moves.end());
            if (progress.finished) {
                std::sort(moves.begin(), moves.end(),
                          [](const MoveReview& a, const MoveReview& b) { return a.ply < b.ply; });
                return true;
            }
            std::unique_lock lock(mutex_);
            if (!heard_.wait_for(lock, std::chrono::seconds(60), [&] { return calls_ > seen; }))
                return false;
        }
    }

    std::int32_t calls() const {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    std::vector<std::thread::id> threads() const {
        std::lock_guard lock(mutex_);
        return threads_;
    }

  private:
    mutable std::mutex mutex_;
    std::condition_variable heard_;
    std::int32_t calls_ = 0;
    std::vector<std::thread::id> threads_;
};

class ReviewSearchSettings : public ::testing::TestWithParam<std::int32_t> {};

// Tables of its own: 64 MiB for the search on every board and a solver's table grown by need
// (the memory plan's for the review), the rest the engine's defaults.
TEST_P(ReviewSearchSettings, TakeTheGamesThreadsAndATableOfItsOwn) {
    const SearchSettings settings = reviewSearchSettings(GetParam());
    const SearchSettings defaults;
    EXPECT_EQ(settings.threads, GetParam());
    EXPECT_EQ(settings.purpose, MemoryPurpose::Review);
    for (const std::int32_t size : {2, 5, 26})
        EXPECT_EQ(memoryPlan(settings, size).searchMebibytes, 64) << size << " dots";
    EXPECT_EQ(solverMebibytes(settings), kTableByNeed);
    EXPECT_EQ(settings.tableBacking, defaults.tableBacking);
    EXPECT_EQ(settings.solverTableMebibytes, defaults.solverTableMebibytes);
    EXPECT_EQ(settings.exactEndgame, defaults.exactEndgame);
}

INSTANTIATE_TEST_SUITE_P(Threads, ReviewSearchSettings, ::testing::Values(1, 2, 4));

class ReviewSearchOnThreads : public ::testing::TestWithParam<std::int32_t> {};

TEST_P(ReviewSearchOnThreads, GivesEveryMoveAsTheReviewOfTheGameDoesFromAThreadOfItsOwn) {
    const GameRecord record = recordOf(3, kGame);
    Engine engine(reviewSearchSettings(GetParam()));
    const std::vector<MoveReview> expected = reviewGame(engine, record, kAmpleTime);
    ASSERT_EQ(expected.size(), kGame.size());

    Listener listener;
    ReviewSearch review(GetParam());
    review.start(record, kAmpleTime, listener.changed());
    std::vector<MoveReview> moves;
    ASSERT_TRUE(listener.takeToTheEnd(review, moves));
    EXPECT_FALSE(review.running());
    ASSERT_EQ(moves.size(), expected.size());
    for (std::size_t k = 0; k < moves.size(); ++k) {
        SCOPED_TRACE("ply " + std::to_string(k + 1));
        EXPECT_EQ(moves[k].ply, expected[k].ply);
        EXPECT_EQ(moves[k].player, expected[k].player);
        EXPECT_EQ(moves[k].move, kGame[k]);
        EXPECT_EQ(moves[k].certainty, expected[k].certainty);
        EXPECT_EQ(moves[k].depth, expected[k].depth);
        EXPECT_EQ(moves[k].before, expected[k].before);
        EXPECT_EQ(moves[k].after, expected[k].after);
        EXPECT_EQ(moves[k].best, expected[k].best);
    }
    EXPECT_EQ(listener.calls(), std::int32_t(kGame.size()) + 1) << "each move, then the end";
    for (const std::thread::id thread : listener.threads())
        EXPECT_NE(thread, std::this_thread::get_id());
    const ReviewProgress after = review.take();
    EXPECT_TRUE(after.moves.empty()) << "each move is taken once";
    EXPECT_TRUE(after.finished);
}

INSTANTIATE_TEST_SUITE_P(Threads, ReviewSearchOnThreads, ::testing::Values(1, 2));

struct Ending {
    const char* name;
    bool destroy; // else stop()
    friend void PrintTo(const Ending& e, std::ostream* out) { *out << e.name; }
};

class ReviewSearchEndedBy : public ::testing::TestWithParam<Ending> {};

// A move of the 5 × 5 opening takes the review's whole time: stopping ends it at once, and the
// move that it cut short is dropped.
TEST_P(ReviewSearchEndedBy, EndsAtOnceAndGivesNothingMore) {
    Listener listener;
    auto review = std::make_unique<ReviewSearch>(1);
    review->start(recordOf(5, {"A1-B1", "B2-C2"}), kAmpleTime, listener.changed());
    EXPECT_TRUE(review->running());
    while (!review->searching())
        std::this_thread::yield();
    if (GetParam().destroy) {
        review.reset();
    } else {
        review->stop();
        EXPECT_FALSE(review->running());
        const ReviewProgress progress = review->take();
        EXPECT_TRUE(progress.moves.empty());
        EXPECT_FALSE(progress.finished);
    }
    EXPECT_EQ(listener.calls(), 0);
}

INSTANTIATE_TEST_SUITE_P(Commands, ReviewSearchEndedBy,
                         ::testing::Values(Ending{"Stop", false}, Ending{"Destruction", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The stop that ended the review before is not one for the next.
TEST(ReviewSearch, StartedAgainAfterAStopReviewsTheNewGameWhole) {
    ReviewSearch review(1);
    review.start(recordOf(5, {"A1-B1"}), kAmpleTime, {});
    review.stop();
    Listener listener;
    review.start(recordOf(3, kGame), kAmpleTime, listener.changed());
    std::vector<MoveReview> moves;
    ASSERT_TRUE(listener.takeToTheEnd(review, moves));
    ASSERT_EQ(moves.size(), kGame.size());
    for (std::size_t k = 0; k < moves.size(); ++k) {
        EXPECT_EQ(moves[k].move, kGame[k]);
        EXPECT_EQ(moves[k].certainty, Certainty::exact) << kGame[k];
    }
}

} // namespace
} // namespace lattix
