#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>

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
// Fixed size: 2^18 buckets of four entries of 16 bytes, 16 MiB, taken once at construction
// (zero pages from the system, touched only as they are used). Nothing is ever allocated
// afterwards. A new result displaces the entry of least worth in its bucket: one of an
// earlier think first, then the one whose subtree took the fewest moves.
class TranspositionTable {
  public:
    static constexpr std::size_t kWays = 4; // 64 bytes: one cache line
    static constexpr std::size_t kBuckets = std::size_t(1) << 18;
    static constexpr std::size_t kEntries = kWays * kBuckets;

    enum Bound : std::uint8_t { Exact = 0, Lower = 1, Upper = 2 };

    struct Entry {
        std::uint64_t key;
        std::int32_t value;  // relative to the lead of the side to move
        std::uint16_t depth; // the remaining depth, or the depth needed when complete
        std::uint8_t info;   // bound in bits 0-1, complete in bit 2, log2 of the work above
        std::uint8_t generation;

        Bound bound() const { return Bound(info & 3); }
        bool complete() const { return (info & 4) != 0; }
        int work() const { return info >> 3; }
    };
    static_assert(sizeof(Entry) == 16);

    TranspositionTable();

    // The entry for key, or null.
    const Entry* find(std::uint64_t key) const {
        const Entry* bucket = &entries_[kWays * (key & (kBuckets - 1))];
        for (std::size_t w = 0; w < kWays; ++w)
            if (bucket[w].key == key)
                return &bucket[w];
        return nullptr;
    }

    // nodes: the moves that the subtree's search tried, its measure of value.
    void store(std::uint64_t key, std::int32_t value, Bound bound, bool complete,
               std::int32_t depth, std::int64_t nodes);

    // Entries of earlier generations give way first. think() starts a new one.
    void nextGeneration() { ++generation_; }

    void clear();

  private:
    struct Free {
        void operator()(Entry* entries) const { std::free(entries); }
    };

    std::unique_ptr<Entry[], Free> entries_;
    std::uint8_t generation_ = 0;
};

} // namespace lattix
