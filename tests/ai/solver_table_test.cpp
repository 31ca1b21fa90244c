#include "ai/solver/solver_table.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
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

} // namespace
} // namespace lattix
