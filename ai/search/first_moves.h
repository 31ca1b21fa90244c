#pragma once

#include <array>
#include <cstdint>

#include "ai/search/ordering.h"

// The moves that a node of the search with the table tries ahead of its order. Any order of a
// node's moves gives the same result, its value clamped into its window, so these change only
// the work: a move that cut off in a position like this one is likely to cut off again, and
// then the moves after it are never searched.
namespace lattix {

// At most three entries of the search order, each a free line of the node, each once: the
// move that the table kept as best in the position, then the killer moves of its ply. The
// order hands out every line, these too; the search skips them there.
class FirstMoves {
  public:
    static constexpr std::int32_t kMost = 3;

    // entry: an entry of the search order, or −1 for none, which is left out.
    void add(std::int32_t entry) {
        if (entry >= 0 && !holds(MoveOrder::index(entry)))
            entries_[std::size_t(count_++)] = entry;
    }
    bool holds(std::int32_t line) const {
        for (std::int32_t k = 0; k < count_; ++k)
            if (MoveOrder::index(entries_[std::size_t(k)]) == line)
                return true;
        return false;
    }
    std::int32_t count() const { return count_; }
    std::int32_t operator[](std::int32_t k) const { return entries_[std::size_t(k)]; }

  private:
    std::array<std::int32_t, kMost> entries_{};
    std::int32_t count_ = 0;
};

// Per ply (the lines drawn on the board so far), the last two quiet lines that cut off a node
// there with two plies or more to go, where they are tried: in sibling positions the same line
// often refutes again. Each thread keeps its own. −1 for none.
class KillerMoves {
  public:
    static constexpr std::size_t kPlies = 2048; // more than the 1,300 lines of 26 × 26 dots

    KillerMoves() { clear(); }

    const std::array<std::int32_t, 2>& at(std::int32_t ply) const {
        return lines_[std::size_t(ply)];
    }
    void record(std::int32_t ply, std::int32_t line) {
        std::array<std::int32_t, 2>& killers = lines_[std::size_t(ply)];
        if (killers[0] != line) {
            killers[1] = killers[0];
            killers[0] = line;
        }
    }
    void clear() {
        for (std::array<std::int32_t, 2>& killers : lines_)
            killers = {-1, -1};
    }

  private:
    std::array<std::array<std::int32_t, 2>, kPlies> lines_;
};

} // namespace lattix
