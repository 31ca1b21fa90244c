#include "ai/tables/transposition_table.h"

#include <algorithm>
#include <bit>
#include <new>

#include "ai/tables/memory_plan.h"

namespace lattix {

namespace {

std::size_t bucketsIn(std::int32_t mebibytes) {
    const std::int32_t clamped = std::clamp(mebibytes, kMinTableMebibytes, kMaxTableMebibytes);
    return std::bit_floor((std::size_t(clamped) << 20) / TranspositionTable::kBucketBytes);
}

} // namespace

// A zero entry answers no key that is ever probed: its words give back the key 0, and a key
// mixes in the board size.
TranspositionTable::TranspositionTable(std::int32_t mebibytes, Backing backing)
    : memory_(bucketsIn(mebibytes) * kBucketBytes, backing),
      words_(static_cast<std::uint64_t*>(memory_.data())), bucketMask_(bucketsIn(mebibytes) - 1) {}

bool TranspositionTable::store(std::uint64_t key, std::int32_t value, Bound bound, bool complete,
                               std::int32_t depth, std::int64_t nodes, std::uint16_t move) {
    if (depth < 0 || depth > Entry::kMaxDepth || value <= -Entry::kValueLimit ||
        value >= Entry::kValueLimit)
        return false;
    const int work = std::min(31, int(std::bit_width(std::uint64_t(nodes))));
    std::uint64_t* bucket = bucketOf(key);
    // Another thread may change the bucket meanwhile: then a slot chosen here may displace an
    // entry worth more than the one chosen otherwise, which costs work but never a result.
    std::uint64_t data = Entry{value, move, std::uint16_t(depth),
                               std::uint8_t(bound | (complete ? 4 : 0) | work << 3), generation_}
                             .pack();
    std::size_t slot = kWays;
    std::int32_t least = 0x7FFFFFFF;
    for (std::size_t w = 0; w < kWays; ++w) {
        const std::uint64_t stored = load(bucket[2 * w + 1]);
        if ((load(bucket[2 * w]) ^ stored) == key) {
            if (move == 0)
                data |= stored & Entry::kMoveBits;
            // The same result stored again, by this thread or another: writing it would only
            // take the cache line away from the other threads that read it.
            constexpr std::uint64_t kWork = std::uint64_t(0xF8) << 48;
            if ((stored & ~kWork) == (data & ~kWork) && (stored & kWork) >= (data & kWork))
                return false;
            // Another thread's bound, searched with another window, must not displace the
            // exact value of the same depth: that answers every window the bound answers.
            const Entry old = Entry::unpack(stored);
            if (old.bound() == Exact && bound != Exact && old.depth == depth &&
                old.complete() == complete)
                return false;
            slot = w;
            break;
        }
        const Entry entry = Entry::unpack(stored);
        const std::int32_t worth = (entry.generation == generation_) * 64 + entry.work();
        if (worth < least) {
            least = worth;
            slot = w;
        }
    }
    put(bucket[2 * slot], key ^ data);
    put(bucket[2 * slot + 1], data);
    return true;
}

void TranspositionTable::replace(std::int32_t mebibytes, Backing backing) {
    ZeroedMemory memory(bucketsIn(mebibytes) * kBucketBytes, backing);
    memory_.swap(memory);
    words_ = static_cast<std::uint64_t*>(memory_.data());
    bucketMask_ = bucketsIn(mebibytes) - 1;
}

void TranspositionTable::clear() {
    for (std::size_t k = 0; k < 2 * kWays * bucketCount(); ++k)
        put(words_[k], 0);
}

} // namespace lattix
