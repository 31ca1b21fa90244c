#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace lattix {

// The positions that the threads searching one shared move are inside now, by table key, so
// that a thread can leave a position that another thread is searching for later and search a
// sibling of it first: the threads then spread over the move's tree instead of searching the
// same subtree side by side. It is a hint only. A key is kept in one slot that other keys may
// take over, and a thread leaving a position clears it even while another is still inside; a
// lost or stale mark changes the order in which a thread searches a node's moves, never a
// result.
class BusyPositions {
  public:
    static constexpr std::size_t kSlots = std::size_t(1) << 15; // 256 KiB

    void enter(std::uint64_t key) { slot(key).store(key, std::memory_order_relaxed); }
    void leave(std::uint64_t key) {
        std::atomic<std::uint64_t>& s = slot(key);
        if (s.load(std::memory_order_relaxed) == key)
            s.store(0, std::memory_order_relaxed);
    }
    bool searched(std::uint64_t key) const {
        return slot(key).load(std::memory_order_relaxed) == key;
    }

  private:
    std::atomic<std::uint64_t>& slot(std::uint64_t key) { return slots_[key & (kSlots - 1)]; }
    const std::atomic<std::uint64_t>& slot(std::uint64_t key) const {
        return slots_[key & (kSlots - 1)];
    }

    std::array<std::atomic<std::uint64_t>, kSlots> slots_{};
};

} // namespace lattix
