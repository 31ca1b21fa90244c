#pragma once

#include <algorithm>
#include <array>
#include <cassert>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "board/failure.h"
#include "board/lines_and_quads.h"
#include "board/side_counts.h"

namespace lattix {

// One position of dots and boxes on a grid of size × size dots.
//
// Lines and quads are numbered as board/geometry.h says, the only place that knows it.
//
// Players are 0-based in current() and score(); owners of lines and quads are 1-based
// (current() + 1), 0 meaning none.
//
// Every array is allocated once, here; playing and taking back allocate nothing. The board
// points into its own arrays, so it can be neither copied nor moved.
class Board {
  public:
    Board(std::int32_t size, std::int32_t playerCount = 2);
    Board(const Board&) = delete;
    Board& operator=(const Board&) = delete;

    // Doing and undoing moves. Each raises Failure before changing anything.
    void play(std::int32_t line); // "Invalid move": outside the board or already drawn
    void undo();                  // "Undo Limit Exceeded": nothing to take back
    // The same without the checks, for the search: it plays only free lines and takes back
    // only the moves it has played. They keep what the search reads: history, side counts,
    // scores, player to move, counters, freeIndices() and the lines' free slots. The owners in
    // the Line and Quad records are left as they were, and so are the keys when kKeys is false:
    // stale in between, exact again once every such move is taken back.
    template <bool kKeys = true> void playFree(std::int32_t line) {
        setLine<kKeys, false>(line, true);
        history_[historyCount_++] = line;
    }
    template <bool kKeys = true> void undoLast() {
        setLine<kKeys, false>(history_[--historyCount_], false);
    }

    // Checking. Everything that play() and undo() keep in step (owners, side counts, counters,
    // scores, the player to move, the free set in its order, the keys, the links between lines
    // and quads) recounted from the history alone, by rules of its own, and compared: the first
    // difference found, or nullptr. It holds for a board that only play(), undo() and moves of
    // playFree() taken back again have changed, not for a picture that copyFrom() filled. It
    // allocates and takes time in the number of lines: for tests and debug builds.
    const char* inconsistency() const;
    bool checkConsistent() const { return inconsistency() == nullptr; }

    std::int32_t lastMove() const; // newest line in the history, −1 when there is none
    std::int32_t chainCount() const { return chains_ < 0 ? 0 : chains_; }

    // Makes this board a picture of source (same size) for painting: line bases and owners
    // and quad owners. Scores, player to move, history and free set are left alone; a board
    // filled this way is never played on.
    void copyFrom(const Board& source);

    // Move notation "A1-B1" on this board's size (board/notation.h).
    std::string lineToText(std::int32_t line) const;
    // The line that the text's two neighbouring dots join, in either order; −1 for any text
    // that names no line of this board.
    std::int32_t lineFromText(std::string_view text) const;

    // The geometry.
    std::int32_t size() const { return size_; }
    std::int32_t lineCount() const { return lineCount_; }
    std::int32_t quadCount() const { return quadCount_; }
    std::int32_t playerCount() const { return playerCount_; }
    const Quad& quadAt(std::int32_t quad, std::int32_t& column, std::int32_t& row) const;
    std::span<const Line> lines() const { return lines_; }
    std::span<const Quad> quads() const { return quads_; }

    // The position.
    std::int32_t current() const { return current_; }
    std::int32_t score(std::int32_t player) const { return scores_[player]; }
    std::int32_t freeCount() const { return freeCount_; }
    std::int32_t historyCount() const { return historyCount_; }
    std::span<const std::int32_t> history() const {
        return {history_.data(), size_t(historyCount_)};
    }
    // Quads with exactly three sides drawn: those open for capture.
    std::int32_t openQuads() const { return openQuads_; }

