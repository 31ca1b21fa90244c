#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <span>
#include <utility>

#include "board/board.h"
#include "board/side_counts.h"

// Move ordering: the key of a line, and the search order of a position's undrawn lines, handed
// out one at a time (MoveOrder, inline: the search builds one at every node) or written out
// whole (orderedMoves).
namespace lattix {

// Category of an undrawn line by the drawn sides of its two quads (an absent quad has none).
inline constexpr std::int32_t kCategory[4][4] = {
    {2, 3, 5, 1},
    {3, 3, 5, 1},
    {5, 5, 4, 1},
    {1, 1, 1, 0},
};

// The categories below 2 are the captures, rules::isCapture() told apart by the category.
constexpr bool capturesComeFirst() {
    for (std::int32_t a = 0; a < 4; ++a)
        for (std::int32_t b = 0; b < 4; ++b)
            if ((kCategory[a][b] < 2) != rules::isCapture(a, b))
                return false;
    return true;
}
static_assert(capturesComeFirst());

// Ordering key of a line: lower keys are searched earlier. Relative to the line's base:
//   0 completes two quads, 1 completes one, 2 touches only empty quads,
//   3 gives nothing away, 4 leaves two quads with three sides, 5 leaves one, 100 drawn.
std::int32_t orderScore(const Line& line);

// The undrawn lines of a position in search order, handed out one at a time: exactly the
// permutation of the ordering quicksort (first element as pivot, strictly smaller keys
// exchanged forward, left part first), but each line is final as soon as it is handed out,
// so a node cut off after its first moves never pays for sorting the rest.
//
// Two facts of that quicksort make this cheap. A partition whose pivot holds the smallest
// key of its range moves nothing, so the pivot is final at once. Every other partition
// leaves both parts with fewer distinct keys, so the pending ranges, each kept with its
// count per category, never number more than the six categories, and the work for n lines
// is O(n·k) for k distinct keys instead of the quicksort's O(n²) on long runs of equal keys.
//
// Most nodes are cut off after their first move, and the first line needs no sorting at
// all: it is the first entry when that holds the smallest key, else the last entry holding
// the smallest key. (The partition leaves the smaller keys in their order behind the last of
// them, which becomes the next pivot; by induction on the leftmost part, that pivot or the
// last with the smallest key comes first.) So packing the entries finds it, and the ranges
// are set up only when a second line is asked for.
//
// The entries live in the caller's array: each packs a line's category above its index.
// From the second line on, each is handed out from its final place in the array; the first
// is found before any entry moves, so the array holds it at place 0 only once the second
// has been handed out. From then on the places before the next line are not read again: the
// caller may keep lines of its own there.
class MoveOrder {
  public:
    static constexpr int kIndexBits = 11; // line indices stay below 2048: 1,300 at most
    static constexpr std::int32_t kIndexMask = (1 << kIndexBits) - 1;

    // An entry: a category above an index, which names a line of the board or, for a caller
    // that packs its own entries, whatever that caller counts by (the packed search: a slot).
    static std::int32_t pack(std::int32_t category, std::int32_t index) {
        return category << kIndexBits | index;
    }
    static std::int32_t index(std::int32_t entry) { return entry & kIndexMask; }
    static std::int32_t category(std::int32_t entry) { return entry >> kIndexBits; }
    // Whether the entry's line closes a quad: captures come first, in categories 0 and 1
    // (capturesComeFirst()).
    static bool isCapture(std::int32_t entry) { return category(entry) < 2; }

    // What the order needs to know of the entries, gathered while they are packed: their
    // count per category and where the first line is. All in registers, nothing in memory.
    class Summary {
      public:
        // Entry k, in packing order from 0, has the category.
        void add(std::int32_t k, std::int32_t category) {
            tally_ += kTallyStep[category];
            // The smallest key wins, among equal keys the last entry. (Entry 0 comes before
            // all entries with its key; start() sees to that.)
            best_ = std::min(best_, category << 12 | (4095 - k));
        }

      private:
        friend class MoveOrder;
        std::uint64_t tally_ = 0;
        std::int32_t best_ = 0x7FFFFFFF;
    };

    // entries has room for the board's freeCount lines.
    MoveOrder(const Board& board, std::int32_t* entries) : entries_(entries) {
        const std::span<const std::uint16_t> free = board.freeIndices();
        count_ = std::int32_t(free.size());
        Summary summary;
        for (std::int32_t k = 0; k < count_; ++k) {
            const std::int32_t category = categoryOf(board, free[k]);
            summary.add(k, category);
            entries[k] = pack(category, free[k]);
        }
        start(summary);
    }

    // count lines that the caller has packed already, any index below 2048 naming each.
    MoveOrder(std::int32_t* entries, std::int32_t count, const Summary& summary)
        : entries_(entries), count_(count) {
        start(summary);
    }

