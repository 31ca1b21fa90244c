// The table shared by the search threads: an entry that one thread reads while others write
// it is either the whole entry of the key asked for or nothing.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <thread>
#include <vector>

#include "ai/tables/transposition_table.h"
#include "ai/tables/zeroed_memory.h"
#include "ai/threads/busy_positions.h"

namespace lattix {
namespace {

// Keys that all fall into bucket 0 of a table of any size, each with a value, move, depth and
// bound of its own, so that a reader can tell every one of them from the others and from a mix.
std::uint64_t keyOf(std::uint32_t k) {
    return (std::uint64_t(k) + 1) * 0x9E37'79B9'0000'0000u;
}
std::int32_t valueOf(std::uint64_t key) {
    return std::int32_t(key >> 41) - 0x40'0000;
}
std::uint16_t moveOf(std::uint64_t key) {
    return std::uint16_t((key >> 32 & 0xFFF) | 1);
}
std::int32_t depthOf(std::uint64_t key) {
    return std::int32_t(key >> 44 & 0xFFF);
}
TranspositionTable::Bound boundOf(std::uint64_t key) {
    return TranspositionTable::Bound((key >> 36) % 3);
}

TEST(SharedTable, EntriesOfOneBucketWrittenByManyThreadsAreReadWholeOrNotAtAll) {
    TranspositionTable table(1);
    ASSERT_EQ(keyOf(0) & (table.bucketCount() - 1), 0u);
    constexpr std::uint32_t kKeys = 12; // three times the ways of a bucket
    constexpr int kWriters = 3;
    constexpr int kReaders = 3;
    constexpr int kRounds = 200'000;
    std::atomic<bool> go{false};
    std::atomic<std::int64_t> found{0};
    std::atomic<std::int64_t> wrong{0};
    std::vector<std::thread> threads;
    for (int w = 0; w < kWriters; ++w)
        threads.emplace_back([&, w] {
            while (!go.load())
                std::this_thread::yield();
            for (int round = 0; round < kRounds; ++round) {
                const std::uint64_t key = keyOf(std::uint32_t(round * kWriters + w) % kKeys);
                table.store(key, valueOf(key), boundOf(key), (key >> 35 & 1) != 0, depthOf(key),
                            round, moveOf(key));
            }
        });
    for (int r = 0; r < kReaders; ++r)
        threads.emplace_back([&, r] {
            while (!go.load())
                std::this_thread::yield();
            std::int64_t hits = 0;
            std::int64_t bad = 0;
            for (int round = 0; round < kRounds; ++round) {
                const std::uint64_t key = keyOf(std::uint32_t(round + r) % kKeys);
                const auto entry = table.find(key);
                if (!entry)
                    continue;
                ++hits;
                bad += entry->value != valueOf(key) || entry->move != moveOf(key) ||
                       entry->depth != depthOf(key) || entry->bound() != boundOf(key) ||
                       entry->complete() != ((key >> 35 & 1) != 0);
            }
            found += hits;
            wrong += bad;
        });
    go = true;
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_GT(found.load(), 0) << "the readers met no entry: the test tested nothing";
    // Afterwards the bucket holds whole entries of its keys only.
    for (std::uint32_t k = 0; k < kKeys; ++k) {
        if (const auto entry = table.find(keyOf(k))) {
            EXPECT_EQ(entry->value, valueOf(keyOf(k)));
        }
    }
}

// An entry gives back what was stored, to the ends of its fields' ranges, and refuses what
// they cannot hold. A store without a move (a node whose moves all stayed at alpha) keeps the
// move that the key's entry had.
TEST(SharedTable, EntryKeepsItsFieldsAndAStoreWithoutAMoveKeepsTheKeysMove) {
    using Entry = TranspositionTable::Entry;
    TranspositionTable table(1);
    const std::uint64_t key = 0x0123'4567'89AB'CDEFu;
    for (const std::int32_t value : {-Entry::kValueLimit + 1, -1, 0, Entry::kValueLimit - 1}) {
        ASSERT_TRUE(
            table.store(key, value, TranspositionTable::Upper, true, Entry::kMaxDepth, 9, 1301));
        const auto entry = table.find(key);
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->value, value);
        EXPECT_EQ(entry->move, 1301);
        EXPECT_EQ(entry->depth, Entry::kMaxDepth);
        EXPECT_EQ(entry->bound(), TranspositionTable::Upper);
        EXPECT_TRUE(entry->complete());
    }

