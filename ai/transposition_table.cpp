#include "ai/transposition_table.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

namespace lattix {

// calloc: the system hands out zero pages that cost nothing until they are used. A zero key
// matches no position that is ever probed (the key mixes in the board size).
TranspositionTable::TranspositionTable()
    : entries_(static_cast<Entry*>(std::calloc(kEntries, sizeof(Entry)))) {
    if (!entries_)
        throw std::bad_alloc();
}

void TranspositionTable::store(std::uint64_t key, std::int32_t value, Bound bound, bool complete,
                               std::int32_t depth, std::int64_t nodes) {
    if (depth < 0 || depth > 0xFFFF)
        return;
    const int work = std::min(31, int(std::bit_width(std::uint64_t(nodes))));
    Entry* bucket = &entries_[kWays * (key & (kBuckets - 1))];
    Entry* slot = nullptr;
    for (std::size_t w = 0; w < kWays && !slot; ++w)
        if (bucket[w].key == key)
            slot = &bucket[w];
    if (!slot) {
        auto worth = [&](const Entry& e) { return (e.generation == generation_) * 64 + e.work(); };
        slot = &bucket[0];
        for (std::size_t w = 1; w < kWays; ++w)
            if (worth(bucket[w]) < worth(*slot))
                slot = &bucket[w];
    }
    slot->key = key;
    slot->value = value;
    slot->depth = std::uint16_t(depth);
    slot->info = std::uint8_t(bound | (complete ? 4 : 0) | work << 3);
    slot->generation = generation_;
}

void TranspositionTable::clear() {
    std::memset(entries_.get(), 0, kEntries * sizeof(Entry));
}

} // namespace lattix
