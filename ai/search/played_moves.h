#pragma once

#include <cstdint>

#include "board/board.h"

namespace lattix {

// A free line played for a search, taken back however the search below it is left. With
// kKeys false the board's keys go stale until it is taken back (Board::playFree()).
template <bool kKeys = true> class PlayedMove {
  public:
    PlayedMove(Board& board, std::int32_t line) : board_(board) { board.playFree<kKeys>(line); }
    ~PlayedMove() { board_.undoLast<kKeys>(); }
    PlayedMove(const PlayedMove&) = delete;
    PlayedMove& operator=(const PlayedMove&) = delete;

  private:
    Board& board_;
};

// Free lines played one after another, all taken back, the newest first, however the search
// after them is left.
class PlayedMoves {
  public:
    explicit PlayedMoves(Board& board) : board_(board) {}
    ~PlayedMoves() {
        for (; count_ > 0; --count_)
            board_.undoLast<true>();
    }
    PlayedMoves(const PlayedMoves&) = delete;
    PlayedMoves& operator=(const PlayedMoves&) = delete;

    void play(std::int32_t line) {
        board_.playFree<true>(line);
        ++count_;
    }

  private:
    Board& board_;
    std::int32_t count_ = 0;
};

} // namespace lattix
