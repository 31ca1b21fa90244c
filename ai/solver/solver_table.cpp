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

// Two levels in each bucket: the first kWays − 1 slots keep the entries whose subtrees took the
// most work, the last takes what they turn away. A new entry that beats the least of the kept
// ones takes its slot and moves it to the last; one that loses goes to the last and ages the
// entry it lost to by one, so that work from a part of the tree long done gives way in the
// end. A position already stored keeps its slot and the larger of its two works: a search
// again that the table cut short took less work than the one that found what it holds. The
// figures are in docs/solver.md ("A table too small").
//
// Another thread may change the bucket meanwhile: a slot chosen here may then displace an
// entry worth more than the one chosen otherwise, which costs work but never a result.
bool SolverTable::store(std::uint64_t key, const Entry& entry, std::int64_t nodes) {
    int work = std::min(kMostWork, int(std::bit_width(std::uint64_t(nodes))));
    std::uint64_t* bucket = bucketOf(key);
    for (std::size_t w = 0; w < kWays; ++w) {
        const std::uint64_t stored = load(bucket[2 * w + 1]);
        if ((load(bucket[2 * w]) ^ stored) == key && (stored & kValid) != 0) {
            write(bucket, w, key, pack(entry, std::max(work, workOf(stored))));
            return false;
        }
    }
    std::size_t kept = 0;
    int least = 1 << 30;
    for (std::size_t w = 0; w < kLast; ++w) {
        const std::uint64_t stored = load(bucket[2 * w + 1]);
        const int worth = (stored & kValid) != 0 ? workOf(stored) : -1;
        if (worth < least) {
            least = worth;
            kept = w;
        }
    }
    const std::uint64_t keptData = load(bucket[2 * kept + 1]);
    const std::uint64_t keptKey = load(bucket[2 * kept]) ^ keptData;
    const bool lastHeld = (load(bucket[2 * kLast + 1]) & kValid) != 0;
    if (work >= least) {
        if (least < 0) {
            write(bucket, kept, key, pack(entry, work));
            return false;
        }
        write(bucket, kLast, keptKey, keptData);
        write(bucket, kept, key, pack(entry, work));
        return lastHeld;
    }
    if (least > 0)
        write(bucket, kept, keptKey, withWork(keptData, least - 1));
    write(bucket, kLast, key, pack(entry, work));
    return lastHeld;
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
    for (std::size_t from = 0; from <= usedMask_; ++from) {
        std::uint64_t* bucket = words_ + 2 * kWays * from;
        for (std::size_t w = 0; w < kWays; ++w) {
            const std::uint64_t data = load(bucket[2 * w + 1]);
            const std::uint64_t key = load(bucket[2 * w]) ^ data;
            const std::size_t to = bucketIndex(key, mask);
            if ((data & kValid) == 0 || to == from)
                continue;
            write(words_ + 2 * kWays * to, w, key, data);
            write(bucket, w, 0, 0);
        }
    }
    usedMask_ = mask;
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
    for (std::size_t k = 0; k < 2 * kWays * (grownMask_ + 1); ++k)
        put(words_[k], 0);
    holdsEntries_ = false;
}

} // namespace lattix