    // Compact views for the search's hot path, kept in step by play and undo.
    // The indices of the undrawn lines, in the order that swap-removal and last-in-first-out
    // restore leave them; each line's freeSlot is its place here.
    std::span<const std::uint16_t> freeIndices() const {
        return {freeIndex_.data(), size_t(freeCount_)};
    }
    // A hash of the set of drawn lines, whatever the order they were drawn in, and the same
    // for every set that a rotation or reflection of the board turns into this one.
    std::uint64_t linesKey() const { return imageKey(keySymmetry()); }
    // The rotations and reflections of the square, numbered 0 (none) to 7.
    static constexpr int kSymmetries = 8;
    // The symmetry s whose image of the drawn lines linesKey() names (the first, when the
    // position is its own image under others), the key of that image under any symmetry, and
    // the line that symmetry s makes of a line. A caller that needs both the key and its
    // symmetry finds the symmetry once.
    std::uint64_t imageKey(int s) const { return symmetricKeys_[s]; }
    int keySymmetry() const {
        int best = 0;
        for (int s = 1; s < kSymmetries; ++s)
            best = symmetricKeys_[s] < symmetricKeys_[best] ? s : best;
        return best;
    }
    std::int32_t lineImage(std::int32_t line, int s) const { return lineImages_[line][s]; }
    // The symmetry that undoes s: swapping rows and columns turns a mirrored row into a
    // mirrored column.
    static int inverseSymmetry(int s) { return s == 5 ? 6 : s == 6 ? 5 : s; }
    // Whether the line is undrawn, by the free set that the search keeps too.
    bool isFree(std::int32_t line) const {
        const std::int32_t slot = lines_[line].freeSlot;
        return slot < freeCount_ && freeIndex_[slot] == line;
    }
    // linesKey() as it will be once line is drawn.
    std::uint64_t linesKeyWith(std::int32_t line) const {
        const std::array<std::uint64_t, kSymmetries>& keys = lineKeys_[line];
        std::uint64_t key = symmetricKeys_[0] ^ keys[0];
        for (int s = 1; s < kSymmetries; ++s)
            key = std::min(key, symmetricKeys_[s] ^ keys[s]);
        return key;
    }
    // The line's two quads; an absent one is given as quadCount(), whose side count stays 0.
    const std::array<std::uint16_t, 2>& quadsOf(std::int32_t line) const {
        return lineQuads_[line];
    }
    // Drawn sides of a quad, or 0 for quadCount().
    std::int32_t sidesOf(std::int32_t quad) const { return quadSides_[quad]; }
    // Drawn sides of the line's first and second quad; an absent quad counts 0.
    void neighbourSides(std::int32_t line, std::int32_t& first, std::int32_t& second) const {
        const std::uint16_t* quads = lineQuads_[line].data();
        first = quadSides_[quads[0]];
        second = quadSides_[quads[1]];
    }

  private:
    // The lines' keys under each symmetry against their images' keys, recounted as
    // inconsistency() does; fixed once built, so checked once, by the constructor in debug
    // builds.
    const char* keyImagesFault() const;
    // What inconsistency() recounts, and its checks against it (board/consistency.cpp).
    struct Recount;

    // The only place a line is drawn or erased.
    template <bool kKeys = true, bool kRecords = true> void setLine(std::int32_t line, bool draw);
    void removeFree(std::int32_t line);
    void restoreFree(std::int32_t line);

