#include "ai/solver/solver_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <random>
#include <vector>

namespace lattix {
namespace {

struct Store {
    std::uint64_t key;
    std::int64_t nodes;
};

struct ReplacementCase {
    const char* name;
    std::vector<Store> stores; // in order, into one bucket
    std::vector<std::uint64_t> kept;
    std::vector<std::uint64_t> gone;
};

TEST(SolverTable, KeepsTheEntriesThatHoldTheMostWork) {
    constexpr std::int64_t kBig = std::int64_t(1) << 20;
    const std::vector<ReplacementCase> cases = {
        {"four fit", {{1, kBig}, {2, kBig}, {3, kBig}, {4, 1}}, {1, 2, 3, 4}, {}},
        {"a small one displaces the last slot only",
         {{1, kBig}, {2, kBig}, {3, kBig}, {4, 1}, {5, 1}},
         {1, 2, 3, 5},
         {4}},
        {"a big one moves the least kept to the last slot",
         {{1, kBig}, {2, kBig}, {3, 1 << 10}, {4, 1}, {5, 2 * kBig}},
         {1, 2, 3, 5},
         {4}},
        {"a kept entry ages as small ones lose to it",
         {{1, 2}, {2, kBig}, {3, kBig}, {10, 1}, {11, 1}},
         {1, 2, 3, 11},
         {10}},
        {"and gives way in the end",
         {{1, 2}, {2, kBig}, {3, kBig}, {10, 1}, {11, 1}, {12, 1}},
         {2, 3, 11, 12},
         {1, 10}},
        {"a position stored again keeps its larger work",
         {{1, kBig}, {2, kBig}, {3, kBig}, {1, 1}, {4, 1 << 10}, {5, 1 << 10}},
         {1, 2, 3, 5},
         {4}},
    };
    for (const ReplacementCase& test : cases) {
        // Every key into one bucket: what it keeps is then the whole table.
        SolverTable table(1);
        table.useBuckets(1);
        for (const Store& store : test.stores)
            table.store(store.key, {-std::int32_t(store.key), std::int32_t(store.key), 7},
                        store.nodes);
        for (const std::uint64_t key : test.kept) {
            SolverTable::Entry entry;
            ASSERT_TRUE(table.find(key, entry)) << test.name << ": key " << key;
            EXPECT_EQ(entry.lower, -std::int32_t(key)) << test.name;
            EXPECT_EQ(entry.upper, std::int32_t(key)) << test.name;
            EXPECT_EQ(entry.move, 7) << test.name;
        }
        for (const std::uint64_t key : test.gone) {
            SolverTable::Entry entry;
            EXPECT_FALSE(table.find(key, entry)) << test.name << ": key " << key;
        }
    }
}

// Grown, every entry it held is still found, each in its bucket of the doubled part; released,
// none is, and it is back at its start.
TEST(SolverTable, GrowsKeepingItsEntriesAndShrinksWhenReleased) {
    constexpr std::size_t kMebibyte = std::size_t(1) << 20;
    SolverTable table(1, 4);
    ASSERT_EQ(table.byteCount(), kMebibyte);
    ASSERT_EQ(table.mostByteCount(), 4 * kMebibyte);
    std::mt19937_64 rng(36);
    std::vector<std::uint64_t> keys(40'000);
    for (std::uint64_t& key : keys) {
        key = rng() >> 4; // a key is 60 lines at most
        table.store(key, {-2, 4, 9}, 100);
    }
    std::vector<std::uint64_t> held;
    for (const std::uint64_t key : keys) {
        SolverTable::Entry entry;
        if (table.find(key, entry))
            held.push_back(key);
    }
    ASSERT_GT(held.size(), keys.size() / 2);
    EXPECT_FALSE(table.full());
    const std::int64_t entries =
        std::int64_t(kMebibyte / SolverTable::kBucketBytes * SolverTable::kWays);
    table.noteTurnedAway(entries / 4 - 1);
    EXPECT_FALSE(table.full());
    table.noteTurnedAway(1);
    EXPECT_TRUE(table.full()) << "a quarter of its entries turned away";
    for (const std::size_t grownTo : {2 * kMebibyte, 4 * kMebibyte}) {
        table.grow();
        EXPECT_EQ(table.byteCount(), grownTo);
        EXPECT_FALSE(table.full()) << "its count of entries turned away starts again";
        for (const std::uint64_t key : held) {
            SolverTable::Entry entry;
            ASSERT_TRUE(table.find(key, entry)) << "key " << key << " at " << grownTo;
            EXPECT_EQ(entry.lower, -2);
            EXPECT_EQ(entry.upper, 4);
            EXPECT_EQ(entry.move, 9);
        }
    }
    table.noteTurnedAway(std::int64_t(4 * kMebibyte));
    EXPECT_FALSE(table.full()) << "at its most";
    table.release();
    EXPECT_EQ(table.byteCount(), kMebibyte);
    for (const std::uint64_t key : held) {
        SolverTable::Entry entry;
        EXPECT_FALSE(table.find(key, entry)) << "key " << key;
    }
}

// What a solve stored stays within reach of the next, larger or smaller: the part in use widens
// with the entries moved to their buckets there, and narrows only once the table is cleared.
TEST(SolverTable, KeepsItsEntriesWithinReachFromOneSolveToTheNext) {
    SolverTable table(4);
    table.useBuckets(16);
    std::mt19937_64 rng(3);
    std::vector<std::uint64_t> held;
    for (int k = 0; k < 40; ++k) {
        const std::uint64_t key = rng() >> 4;
        table.store(key, {-k, k, k}, 1000);
        held.push_back(key);
    }
    std::erase_if(held, [&](std::uint64_t key) {
        SolverTable::Entry entry;
        return !table.find(key, entry);
    });
    ASSERT_GT(held.size(), 20u);
    for (const std::size_t buckets :
         {std::size_t(1) << 14, std::size_t(16), std::size_t(1) << 16}) {
        table.useBuckets(buckets);
        for (const std::uint64_t key : held) {
            SolverTable::Entry entry;
            EXPECT_TRUE(table.find(key, entry)) << "key " << key << " using " << buckets;
        }
    }
    table.clear();
    table.useBuckets(16);
    for (const std::uint64_t key : held) {
        SolverTable::Entry entry;
        EXPECT_FALSE(table.find(key, entry)) << "key " << key;
    }
}

// A table of a fixed size never asks to grow.
TEST(SolverTable, OfAFixedSizeIsNeverFull) {
    SolverTable table(1);
    table.noteTurnedAway(std::int64_t(1) << 40);
    EXPECT_FALSE(table.full());
}

} // namespace
} // namespace lattix
