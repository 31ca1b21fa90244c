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
      usedMask_(bucketMask_) {}

// Another thread may change the bucket meanwhile: a slot chosen here may then displace an
// entry worth more than the one chosen otherwise, which costs work but never a result.
void SolverTable::store(std::uint64_t key, const Entry& entry, std::int64_t nodes) {
    const int work = std::min(63, int(std::bit_width(std::uint64_t(nodes))));
    std::uint64_t* bucket = bucketOf(key);
    std::size_t slot = 0;
    int least = 1 << 30;
    for (std::size_t w = 0; w < kWays; ++w) {
        const std::uint64_t stored = load(bucket[2 * w + 1]);
        if ((load(bucket[2 * w]) ^ stored) == key && (stored & kValid) != 0) {
            slot = w;
            break;
        }
        const int worth = (stored & kValid) != 0 ? workOf(stored) : -1;
        if (worth < least) {
            least = worth;
            slot = w;
        }
    }
    const std::uint64_t data = pack(entry, work);
    put(bucket[2 * slot], key ^ data);
    put(bucket[2 * slot + 1], data);
}

void SolverTable::clear() {
    for (std::size_t k = 0; k < 2 * kWays * (bucketMask_ + 1); ++k)
        put(words_[k], 0);
}

} // namespace lattix
