#include "ai/solver/solver_table.h"

#include <algorithm>
#include <bit>

namespace lattix {

namespace {

std::size_t bucketsIn(std::int32_t mebibytes) {
    const std::size_t bytes = std::size_t(std::max(mebibytes, 1)) << 20;
    return std::bit_floor(bytes / SolverTable::kBucketBytes);
}

} // namespace

SolverTable::SolverTable(std::int32_t mebibytes, Backing backing)
    : memory_(bucketsIn(mebibytes) * kBucketBytes, backing),
      words_(static_cast<std::uint64_t*>(memory_.data())), bucketMask_(bucketsIn(mebibytes) - 1),
      startMask_(bucketMask_), grownMask_(bucketMask_), usedMask_(bucketMask_) {}

SolverTable::SolverTable(std::int32_t startMebibytes, std::int32_t mostMebibytes)
    : memory_(bucketsIn(std::max(startMebibytes, mostMebibytes)) * kBucketBytes,
              Backing::OnFirstTouch),
      words_(static_cast<std::uint64_t*>(memory_.data())),
      bucketMask_(bucketsIn(std::max(startMebibytes, mostMebibytes)) - 1),
      startMask_(bucketsIn(startMebibytes) - 1), grownMask_(startMask_), usedMask_(startMask_) {}

// Two levels in each bucket: the first Layout::kKept slots keep the entries whose subtrees took
// the most work, the others take what they turn away. A new entry that beats the least of the
// kept ones takes its slot and moves it to the rest; one that loses goes to the rest and ages
// the entry it lost to by one, so that work from a part of the tree long done gives way in the
// end. A position already stored keeps its slot and the larger of its two works: a search
// again that the table cut short took less work than the one that found what it holds. The
// figures are in docs/solver.md ("A table too small").
//
// Another thread may change the bucket meanwhile: a slot chosen here may then displace an
// entry worth more than the one chosen otherwise, which costs work but never a result.
template <class Layout>
bool SolverTable::storeIn(std::uint64_t key, const Entry& entry, std::int64_t nodes) {
    using Slot = typename Layout::Slot;
    const int work = std::min(kMostWork, int(std::bit_width(std::uint64_t(nodes))));
    std::uint64_t* bucket = bucketOf(key);
    for (std::size_t way = 0; way < Layout::kWays; ++way) {
        const Slot stored = Layout::read(bucket, way);
        if (Layout::holds(stored, key)) {
            Layout::write(bucket, way,
                          Layout::make(key, entry, std::max(work, Layout::workOf(stored))));
            return false;
        }
    }
    std::size_t kept = 0;
    int least = 1 << 30;
    for (std::size_t way = 0; way < Layout::kKept; ++way) {
        const Slot stored = Layout::read(bucket, way);
        const int worth = Layout::held(stored) ? Layout::workOf(stored) : -1;
        if (worth < least) {
            least = worth;
            kept = way;
        }
    }
    // Of the rest, an empty slot, else the one of least work.
    std::size_t rest = Layout::kKept;
    int restWorth = 1 << 30;
    for (std::size_t way = Layout::kKept; way < Layout::kWays; ++way) {
        const Slot stored = Layout::read(bucket, way);
        const int worth = Layout::held(stored) ? Layout::workOf(stored) : -1;
        if (worth < restWorth) {
            restWorth = worth;
            rest = way;
        }
    }
    const Slot keptSlot = Layout::read(bucket, kept);
    const bool restHeld = restWorth >= 0;
    if (work >= least) {
        if (least < 0) {
            Layout::write(bucket, kept, Layout::make(key, entry, work));
            return false;
        }
        Layout::write(bucket, rest, keptSlot);
        Layout::write(bucket, kept, Layout::make(key, entry, work));
        return restHeld;
    }
    if (least > 0)
        Layout::write(bucket, kept, Layout::withWork(keptSlot, least - 1));
    Layout::write(bucket, rest, Layout::make(key, entry, work));
    return restHeld;
}

template bool SolverTable::storeIn<solver_entries::Wide>(std::uint64_t, const Entry&, std::int64_t);
template bool SolverTable::storeIn<solver_entries::Compact>(std::uint64_t, const Entry&,
                                                            std::int64_t);

// A table that holds no entry is all zeros, empty in either layout, and stays untouched.
void SolverTable::fitBoard(std::int32_t lineCount) {
    if (holdsEntries_)
        release(); // emptied as clear() would, without touching every page
    compact_ = lineCount <= solver_entries::Compact::kKeyBits;
}

void SolverTable::useBuckets(std::size_t buckets) {
    const std::size_t wanted =
        std::min(grownMask_, std::bit_floor(std::max<std::size_t>(buckets, 1)) - 1);
    if (!holdsEntries_)
        usedMask_ = wanted;
    else if (wanted > usedMask_)
        widen(wanted);
    holdsEntries_ = true;
}

// The entries of a bucket go either to the same bucket of the wider part or to one beyond the
// part in use that no other bucket's entries reach, each to its own slot. Every bucket beyond the
// part in use is empty: the part in use only ever widens until the table is cleared or released,
// which empties it all, and the part beyond the grown one is untouched since then.
void SolverTable::widen(std::size_t mask) {
    if (compact_)
        widenIn<solver_entries::Compact>(mask);
    else
        widenIn<solver_entries::Wide>(mask);
    usedMask_ = mask;
}

template <class Layout> void SolverTable::widenIn(std::size_t mask) {
    for (std::size_t from = 0; from <= usedMask_; ++from) {
        std::uint64_t* bucket = words_ + kBucketWords * from;
        for (std::size_t way = 0; way < Layout::kWays; ++way) {
            const typename Layout::Slot slot = Layout::read(bucket, way);
            const std::size_t to = bucketIndex(Layout::keyOf(slot), mask);
            if (!Layout::held(slot) || to == from)
                continue;
            Layout::write(words_ + kBucketWords * to, way, slot);
            Layout::empty(bucket, way);
        }
    }
}

void SolverTable::grow() {
    grownMask_ = std::min(bucketMask_, 2 * grownMask_ + 1);
    widen(grownMask_);
    turnedAway_.store(0, std::memory_order_relaxed);
}

void SolverTable::release() {
    memory_.release();
    grownMask_ = usedMask_ = startMask_;
    holdsEntries_ = false;
    turnedAway_.store(0, std::memory_order_relaxed);
}

// The part grown to alone: the rest is untouched.
void SolverTable::clear() {
    for (std::size_t k = 0; k < kBucketWords * (grownMask_ + 1); ++k)
        solver_entries::put(words_[k], 0);
    holdsEntries_ = false;
}

} // namespace lattix
