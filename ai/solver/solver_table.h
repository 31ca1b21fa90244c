#pragma once

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "ai/solver/solver_entries.h"
#include "ai/tables/zeroed_memory.h"

namespace lattix {

// The exact solver's table: for a position, keyed by its drawn lines alone (SolverPosition::
// key(), which is the position itself, not a hash), two bounds on the quads still to win, net,
// for the side to move, and the move that was best there.
//
// Shared by every solver thread without a lock, as the search's own table is: each word of an
// entry is read and written as one relaxed atomic, and an entry is found only whole
// (ai/solver/solver_entries.h). Its buckets are one cache line each, of eight one-word entries
// while its keys fit into one word beside the data (boards of up to 5 × 5 dots), else of four
// entries of two words (fitBoard()). Most of a bucket's slots keep the entries whose subtrees took
// the most work, the rest take the others (store()). Either of a fixed size, or grown by need:
// the whole of its most is taken at construction as address space alone, its pages backed as they
// are first touched, and it uses a part of it that doubles, at a point where no thread uses it
// (SolverGrowth), once it turned away a quarter as many entries as that part holds.
class SolverTable {
  public:
    static constexpr std::size_t kBucketBytes = 64;

    using Entry = SolverEntry;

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

    // For the positions of a board of lineCount lines from now on, each line a bit of the key:
    // the compact entries where the keys fit, else the wide ones. Forgets every entry, since a key
    // names another position on another board, as release() does. Only while no thread solves.
    void fitBoard(std::int32_t lineCount);
    std::size_t entriesPerBucket() const {
        return compact_ ? solver_entries::Compact::kWays : solver_entries::Wide::kWays;
    }

    // The entry of key, if one is stored whole.
    bool find(std::uint64_t key, Entry& entry) const {
        return compact_ ? findIn<solver_entries::Compact>(key, entry)
                        : findIn<solver_entries::Wide>(key, entry);
    }
    void prefetch(std::uint64_t key) const { __builtin_prefetch(bucketOf(key)); }

    // nodes: the work of the subtree, what keeps an entry in the table. Whether it turned
    // away another position's entry.
    bool store(std::uint64_t key, const Entry& entry, std::int64_t nodes) {
        return compact_ ? storeIn<solver_entries::Compact>(key, entry, nodes)
                        : storeIn<solver_entries::Wide>(key, entry, nodes);
    }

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
                   std::int64_t((usedMask_ + 1) * entriesPerBucket() / kFullShare);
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
    static constexpr std::size_t kBucketWords = kBucketBytes / sizeof(std::uint64_t);
    static constexpr int kMostWork = 63;
    static constexpr std::size_t kFullShare = 4;

    std::uint64_t* bucketOf(std::uint64_t key) const {
        return words_ + kBucketWords * bucketIndex(key, usedMask_);
    }

    template <class Layout> bool findIn(std::uint64_t key, Entry& entry) const {
        const std::uint64_t* bucket = bucketOf(key);
        for (std::size_t way = 0; way < Layout::kWays; ++way) {
            const typename Layout::Slot slot = Layout::read(bucket, way);
            if (Layout::holds(slot, key)) {
                entry = Layout::entryOf(slot);
                return true;
            }
        }
        return false;
    }
    template <class Layout> bool storeIn(std::uint64_t key, const Entry& entry, std::int64_t nodes);
    template <class Layout> void widenIn(std::size_t mask);

    std::size_t bucketIndex(std::uint64_t key, std::size_t mask) const {
        // The key is the lines themselves: mixed, so that near positions spread out.
        const std::uint64_t hash = (key ^ (key >> 29)) * 0x9E3779B97F4A7C15ull;
        return (hash >> 20) & mask;
    }

    // Moves every entry of the part in use to its bucket in the wider part of mask, and uses that.
    void widen(std::size_t mask);

    ZeroedMemory memory_;
    std::uint64_t* words_;
    bool compact_ = false;
    std::size_t bucketMask_; // of the whole block
    std::size_t startMask_;  // of the part it starts with
    std::size_t grownMask_;  // of the part grown to
    std::size_t usedMask_;   // of the part the solve uses: grownMask_ at most
    // Whether a solve may have stored entries since it was made, cleared or released.
    bool holdsEntries_ = false;
    std::atomic<std::int64_t> turnedAway_{0}; // since it last grew
};

} // namespace lattix