    ASSERT_TRUE(table.store(key, 5, TranspositionTable::Lower, false, 7, 20, 0));
    EXPECT_EQ(table.find(key)->move, 1301);
    EXPECT_EQ(table.find(key)->value, 5);
    ASSERT_TRUE(table.store(key, 5, TranspositionTable::Lower, false, 7, 20, 12));
    EXPECT_EQ(table.find(key)->move, 12);

    const std::uint64_t other = key + 1;
    ASSERT_TRUE(table.store(other, 5, TranspositionTable::Exact, false, 7, 20, 0));
    EXPECT_EQ(table.find(other)->move, 0);

    for (const auto& [value, depth] : std::vector<std::pair<std::int32_t, std::int32_t>>{
             {Entry::kValueLimit, 1}, {-Entry::kValueLimit, 1}, {0, Entry::kMaxDepth + 1}}) {
        const std::uint64_t refused = key + 2 + std::uint64_t(depth);
        EXPECT_FALSE(table.store(refused, value, TranspositionTable::Exact, false, depth, 1, 3));
        EXPECT_FALSE(table.find(refused)) << value << " at depth " << depth;
    }
}

TEST(SharedTable, SizeIsTheLargestPowerOfTwoOfBucketsThatFits) {
    for (const auto& [mebibytes, bytes] : std::vector<std::pair<std::int32_t, std::size_t>>{
             {1, 1u << 20}, {3, 2u << 20}, {16, 16u << 20}, {100, 64u << 20}}) {
        const TranspositionTable table(mebibytes);
        EXPECT_EQ(table.byteCount(), bytes) << mebibytes << " MiB";
    }
}

// Small blocks come from the heap, large ones are mapped and moved to a large-page boundary:
// either way the block starts a cache line and every byte of it is zero and ours to write.
TEST(ZeroedMemoryBlock, IsAlignedZeroedAndWritableToItsEnd) {
    for (const std::size_t bytes : {std::size_t(64), std::size_t(100'000), std::size_t(2) << 20,
                                    (std::size_t(5) << 20) + 64}) {
        const ZeroedMemory memory(bytes);
        const auto* first = static_cast<const unsigned char*>(memory.data());
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(first) % 64, 0u) << bytes;
        std::size_t nonzero = 0;
        for (std::size_t k = 0; k < bytes; k += 4096)
            nonzero += first[k] != 0;
        nonzero += first[bytes - 1] != 0;
        EXPECT_EQ(nonzero, 0u) << bytes;
        auto* bytesOf = static_cast<unsigned char*>(memory.data());
        bytesOf[0] = 1;
        bytesOf[bytes - 1] = 1;
        EXPECT_EQ(first[0] + first[bytes - 1], 2) << bytes;
    }
}

// The memory resident in this process, from the system's count of its pages.
std::size_t residentBytes() {
    std::ifstream statm("/proc/self/statm");
    std::size_t size = 0;
    std::size_t resident = 0;
    statm >> size >> resident;
    return resident * std::size_t(sysconf(_SC_PAGESIZE));
}

// Backed at once, a block is resident before it is used: the first search through a table does
// not wait for the system to put memory behind each page. Otherwise the pages cost nothing until
// they are touched.
TEST(ZeroedMemoryBlock, IsResidentAtOnceOnlyWhenAskedTo) {
    constexpr std::size_t kBytes = std::size_t(64) << 20;
    for (const bool atOnce : {true, false}) {
        const std::size_t before = residentBytes();
        const ZeroedMemory memory(kBytes, atOnce ? Backing::AtOnce : Backing::OnFirstTouch);
        const std::size_t after = residentBytes();
        const std::size_t grown = after > before ? after - before : 0;
        if (atOnce)
            EXPECT_GE(grown, kBytes - (std::size_t(1) << 20));
        else
            EXPECT_LT(grown, kBytes / 4);
        EXPECT_EQ(static_cast<const unsigned char*>(memory.data())[kBytes - 1], 0) << atOnce;
    }
}

// Released, a block reads as zeros again and gives its memory back to the system: a mapped one
// is no longer resident; a small one from the heap is zeroed in place.
TEST(ZeroedMemoryBlock, ReleasedIsZeroAndNoLongerResident) {
    constexpr std::size_t kLarge = std::size_t(32) << 20;
    for (const std::size_t bytes : {std::size_t(100'000), kLarge}) {
        ZeroedMemory memory(bytes, Backing::AtOnce);
        auto* first = static_cast<unsigned char*>(memory.data());
        for (std::size_t k = 0; k < bytes; k += 4096)
            first[k] = 1;
        first[bytes - 1] = 1;
        const std::size_t before = residentBytes();
        memory.release();
        const std::size_t after = residentBytes();
        if (bytes == kLarge) {
            EXPECT_GE(before > after ? before - after : 0, kLarge - (std::size_t(1) << 20));
        }
        std::size_t nonzero = 0;
        for (std::size_t k = 0; k < bytes; k += 4096)
            nonzero += first[k] != 0;
        EXPECT_EQ(nonzero + first[bytes - 1], 0u) << bytes;
    }
}

#ifdef __linux__
std::size_t threadCount() {
    return std::size_t(std::distance(std::filesystem::directory_iterator("/proc/self/task"),
                                     std::filesystem::directory_iterator()));
}

// Reserved, a block is refused at once if it is too large, but has its pages backed only by
// back(): then every page is resident, whether one thread backs it or several side by side,
// and none of those threads is left once back() returns (a joined thread may stay listed for a
// moment, until the kernel has reaped it).
TEST(ZeroedMemoryBlock, IsResidentOnceBackedByThreadsThatAreAllJoined) {
    constexpr std::size_t kBytes = (std::size_t(48) << 20) + 4096;
    std::thread([] {}).join(); // lets a sanitizer start its own threads before the count
    const std::size_t threadsBefore = threadCount();
    for (const std::int32_t threads : {1, 3, 64}) {
        const std::size_t before = residentBytes();
        const auto grown = [&] {
            const std::size_t now = residentBytes();
            return now > before ? now - before : 0;
        };
        ZeroedMemory memory(kBytes, Backing::Reserved);
        EXPECT_LT(grown(), kBytes / 4) << threads;
        memory.back(threads);
        EXPECT_GE(grown(), kBytes - (std::size_t(1) << 20)) << threads;
        const auto* bytes = static_cast<const unsigned char*>(memory.data());
        std::size_t nonzero = 0;
        for (std::size_t k = 0; k < kBytes; k += 4096)
            nonzero += bytes[k] != 0;
        EXPECT_EQ(nonzero + bytes[kBytes - 1], 0u) << threads;
        for (int wait = 0; wait < 1000 && threadCount() != threadsBefore; ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_EQ(threadCount(), threadsBefore) << threads;
    }
}
#endif

// A table replaced by a larger one is empty, with the new size, and keeps what is stored next.
TEST(TableReplaced, IsEmptyWithItsNewSize) {
    TranspositionTable table(1);
    const std::uint64_t key = keyOf(7);
    ASSERT_TRUE(table.store(key, 5, TranspositionTable::Exact, false, 3, 100, 9));
    ASSERT_TRUE(table.find(key));
    table.replace(4, Backing::OnFirstTouch);
    EXPECT_EQ(table.byteCount(), std::size_t(4) << 20);
    EXPECT_FALSE(table.find(key));
    ASSERT_TRUE(table.store(key, 6, TranspositionTable::Exact, false, 3, 100, 9));
    EXPECT_EQ(table.find(key)->value, 6);
}

// A mark is a hint kept in one slot per key: a key that shares the slot takes it over, and
// only the key that holds the slot clears it on leaving.
TEST(BusyPositionsMarks, AKeyIsSearchedFromEnterToLeaveUnlessItsSlotIsTakenOver) {
    const auto positions = std::make_unique<BusyPositions>();
    const std::uint64_t key = 0x1234'5678'9ABC'DEF0u;
    const std::uint64_t sharesItsSlot = key + BusyPositions::kSlots;
    const std::uint64_t elsewhere = key + 1;
    EXPECT_FALSE(positions->searched(key));
    positions->enter(key);
    positions->enter(elsewhere);
    EXPECT_TRUE(positions->searched(key));
    EXPECT_FALSE(positions->searched(sharesItsSlot));
    positions->leave(sharesItsSlot); // not its slot's holder: nothing changes
    EXPECT_TRUE(positions->searched(key));
    positions->enter(sharesItsSlot);
    EXPECT_FALSE(positions->searched(key));
    EXPECT_TRUE(positions->searched(sharesItsSlot));
    positions->leave(key); // taken over meanwhile: the new holder stays
    EXPECT_TRUE(positions->searched(sharesItsSlot));
    positions->leave(sharesItsSlot);
    EXPECT_FALSE(positions->searched(sharesItsSlot));
    EXPECT_TRUE(positions->searched(elsewhere));
}

} // namespace
} // namespace lattix