    std::int32_t size_;
    std::vector<std::int32_t> history_;
    std::vector<Line> lines_;
    std::vector<Quad> quads_;
    // Per line its two quads, an absent one given as quadCount_, a quad whose side count
    // stays 0; per quad its drawn sides; per free slot the line's index.
    std::vector<std::array<std::uint16_t, 2>> lineQuads_;
    std::vector<std::uint8_t> quadSides_;
    std::vector<std::uint16_t> freeIndex_;
    // Per line the random key of its image under each of the board's eight symmetries;
    // symmetricKeys_[s] is the exclusive or of the drawn lines' keys for symmetry s; per line
    // its image under each symmetry.
    std::vector<std::array<std::uint64_t, kSymmetries>> lineKeys_;
    std::vector<std::array<std::uint16_t, kSymmetries>> lineImages_;
    std::array<std::uint64_t, kSymmetries> symmetricKeys_{};
    std::int32_t openQuads_ = 0;
    std::int32_t chains_ = 0;
    std::int32_t lineCount_;
    std::int32_t quadCount_;
    std::int32_t historyCount_ = 0;
    std::int32_t freeCount_;
    std::vector<std::int32_t> scores_;
    std::int32_t playerCount_;
    std::int32_t current_ = 0;
};

// play() and undo() run at every move of the game and of the tools; the search plays with
// playFree() and undoLast().

inline void Board::play(std::int32_t line) {
    if (line < 0 || line >= lineCount_ || lines_[line].isDrawn())
        throw Failure(kInvalidMove);
    setLine(line, true);
    history_[historyCount_++] = line;
}

inline void Board::undo() {
    if (historyCount_ < 1)
        throw Failure(kUndoLimitExceeded);
    const std::int32_t line = history_[--historyCount_];
    if (lines_[line].isDrawn())
        setLine(line, false);
    // Debug builds recount the position after every take-back of the game; the search's
    // undoLast() runs at every node and is left unchecked.
    assert(checkConsistent());
}

// The quads' side counts decide captures and the counters, by the rules of
// board/side_counts.h on the counts before the line is drawn; the Line and Quad records are
// kept in step for those who read them (the view, the ordering keys).
template <bool kKeys, bool kRecords> inline void Board::setLine(std::int32_t index, bool draw) {
    Line& line = lines_[index];
    const std::uint16_t* quads = lineQuads_[index].data();
    const bool inner = quads[1] != quadCount_;
    if constexpr (kKeys) {
        for (int s = 0; s < kSymmetries; ++s)
            symmetricKeys_[s] ^= lineKeys_[index][s];
    }
    if (draw) {
        const int a = quadSides_[quads[0]]++;
        const int b = inner ? quadSides_[quads[1]]++ : 0;
        const int won = rules::quadsWon(a, b);
        if constexpr (kRecords) {
            line.owner = std::int8_t(current_ + 1);
            if (rules::closes(a))
                quads_[quads[0]].owner = line.owner;
            if (rules::closes(b))
                quads_[quads[1]].owner = line.owner;
        }
        if (won > 0)
            scores_[current_] += won; // a capture keeps the move
        else
            ++current_;
        chains_ += rules::chainsChange(a, b);
        openQuads_ += rules::openQuadsChange(a, b);
        removeFree(index);
    } else {
        // Erasing is the exact inverse only for the newest line, the one that undo() erases.
        const int a = --quadSides_[quads[0]];
        const int b = inner ? --quadSides_[quads[1]] : 0;
        chains_ -= rules::chainsChange(a, b);
        openQuads_ -= rules::openQuadsChange(a, b);
        const int lost = rules::quadsWon(a, b);
        if constexpr (kRecords) {
            line.owner = 0;
            quads_[quads[0]].owner = 0;
            if (inner)
                quads_[quads[1]].owner = 0;
        }
        if (lost > 0)
            scores_[current_] -= lost;
        else
            --current_;
        restoreFree(index);
    }
    if (current_ >= playerCount_)
        current_ = 0;
    else if (current_ < 0)
        current_ = playerCount_ - 1;
}

// Swap-removal. The removed line keeps its slot and the vacated end keeps naming the moved
// line: restoreFree() needs both to put the order back exactly. Later removals write only
// below the end they vacate, so the end stays as it was until this line is restored.
inline void Board::removeFree(std::int32_t index) {
    const std::int32_t slot = lines_[index].freeSlot;
    --freeCount_;
    const std::uint16_t moved = freeIndex_[freeCount_];
    freeIndex_[slot] = moved;
    lines_[moved].freeSlot = slot;
}

inline void Board::restoreFree(std::int32_t index) {
    freeIndex_[lines_[index].freeSlot] = std::uint16_t(index);
    lines_[freeIndex_[freeCount_]].freeSlot = freeCount_;
    ++freeCount_;
}

} // namespace lattix
