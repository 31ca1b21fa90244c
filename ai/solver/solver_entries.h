#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

// The two ways the exact solver's table lays out its entries in a bucket of one cache line
// (ai/solver/solver_table.h). Each word is read and written as one relaxed atomic, so that the
// solver's threads share the table without a lock.
namespace lattix {

// What the table holds for a position: two bounds on the quads still to win, net, for the side
// to move, and the move that was best there.
struct SolverEntry {
    std::int32_t lower = -128;
    std::int32_t upper = 127;
    std::int32_t move = -1; // in the key's image of the position; −1 for none
};

namespace solver_entries {

inline std::uint64_t load(const std::uint64_t& word) {
    return std::atomic_ref<const std::uint64_t>(word).load(std::memory_order_relaxed);
}
inline void put(std::uint64_t& word, std::uint64_t value) {
    std::atomic_ref<std::uint64_t>(word).store(value, std::memory_order_relaxed);
}

// Four entries of two words, for keys of any length: the data, and the key XOR-ed with it, so
// that a reader whose words come from two writes does not give back its key and takes the
// entry for absent. The data: bounds as bytes, the move plus 1, the work and the valid bit.
struct Wide {
    static constexpr std::size_t kWays = 4;
    static constexpr std::size_t kKept = 3; // the rest take what these turn away

    struct Slot {
        std::uint64_t key;
        std::uint64_t data;
    };

    static Slot read(const std::uint64_t* bucket, std::size_t way) {
        const std::uint64_t data = load(bucket[2 * way + 1]);
        return {load(bucket[2 * way]) ^ data, data};
    }
    static void write(std::uint64_t* bucket, std::size_t way, Slot slot) {
        put(bucket[2 * way], slot.key ^ slot.data);
        put(bucket[2 * way + 1], slot.data);
    }
    static void empty(std::uint64_t* bucket, std::size_t way) { write(bucket, way, {0, 0}); }

    static bool held(Slot slot) { return (slot.data & kValid) != 0; }
    static bool holds(Slot slot, std::uint64_t key) { return slot.key == key && held(slot); }
    static std::uint64_t keyOf(Slot slot) { return slot.key; }
    static int workOf(Slot slot) { return int(slot.data >> 24 & 0xFF); }
    static Slot withWork(Slot slot, int work) {
        return {slot.key, (slot.data & ~(std::uint64_t(0xFF) << 24)) | std::uint64_t(work) << 24};
    }

    static Slot make(std::uint64_t key, const SolverEntry& entry, int work) {
        return {key, std::uint64_t(std::uint8_t(entry.lower)) |
                         std::uint64_t(std::uint8_t(entry.upper)) << 8 |
                         std::uint64_t(std::uint8_t(entry.move + 1)) << 16 |
                         std::uint64_t(work) << 24 | kValid};
    }
    static SolverEntry entryOf(Slot slot) {
        return {std::int8_t(slot.data & 0xFF), std::int8_t(slot.data >> 8 & 0xFF),
                std::int32_t(slot.data >> 16 & 0xFF) - 1};
    }

  private:
    static constexpr std::uint64_t kValid = std::uint64_t(1) << 63;
};

// Eight entries of one word, for keys of at most kKeyBits bits (boards of up to 5 × 5 dots,
// whose 40 lines are the key's bits): the key, then in six bits each the bounds plus kBias, the
// move plus 1 and the work. One load gives a whole entry as one store wrote it, with no check.
// On at most 16 quads a bound is at least −16, so its field is never 0 and neither is the word of
// an entry: a word of 0 is an empty slot, whatever key is looked for.
struct Compact {
    static constexpr int kKeyBits = 40;
    static constexpr std::size_t kWays = 8;
    static constexpr std::size_t kKept = 6;

    struct Slot {
        std::uint64_t word;
    };

    static Slot read(const std::uint64_t* bucket, std::size_t way) { return {load(bucket[way])}; }
    static void write(std::uint64_t* bucket, std::size_t way, Slot slot) {
        put(bucket[way], slot.word);
    }
    static void empty(std::uint64_t* bucket, std::size_t way) { put(bucket[way], 0); }

    static bool held(Slot slot) { return slot.word != 0; }
    static bool holds(Slot slot, std::uint64_t key) {
        return (slot.word & kKeyMask) == key && held(slot);
    }
    static std::uint64_t keyOf(Slot slot) { return slot.word & kKeyMask; }
    static int workOf(Slot slot) { return int(slot.word >> kWorkShift); }
    static Slot withWork(Slot slot, int work) {
        return {(slot.word & ~(kField << kWorkShift)) | std::uint64_t(work) << kWorkShift};
    }

    static Slot make(std::uint64_t key, const SolverEntry& entry, int work) {
        return {key | field(entry.lower, kLowerShift) | field(entry.upper, kUpperShift) |
                std::uint64_t(entry.move + 1) << kMoveShift | std::uint64_t(work) << kWorkShift};
    }
    static SolverEntry entryOf(Slot slot) {
        return {valueOf(slot, kLowerShift), valueOf(slot, kUpperShift),
                std::int32_t(slot.word >> kMoveShift & kField) - 1};
    }

  private:
    static constexpr std::uint64_t kKeyMask = (std::uint64_t(1) << kKeyBits) - 1;
    static constexpr std::uint64_t kField = 0x3F;
    static constexpr std::int32_t kBias = 32;
    static constexpr int kLowerShift = kKeyBits;
    static constexpr int kUpperShift = kKeyBits + 6;
    static constexpr int kMoveShift = kKeyBits + 12;
    static constexpr int kWorkShift = kKeyBits + 18;

    static std::uint64_t field(std::int32_t bound, int shift) {
        return std::uint64_t(bound + kBias) << shift;
    }
    static std::int32_t valueOf(Slot slot, int shift) {
        return std::int32_t(slot.word >> shift & kField) - kBias;
    }
};

} // namespace solver_entries

} // namespace lattix
