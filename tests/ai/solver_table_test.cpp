/*
 * Checks the solver's table from one thread: which entries a bucket keeps, what a compact slot can
 * hold, and when entries survive a change of board or size. fitBoard picks the layout from the
 * number of key bits, four entries to a bucket for 60 bits and eight for 40, and useBuckets sets
 * how much of the table is in use; store and find then work within that part. Because a store may
 * push another entry out, the tests either force the keys into one bucket, where the outcome is
 * known, or use seeded random keys and demand back only those found right after the stores.
 */
#include "ai/solver/solver_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <random>
#include <vector>

namespace lattix {
namespace {

// A key has one bit for each line of the board, and n × n dots have 2n(n − 1) lines: 2 · 6 · 5 =
// 60 here and 2 · 5 · 4 = 40 below. The two widths select the two slot layouts.
constexpr std::int32_t kWideKeys = 60;    // 6 × 6 dots
constexpr std::int32_t kCompactKeys = 40; // 5 × 5 dots
// All 40 bits set: the key of a 5 × 5 board with every line drawn.
constexpr std::uint64_t kLargestCompactKey = (std::uint64_t(1) << kCompactKeys) - 1;

struct Store {
    std::uint64_t key;
    // The work behind the entry, by which a full bucket decides what to give up.
    std::int64_t nodes;
};

struct ReplacementCase {
    const char* name;
    std::int32_t keyBits;
    std::vector<Store> stores; // in order, into one bucket
    // The two lists need not cover every stored key; one named in neither is left unchecked, as
    // keys 2 to 9 are where the most work outlasts the next most.
    std::vector<std::uint64_t> kept;
    std::vector<std::uint64_t> gone;
};

TEST(SolverTable, KeepsTheEntriesThatHoldTheMostWork) {
    constexpr std::int64_t kBig = std::int64_t(1) << 20;
    // Both amounts lie near the top of the range, yet a compact slot, whose work is a number from
    // 0 to 63, still has to rank kMost above kNextMost.
    constexpr std::int64_t kMost = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t kNextMost = std::int64_t(1) << 61;
    // The cases expect a wide bucket to guard three slots by work and overwrite the fourth, and a
    // compact one to guard six and overwrite the lesser of the last two. For example, in the third
    // case key 5 with 2 · kBig beats key 3 with 1024, key 3 drops to the last slot, and key 4 is
    // lost. The two ageing cases differ by one store: key 1, with work 2, survives keys 10 and 11
    // of work 1, but is gone after key 12.
    const std::vector<ReplacementCase> cases = {
        {"four fit", kWideKeys, {{1, kBig}, {2, kBig}, {3, kBig}, {4, 1}}, {1, 2, 3, 4}, {}},
        {"a small one displaces the last slot only",
         kWideKeys,
         {{1, kBig}, {2, kBig}, {3, kBig}, {4, 1}, {5, 1}},
         {1, 2, 3, 5},
         {4}},
        {"a big one moves the least kept to the last slot",
         kWideKeys,
         {{1, kBig}, {2, kBig}, {3, 1 << 10}, {4, 1}, {5, 2 * kBig}},
         {1, 2, 3, 5},
         {4}},
        {"a kept entry ages as small ones lose to it",
         kWideKeys,
         {{1, 2}, {2, kBig}, {3, kBig}, {10, 1}, {11, 1}},
         {1, 2, 3, 11},
         {10}},
        {"and gives way in the end",
         kWideKeys,
         {{1, 2}, {2, kBig}, {3, kBig}, {10, 1}, {11, 1}, {12, 1}},
         {2, 3, 11, 12},
         {1, 10}},
        {"a position stored again keeps its larger work",
         kWideKeys,
         {{1, kBig}, {2, kBig}, {3, kBig}, {1, 1}, {4, 1 << 10}, {5, 1 << 10}},
         {1, 2, 3, 5},
         {4}},
        {"compact: eight fit",
         kCompactKeys,
         {{1, kBig}, {2, kBig}, {3, kBig}, {4, kBig}, {5, kBig}, {6, kBig}, {7, 1}, {8, 1}},
         {1, 2, 3, 4, 5, 6, 7, 8},
         {}},
        {"compact: a small one displaces the least of the last two",
         kCompactKeys,
         {{1, kBig}, {2, kBig}, {3, kBig}, {4, kBig}, {5, kBig}, {6, kBig}, {7, 4}, {8, 1}, {9, 1}},
         {1, 2, 3, 4, 5, 6, 7, 9},
         {8}},
        {"compact: a big one moves the least kept, aged, to the last two",
         kCompactKeys,
         {{1, kBig},
          {2, kBig},
          {3, kBig},
          {4, kBig},
          {5, kBig},
          {6, 1 << 10},
          {7, 2},
          {8, 1},
          {9, 2 * kBig}},
         {1, 2, 3, 4, 5, 6, 7, 9},
         {8}},
        {"compact: the most work outlasts the next most",
         kCompactKeys,
         {{kLargestCompactKey, kMost},
          {2, kNextMost},
          {3, kNextMost},
          {4, kNextMost},
          {5, kNextMost},
          {6, kNextMost},
          {7, kNextMost},
          {8, kNextMost},
          {9, kNextMost},
          {10, kNextMost}},
         {kLargestCompactKey, 10},
         {}},
        {"compact: the last two keep the more work of what the kept turned away",
         kCompactKeys,
         {{1, kBig}, {2, kBig}, {3, kBig}, {4, kBig}, {5, kBig}, {6, kBig}, {7, kBig}, {100, 1},
          {101, 1},  {102, 1},  {103, 1},  {104, 1},  {105, 1},  {106, 1},  {107, 1},  {108, 1},
          {109, 1},  {110, 1},  {111, 1},  {112, 1},  {113, 1},  {114, 1},  {115, 1},  {116, 1},
          {117, 1},  {118, 1},  {119, 1},  {120, 1},  {121, 1},  {122, 1},  {123, 1},  {124, 1}},
         {1, 124},
         {100}},
        {"compact: a position stored again keeps its larger work",
         kCompactKeys,
         {{1, kBig},
          {2, kBig},
          {3, kBig},
          {4, kBig},
          {5, kBig},
          {6, kBig},
          {1, 1},
          {7, 1 << 10},
          {8, 1 << 10},
          {9, 1 << 10}},
         {1, 2, 3, 4, 5, 6, 8, 9},
         {7}},
    };
    for (const ReplacementCase& test : cases) {
        // Every key into one bucket: what it keeps is then the whole table.
        SolverTable table(1);
        table.fitBoard(test.keyBits);
        table.useBuckets(1);
        // Bounds derived from the key show whether find returned the right entry: key 9 must give
        // −9 and 9. The remainder stays below 16, so the bounds fit a compact slot too.
        const auto boundOf = [](std::uint64_t key) { return std::int32_t(key % 16); };
        // The order of the stores decides the outcome. A key stored twice gets the same bounds
        // both times, so only its work can differ: if key 1's second store, with work 1, lowered
        // its kBig, later stores would push it out.
        for (const Store& store : test.stores)
            table.store(store.key, {-boundOf(store.key), boundOf(store.key), 7}, store.nodes);
        for (const std::uint64_t key : test.kept) {
            SolverTable::Entry entry;
            // Entry is only worth reading after a successful find, so a miss ends the test here
            // instead of comparing fields that were not filled in.
            ASSERT_TRUE(table.find(key, entry)) << test.name << ": key " << key;
            EXPECT_EQ(entry.lower, -boundOf(key)) << test.name;
            EXPECT_EQ(entry.upper, boundOf(key)) << test.name;
            EXPECT_EQ(entry.move, 7) << test.name;
        }
        for (const std::uint64_t key : test.gone) {
            SolverTable::Entry entry;
            EXPECT_FALSE(table.find(key, entry)) << test.name << ": key " << key;
        }
    }
}

// Each field of a compact entry at its extremes on 5 × 5 dots (16 quads, 40 lines) comes back
// as it went in, beside keys at theirs, and a slot that holds nothing is never found: not even
// for the key of no line drawn, whose bits are those of an empty slot.
TEST(SolverTable, CompactEntriesGiveBackEveryFieldAndNoEmptySlot) {
    struct FieldCase {
        std::uint64_t key;
        SolverTable::Entry entry;
    };
    // Bounds run from −16 to 16, one for each quad either way, and moves from −1 to 39, the last
    // of 40 lines. The last two keys are complements of each other within 40 bits, so between them
    // each key bit is tried as 0 and as 1.
    const std::vector<FieldCase> cases = {
        {0, {-16, 16, 39}},
        {kLargestCompactKey, {16, 16, -1}},
        {std::uint64_t(1) << 39, {-16, -16, 0}},
        {0x5A5A5A5A5Aull, {0, 0, -1}},
        {0xA5A5A5A5A5ull, {-1, 1, 38}},
    };
    SolverTable table(1);
    table.fitBoard(kCompactKeys);
    ASSERT_EQ(table.entriesPerBucket(), 8u);
    table.useBuckets(1);
    for (const FieldCase& test : cases) {
        SolverTable::Entry entry;
        EXPECT_FALSE(table.find(test.key, entry)) << "key " << test.key << " before its store";
    }
    for (const FieldCase& test : cases) {
        // Ten different keys go into eight slots, so two must give way. The five tested ones carry
        // the largest work and fit the six guarded slots; the neighbours carry 1. A neighbour
        // differs only in the lowest key bit, so a find that ignored that bit could return −3, 3
        // and 5.
        table.store(test.key, test.entry, std::numeric_limits<std::int64_t>::max());
        table.store(test.key ^ 1, {-3, 3, 5}, 1); // a neighbour in the same bucket
    }
    for (const FieldCase& test : cases) {
        SolverTable::Entry entry;
        ASSERT_TRUE(table.find(test.key, entry)) << "key " << test.key;
        EXPECT_EQ(entry.lower, test.entry.lower) << "key " << test.key;
        EXPECT_EQ(entry.upper, test.entry.upper) << "key " << test.key;
        EXPECT_EQ(entry.move, test.entry.move) << "key " << test.key;
    }
}

// Every entry a compact slot can hold on up to 5 × 5 dots, at both ends of the keys, is a word
// that is not 0 and gives back each of its fields.
TEST(SolverTable, CompactEntryWordsAreNeverEmptyAndRoundTrip) {
    using solver_entries::Compact;
    for (const std::uint64_t key : {std::uint64_t(0), kLargestCompactKey}) {
        for (std::int32_t lower = -16; lower <= 16; ++lower) {
            // Starting at lower keeps lower ≤ upper, which leaves 561 pairs of bounds. With 41
            // moves, 5 amounts of work and 2 keys that makes 230,010 slots, and the ASSERTs stop
            // at the first bad one.
            for (std::int32_t upper = lower; upper <= 16; ++upper) {
                for (std::int32_t move = -1; move < kCompactKeys; ++move) {
                    for (const int work : {0, 1, 31, 62, 63}) {
                        const Compact::Slot slot = Compact::make(key, {lower, upper, move}, work);
                        const SolverTable::Entry entry = Compact::entryOf(slot);
                        // A word of 0 marks an empty slot, so no real entry may pack to it, even
                        // with key 0 and work 0.
                        ASSERT_NE(slot.word, 0u);
                        ASSERT_TRUE(Compact::holds(slot, key));
                        ASSERT_EQ(Compact::keyOf(slot), key);
                        ASSERT_EQ(Compact::workOf(slot), work);
                        ASSERT_EQ(entry.lower, lower);
                        ASSERT_EQ(entry.upper, upper);
                        ASSERT_EQ(entry.move, move);
                        // Replacing work by 63 − work flips all six of its bits, as 31 (011111)
                        // becomes 32 (100000), so a bit left over from the old value would show.
                        // Upper is read again to see that the change did not spill into it.
                        ASSERT_EQ(Compact::workOf(Compact::withWork(slot, 63 - work)), 63 - work);
                        ASSERT_EQ(Compact::entryOf(Compact::withWork(slot, 63 - work)).upper,
                                  upper);
                    }
                }
            }
        }
    }
    EXPECT_FALSE(Compact::holds({0}, 0));
}

// Another board forgets what the table held, whatever the layouts: a key names another position
// there.
TEST(SolverTable, ForgetsItsEntriesForAnotherBoard) {
    struct BoardCase {
        std::int32_t from;
        std::int32_t to;
        std::size_t entriesPerBucket;
    };
    // The first two cases switch layout, the third keeps the compact layout for a 24-line board,
    // and the last goes from 60 bits to 60: calling fitBoard empties the table even when the width
    // stays the same.
    for (const BoardCase& test :
         {BoardCase{kWideKeys, kCompactKeys, 8}, BoardCase{kCompactKeys, kWideKeys, 4},
          BoardCase{kCompactKeys, 24, 8}, BoardCase{kWideKeys, 60, 4}}) {
        SolverTable table(1);
        table.fitBoard(test.from);
        table.useBuckets(16); // as every solve does before it stores
        // 12345 is below 2^24, so the same key is valid for the narrowest board used here.
        table.store(12345, {-2, 2, 3}, 100);
        SolverTable::Entry entry;
        ASSERT_TRUE(table.find(12345, entry)) << test.from;
        table.fitBoard(test.to);
        EXPECT_EQ(table.entriesPerBucket(), test.entriesPerBucket) << test.to;
        // Looked up before useBuckets is called again, so it is fitBoard itself that must have
        // dropped the entry.
        EXPECT_FALSE(table.find(12345, entry)) << test.from << " to " << test.to;
        table.useBuckets(16);
        table.store(12345, {-2, 2, 3}, 100);
        EXPECT_TRUE(table.find(12345, entry)) << test.to;
    }
}

// Grown, every entry it held is still found, each in its bucket of the doubled part; released,
// none is, and it is back at its start.
void growsKeepingItsEntries(std::int32_t keyBits) {
    SCOPED_TRACE(keyBits);
    constexpr std::size_t kMebibyte = std::size_t(1) << 20;
    // Starts at 1 MiB and may grow to 4 MiB.
    SolverTable table(1, 4);
    table.fitBoard(keyBits);
    ASSERT_EQ(table.byteCount(), kMebibyte);
    ASSERT_EQ(table.mostByteCount(), 4 * kMebibyte);
    std::mt19937_64 rng(36);
    std::vector<std::uint64_t> keys(40'000);
    for (std::uint64_t& key : keys) {
        // Keeps the top keyBits bits of the random number, for 40 by shifting right 24, so that no
        // key has a bit beyond the board's lines.
        key = rng() >> (64 - keyBits);
        table.store(key, {-2, 4, 9}, 100);
    }
    std::vector<std::uint64_t> held;
    for (const std::uint64_t key : keys) {
        SolverTable::Entry entry;
        if (table.find(key, entry))
            held.push_back(key);
    }
    // Some of the 40,000 keys may have been pushed out, which is allowed; but if few were left,
    // the checks after growing would prove little.
    ASSERT_GT(held.size(), keys.size() / 2);
    EXPECT_FALSE(table.full());
    const std::int64_t entries =
        std::int64_t(kMebibyte / SolverTable::kBucketBytes * table.entriesPerBucket());
    // One short of a quarter must not count as full, and one more must. This also pins the count
    // at 0 beforehand: had the stores above added even 1, the table would already be full here.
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
    // Over four million is more than the entries that 4 MiB can hold, so the count is well past a
    // quarter; full() still says no because there is no size left to grow to.
    table.noteTurnedAway(std::int64_t(4 * kMebibyte));
    EXPECT_FALSE(table.full()) << "at its most";
    table.release();
    EXPECT_EQ(table.byteCount(), kMebibyte);
    for (const std::uint64_t key : held) {
        SolverTable::Entry entry;
        EXPECT_FALSE(table.find(key, entry)) << "key " << key;
    }
}

TEST(SolverTable, GrowsKeepingItsEntriesAndShrinksWhenReleased) {
    // An ASSERT that fails inside the helper ends only that call, so the other layout is still
    // tried.
    for (const std::int32_t keyBits : {kWideKeys, kCompactKeys})
        growsKeepingItsEntries(keyBits);
}

// What a solve stored stays within reach of the next, larger or smaller: the part in use widens
// with the entries moved to their buckets there, and narrows only once the table is cleared.
TEST(SolverTable, KeepsItsEntriesWithinReachFromOneSolveToTheNext) {
    for (const std::int32_t keyBits : {kWideKeys, kCompactKeys}) {
        SCOPED_TRACE(keyBits);
        SolverTable table(4);
        table.fitBoard(keyBits);
        table.useBuckets(16);
        std::mt19937_64 rng(3);
        std::vector<std::uint64_t> held;
        for (int k = 0; k < 40; ++k) {
            const std::uint64_t key = rng() >> (64 - keyBits);
            table.store(key, {-k, k, k}, 1000);
            held.push_back(key);
        }
        // Sixteen buckets have 64 wide or 128 compact slots for the 40 keys, but chance can still
        // overfill one bucket, so keys already pushed out are dropped from the list.
        std::erase_if(held, [&](std::uint64_t key) {
            SolverTable::Entry entry;
            return !table.find(key, entry);
        });
        ASSERT_GT(held.size(), 20u);
        // The 16 in the middle is the telling step: narrowing the part in use there would put
        // entries spread over 16,384 buckets out of reach. The last step then widens again from
        // what was kept.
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
}

// A table of a fixed size never asks to grow.
TEST(SolverTable, OfAFixedSizeIsNeverFull) {
    SolverTable table(1);
    // 2^40 is far beyond a quarter of what 1 MiB can hold, so only the fixed size keeps full()
    // false.
    table.noteTurnedAway(std::int64_t(1) << 40);
    EXPECT_FALSE(table.full());
}

} // namespace
} // namespace lattix
