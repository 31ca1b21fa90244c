#pragma once

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "ai/tables/zeroed_memory.h"

namespace lattix {

// The exact solver's table: for a position, keyed by its drawn lines alone (SolverPosition::
// key(), which is the position itself, not a hash), two bounds on the quads still to win, net,
// for the side to move, and the move that was best there.
//
// Shared by every solver thread without a lock, as the search's own table is: an entry is two
// 64-bit words, its data and its key XOR-ed with the data, each read and written as one relaxed
// atomic; a reader whose words do not give back its key takes the entry for absent.
//
// Buckets of four entries in one cache line. Three of them keep the entries whose subtrees took
// the most work, the fourth takes the others (store()). Either of a fixed size, or grown by
// need: the whole of its most is taken at construction as address space alone, its pages backed
// as they are first touched, and it uses a part of it that doubles, at a point where no thread
// uses it (SolverGrowth), once it turned away a quarter as many entries as that part holds.
class SolverTable {
  public:
    static constexpr std::size_t kWays = 4;
    static constexpr std::size_t kBucketBytes = 64;

    struct Entry {
        std::int32_t lower = -128;
        std::int32_t upper = 127;
        std::int32_t move = -1; // in the key's image of the position; −1 for none
    };

    // The largest power of two of buckets that fits into mebibytes (at least 1).
    explicit SolverTable(std::int32_t mebibytes, Backing backing = Backing::OnFirstTouch);
    // Grown by need from the buckets of startMebibytes up to those of mostMebibytes.
    SolverTable(std::int32_t startMebibytes, std::int32_t mostMebibytes);

    // The part grown so far (the whole, at a fixed size) and the most it may grow to.
    std::size_t byteCount() const { return (grownMask_ + 1) * kBucketBytes; }
    std::size_t mostByteCount() const { return (bucketMask_ + 1) * kBucketBytes; }

    // Uses only the first buckets (a power of two, at most all it has grown to): a small solve
    // then touches few pages, each of which the system must first fill with zeros. The part in
    // use never shrinks while the table holds entries, so that a later, smaller solve still
    // finds what the earlier ones stored; made wider, it moves each entry to its bucket there,
    // as grow() does. Only while no thread solves.
    void useBuckets(std::size_t buckets);

    // The entry of key, if one is stored whole.
    bool find(std::uint64_t key, Entry& entry) const {
        const std::uint64_t* bucket = bucketOf(key);
        for (std::size_t w = 0; w < kWays; ++w) {
            const std::uint64_t data = load(bucket[2 * w + 1]);
            if ((load(bucket[2 * w]) ^ data) == key && (data & kValid) != 0) {
                entry = unpack(data);
                return true;
            }
        }
        return false;
    }
    void prefetch(std::uint64_t key) const { __builtin_prefetch(bucketOf(key)); }

    // nodes: the work of the subtree, what keeps an entry in the table. Whether it turned
    // away another position's entry.
    bool store(std::uint64_t key, const Entry& entry, std::int64_t nodes);

    // What the threads turned away, each counted now and then by its own.
    void noteTurnedAway(std::int64_t entries) {
        turnedAway_.fetch_add(entries, std::memory_order_relaxed);
    }
    // Whether it should grow: it turned away a quarter as many entries as its part in use
    // holds (sooner costs memory, later nodes: docs/solver.md), that part is all it has grown
    // to, and it may grow further.
    bool full() const {
        return usedMask_ == grownMask_ && grownMask_ < bucketMask_ &&
               turnedAway_.load(std::memory_order_relaxed) >=
                   std::int64_t((usedMask_ + 1) * kWays / kFullShare);
    }
    // Doubles the part in use, each entry moved to its bucket there. Only while no thread
    // uses the table.
    void grow();
    // Gives the system back its pages, every entry gone, and shrinks it to its start. Only
    // while no thread solves.
    void release();

    // Forgets every entry. Only while no thread solves.
    void clear();

  private:
    static constexpr std::uint64_t kValid = std::uint64_t(1) << 63;
    static constexpr std::size_t kLast = kWays - 1; // the slot for what the others turn away
    static constexpr int kMostWork = 63;
    static constexpr std::size_t kFullShare = 4;

    static std::uint64_t load(const std::uint64_t& word) {
        return std::atomic_ref<const std::uint64_t>(word).load(std::memory_order_relaxed);
    }
    static void put(std::uint64_t& word, std::uint64_t value) {
        std::atomic_ref<std::uint64_t>(word).store(value, std::memory_order_relaxed);
    }
    std::uint64_t* bucketOf(std::uint64_t key) const {
        return words_ + 2 * kWays * bucketIndex(key, usedMask_);
    }
    // Bounds as bytes, the move plus 1, the work's bit length, and the valid bit.
    static std::uint64_t pack(const Entry& entry, int work) {
        return std::uint64_t(std::uint8_t(entry.lower)) |
               std::uint64_t(std::uint8_t(entry.upper)) << 8 |
               std::uint64_t(std::uint8_t(entry.move + 1)) << 16 | std::uint64_t(work) << 24 |
               kValid;
    }
    static Entry unpack(std::uint64_t data) {
        return {std::int8_t(data & 0xFF), std::int8_t(data >> 8 & 0xFF),
                std::int32_t(data >> 16 & 0xFF) - 1};
    }
    static int workOf(std::uint64_t data) { return int(data >> 24 & 0xFF); }
    static std::uint64_t withWork(std::uint64_t data, int work) {
        return (data & ~(std::uint64_t(0xFF) << 24)) | std::uint64_t(work) << 24;
    }
    static void write(std::uint64_t* bucket, std::size_t slot, std::uint64_t key,
                      std::uint64_t data) {
        put(bucket[2 * slot], key ^ data);
        put(bucket[2 * slot + 1], data);
    }

    std::size_t bucketIndex(std::uint64_t key, std::size_t mask) const {
        // The key is the lines themselves: mixed, so that near positions spread out.
        const std::uint64_t hash = (key ^ (key >> 29)) * 0x9E3779B97F4A7C15ull;
        return (hash >> 20) & mask;
    }

    // Moves every entry of the part in use to its bucket in the wider part of mask, and uses that.
    void widen(std::size_t mask);

    ZeroedMemory memory_;
    std::uint64_t* words_;
    std::size_t bucketMask_; // of the whole block
    std::size_t startMask_;  // of the part it starts with
    std::size_t grownMask_;  // of the part grown to
    std::size_t usedMask_;   // of the part the solve uses: grownMask_ at most
    // Whether a solve may have stored entries since it was made, cleared or released.
    bool holdsEntries_ = false;
    std::atomic<std::int64_t> turnedAway_{0}; // since it last grew
};

} // namespace lattix
