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
    Entry* bucket = &entries_[2 * (key & (kBuckets - 1))];
    Entry* slot = nullptr;
    if (bucket[0].key == key)
        slot = &bucket[0];
    else if (bucket[1].key == key)
        slot = &bucket[1];
    else if (bucket[0].generation != generation_ || work >= bucket[0].work()) {
        bucket[1] = bucket[0]; // the entry it displaces still gets the newest place
        slot = &bucket[0];
    } else
        slot = &bucket[1];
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