    // The category of an undrawn line of the board.
    static std::int32_t categoryOf(const Board& board, std::int32_t line) {
        std::int32_t a = 0;
        std::int32_t b = 0;
        board.neighbourSides(line, a, b);
        return kCategory[a][b];
    }

    // The next line in search order, packed with its category; call at most count times.
    // Always inlined into the search's move loops: the call would cost more than most nodes.
    [[gnu::always_inline]] std::int32_t next() {
        if (phase_ == Phase::FirstPending) {
            phase_ = Phase::FirstGiven;
            return entries_[first_];
        }
        if (phase_ == Phase::FirstGiven) {
            Range& all = ranges_[0];
            all.hi = count_ - 1;
            setCounts(all, tally_);
            top_ = 0;
            phase_ = Phase::Ranges;
            nextInRanges(); // the first once more
        }
        return nextInRanges();
    }

  private:
    enum class Phase : std::uint8_t { FirstPending, FirstGiven, Ranges };

    void start(const Summary& summary) {
        const bool pivotFirst = count_ > 0 && category(entries_[0]) <= summary.best_ >> 12;
        first_ = pivotFirst ? 0 : 4095 - (summary.best_ & 4095);
        tally_ = summary.tally_;
        phase_ = Phase::FirstPending;
    }

    std::int32_t nextInRanges() {
        for (;;) {
            Range& range = ranges_[top_];
            const std::int32_t smallest = std::countr_zero(range.present);
            const std::int32_t first = entries_[lo_];
            if (category(first) == smallest) {
                --range.counts[smallest];
                range.present &= ~(std::uint32_t(range.counts[smallest] == 0) << smallest);
                ++lo_;
                top_ -= lo_ > range.hi; // the range is used up
                return first;
            }
            partition(range);
        }
    }

    static constexpr int kTallyBits = 11; // room for 1,300 lines in each field
    static constexpr std::uint64_t kTallyMask = (1u << kTallyBits) - 1;
    static constexpr std::uint64_t kTallyStep[6] = {0,
                                                    1,
                                                    1u << kTallyBits,
                                                    1ull << 2 * kTallyBits,
                                                    1ull << 3 * kTallyBits,
                                                    1ull << 4 * kTallyBits};

    // Left uninitialised until used: a node builds one of these for every search node.
    struct Range {
        std::int32_t hi; // the range runs from the first line not yet handed out to hi
        std::array<std::int16_t, 6> counts;
        std::uint32_t present; // bit c set while counts[c] is not 0
    };

    // Categories 1 to 5 are counted in fields of one register, category 0 is the rest: no
    // chain of increments in memory.
    void setCounts(Range& range, std::uint64_t tally) const {
        std::int32_t rest = count_;
        for (int c = 1; c < 6; ++c) {
            range.counts[c] = std::int16_t(tally >> (kTallyBits * (c - 1)) & kTallyMask);
            rest -= range.counts[c];
        }
        range.counts[0] = std::int16_t(rest);
        range.present = 0;
        for (int c = 0; c < 6; ++c)
            range.present |= std::uint32_t(range.counts[c] != 0) << c;
    }

    // The quicksort's partition of the leftmost range, whose pivot is not its smallest key.
    // The pivot and everything right of it form the range that remains: the pivot holds its
    // smallest key and is handed out first, as the quicksort leaves it. The smaller keys form
    // a new leftmost range.
    void partition(Range& range) {
        const std::int32_t pivot = entries_[lo_];
        const std::int32_t bound = category(pivot) << kIndexBits;
        std::int32_t i = lo_ + 1;
        for (std::int32_t q = lo_ + 1; q <= range.hi; ++q) {
            if (entries_[q] < bound) {
                std::swap(entries_[q], entries_[i]);
                ++i;
            }
        }
        entries_[lo_] = entries_[i - 1];
        entries_[i - 1] = pivot;

        Range& left = ranges_[++top_];
        left.hi = i - 2;
        for (std::int32_t c = 0; c < 6; ++c) {
            const bool below = c < category(pivot);
            left.counts[c] = below ? range.counts[c] : std::int16_t(0);
            range.counts[c] = below ? std::int16_t(0) : range.counts[c];
        }
        left.present = range.present & ((1u << category(pivot)) - 1);
        range.present &= ~left.present;
    }

    std::int32_t* entries_;
    std::int32_t count_;
    std::int32_t lo_ = 0;
    std::int32_t top_ = 0;
    std::uint64_t tally_;
    std::int32_t first_;
    Phase phase_;
    Range ranges_[7]; // pending ranges, the leftmost on top
};

// Writes the board's undrawn lines into out[0 .. freeCount) in search order: ascending key,
// with the tie order of the ordering quicksort (yardstick/). Raises "Out of memory", writing
// nothing, when limit is below freeCount. Sorts in out itself (MoveOrder); leaves the position,
// the order of its free lines included, alone.
void orderedMoves(Board& board, std::int32_t* out, std::int32_t limit);

} // namespace lattix
