#pragma once

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>

#include "ai/tables/zeroed_memory.h"

namespace lattix {

// Results of finished subtrees, so that a position reached again by another order of moves
// is answered instead of searched again.
//
// An entry is keyed by the drawn lines, taken up to the rotations and reflections of the
// board, the side to move, the computer's side and the board size (a 64-bit hash, stored
// whole). Its value is the result that the fail-hard search
// returned, less the lead of the side to move, for the window it was searched with: an
// exact value when it lay inside the window, else a lower bound (it was at beta) or an upper
// bound (it was at alpha). It holds for the remaining depth it was searched with, or, when
// every leaf of the subtree was the end of the game, for every remaining depth at least as
// large as the one the subtree needed.
//
// Shared by every search thread without a lock. An entry is two 64-bit words, its data and
// its key XOR-ed with the data, each read and written as one relaxed atomic. A reader that
// meets an entry half written by another thread (the words of two different stores) finds
// that the words do not give back its key and takes it for absent, so no entry is ever taken
// for another position or another value.
//
// A power of two of buckets of four entries of 16 bytes, taken at construction (zero pages from
// the system, in large pages where the system has them, backed by memory at once, before the
// first search or as they are first used) and replaced only by replace(), between searches.
// Nothing is allocated during a search. A new result
// displaces the entry of least worth in its bucket: one of an earlier think first, then the one
// whose subtree took the fewest moves.
class TranspositionTable {
  public:
    static constexpr std::size_t kWays = 4; // 64 bytes: one cache line
    static constexpr std::size_t kBucketBytes = 64;

    enum Bound : std::uint8_t { Exact = 0, Lower = 1, Upper = 2 };

    // An entry as it was read: a copy, never a reference into the table.
    struct Entry {
        std::int32_t value;  // relative to the lead of the side to move
        std::uint16_t move;  // the best line in the key's image of the position, plus 1; 0: none
        std::uint16_t depth; // the remaining depth, or the depth needed when complete
        std::uint8_t info;   // bound in bits 0-1, complete in bit 2, log2 of the work above
        std::uint8_t generation;

        static constexpr std::int32_t kValueLimit = 1 << 23; // values lie strictly within
        static constexpr std::int32_t kMaxDepth = 0xFFF;
        static constexpr std::uint64_t kMoveBits = std::uint64_t(0xFFF) << 24;

        Bound bound() const { return Bound(info & 3); }
        bool complete() const { return (info & 4) != 0; }
        int work() const { return info >> 3; }

        std::uint64_t pack() const {
            return (std::uint64_t(std::uint32_t(value)) & 0xFFFFFF) | std::uint64_t(move) << 24 |
                   std::uint64_t(depth) << 36 | std::uint64_t(info) << 48 |
                   std::uint64_t(generation) << 56;
        }
        static Entry unpack(std::uint64_t data) {
            // The value's 24 bits, sign-extended.
            const std::int32_t value = std::int32_t(std::uint32_t(data << 8)) >> 8;
            return {value, std::uint16_t(data >> 24 & 0xFFF), std::uint16_t(data >> 36 & 0xFFF),
                    std::uint8_t(data >> 48), std::uint8_t(data >> 56)};
        }
    };

    // The largest power of two of buckets that fits into mebibytes, taken within
    // kMinTableMebibytes and kMaxTableMebibytes (ai/tables/memory_plan.h). Throws std::bad_alloc
    // when the system has not that much.
    explicit TranspositionTable(std::int32_t mebibytes, Backing backing = Backing::OnFirstTouch);

    std::size_t bucketCount() const { return bucketMask_ + 1; }
    std::size_t byteCount() const { return bucketCount() * kBucketBytes; }

    // The entry for key, if one is stored whole.
    std::optional<Entry> find(std::uint64_t key) const {
        const std::uint64_t* bucket = bucketOf(key);
        for (std::size_t w = 0; w < kWays; ++w) {
            const std::uint64_t data = load(bucket[2 * w + 1]);
            if ((load(bucket[2 * w]) ^ data) == key)
                return Entry::unpack(data);
        }
        return std::nullopt;
    }

    // Starts loading key's bucket into the cache, for a find() soon after.
    void prefetch(std::uint64_t key) const { __builtin_prefetch(bucketOf(key)); }

    // nodes: the moves that the subtree's search tried, its measure of value. Returns whether
    // the table changed: false when it held that result already. A search during which
    // nothing changed leaves the table as it found it, so a search of the same position just
    // like it would do the same again.
    // move: as Entry::move; 0 keeps the move stored for the key, if any.
    bool store(std::uint64_t key, std::int32_t value, Bound bound, bool complete,
               std::int32_t depth, std::int64_t nodes, std::uint16_t move);

    // Entries of earlier generations give way first. think() starts a new one, while no
    // other thread searches.
    void nextGeneration() { ++generation_; }

    // Only while no thread searches.
    void clear();
    // Forgets every entry as clear() does, and gives the system back the memory behind every
    // page, backed anew as the searches touch it. Only while no thread searches.
    void release() { memory_.release(); }

    // An empty table of mebibytes in place of this one, at the same address, for the searchers
    // that share it: only while no thread searches. Throws std::bad_alloc, the table kept as it
    // was, when the system has not that much.
    void replace(std::int32_t mebibytes, Backing backing);
    // Has the system put memory behind every page, with up to threads threads side by side
    // (ZeroedMemory::back()). Only while no thread searches.
    void back(std::int32_t threads) { memory_.back(threads); }

  private:
    static std::uint64_t load(const std::uint64_t& word) {
        return std::atomic_ref<const std::uint64_t>(word).load(std::memory_order_relaxed);
    }
    static void put(std::uint64_t& word, std::uint64_t value) {
        std::atomic_ref<std::uint64_t>(word).store(value, std::memory_order_relaxed);
    }
    std::uint64_t* bucketOf(std::uint64_t key) const {
        return words_ + 2 * kWays * (key & bucketMask_);
    }

    ZeroedMemory memory_;
    std::uint64_t* words_; // memory_ as the buckets' words
    std::size_t bucketMask_ = 0;
    std::uint8_t generation_ = 0;
};

} // namespace lattix
