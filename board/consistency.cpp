#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "board/board.h"

namespace lattix {

namespace {

// A line as the numbering describes it in words: the dot it leaves and its direction.
struct DrawnFrom {
    std::int32_t row;
    std::int32_t column;
    bool vertical;
};

// The board's grid derived by walking its dot rows: each row's horizontal lines from left to
// right, then the vertical lines that go down from it. Deliberately not board/geometry.h's
// formulas, which the board itself is built with: a fault in those shows here as a difference.
struct Grid {
    explicit Grid(std::int32_t n)
        : size(n), horizontal(std::size_t(n * (n - 1))), vertical(std::size_t((n - 1) * n)) {
        for (std::int32_t row = 0; row < n; ++row) {
            for (std::int32_t column = 0; column + 1 < n; ++column) {
                horizontal[std::size_t(row * (n - 1) + column)] = std::int32_t(lines.size());
                lines.push_back({row, column, false});
            }
            for (std::int32_t column = 0; row + 1 < n && column < n; ++column) {
                vertical[std::size_t(row * n + column)] = std::int32_t(lines.size());
                lines.push_back({row, column, true});
            }
        }
    }

    // The line that leaves dot (row, column) to the right, or down when vertical.
    std::int32_t line(std::int32_t row, std::int32_t column, bool down) const {
        return down ? vertical[std::size_t(row * size + column)]
                    : horizontal[std::size_t(row * (size - 1) + column)];
    }
    // The sides of the quad whose top-left dot is (row, column): top, left, right, bottom.
    std::array<std::int32_t, 4> sides(std::int32_t row, std::int32_t column) const {
        return {line(row, column, false), line(row, column, true), line(row, column + 1, true),
                line(row + 1, column, false)};
    }
    // The line that symmetry s of the square makes of line: s & 4 swaps rows and columns,
    // s & 2 mirrors the rows, s & 1 the columns.
    std::int32_t image(std::int32_t index, int s) const {
        const DrawnFrom from = lines[std::size_t(index)];
        std::array<std::int32_t, 2> ends[2] = {
            {from.row, from.column}, {from.row + from.vertical, from.column + !from.vertical}};
        for (std::array<std::int32_t, 2>& dot : ends) {
            if (s & 4)
                std::swap(dot[0], dot[1]);
            if (s & 2)
                dot[0] = size - 1 - dot[0];
            if (s & 1)
                dot[1] = size - 1 - dot[1];
        }
        return line(std::min(ends[0][0], ends[1][0]), std::min(ends[0][1], ends[1][1]),
                    ends[0][1] == ends[1][1]);
    }

    std::int32_t size;
    std::vector<std::int32_t> horizontal; // by row · (size − 1) + column
    std::vector<std::int32_t> vertical;   // by row · size + column
    std::vector<DrawnFrom> lines;         // by index
};

} // namespace

const char* Board::keyImagesFault() const {
    const Grid grid(size_);
    for (std::int32_t i = 0; i < lineCount_; ++i)
        for (int s = 0; s < kSymmetries; ++s)
            if (lineKeys_[std::size_t(i)][s] != lineKeys_[std::size_t(grid.image(i, s))][0])
                return "a line's key under a symmetry is not its image's";
    return nullptr;
}

const char* Board::inconsistency() const {
    const std::int32_t n = size_;
    if (n < 2 || playerCount_ < 1)
        return "size or player count out of range";
    const Grid grid(n);
    if (lineCount_ != std::int32_t(grid.lines.size()) || quadCount_ != (n - 1) * (n - 1))
        return "line or quad count is not the grid's";
    const std::size_t lineCount = std::size_t(lineCount_);
    const std::size_t quadCount = std::size_t(quadCount_);
    if (lines_.size() != lineCount || history_.size() != lineCount ||
        freeIndex_.size() != lineCount || lineQuads_.size() != lineCount ||
        lineKeys_.size() != lineCount || quads_.size() != quadCount ||
        quadSides_.size() != quadCount + 1 || scores_.size() != std::size_t(playerCount_))
        return "an array of the wrong size";

    // The links between lines and quads, each line's quads in the order of the quads' indices.
    std::vector<std::array<std::int32_t, 2>> quadsOf(lineCount, {quadCount_, quadCount_});
    std::vector<std::int32_t> shared(lineCount, 0);
    for (std::int32_t row = 0; row + 1 < n; ++row)
        for (std::int32_t column = 0; column + 1 < n; ++column) {
            const std::int32_t q = row * (n - 1) + column;
            const std::array<std::int32_t, 4> sides = grid.sides(row, column);
            for (int s = 0; s < 4; ++s) {
                const std::size_t side = std::size_t(sides[s]);
                if (quads_[q].sides[s] != &lines_[side])
                    return "a quad's side is not the grid's";
                quadsOf[side][std::size_t(shared[side]++)] = q;
            }
        }
    for (std::size_t i = 0; i < lineCount; ++i) {
        const Line& line = lines_[i];
        if (line.index != std::int32_t(i) || line.base != lineCount_)
            return "a line's index or ordering base is wrong";
        if (line.shareCount != shared[i])
            return "a line's share count is not its number of quads";
        for (std::size_t slot = 0; slot < 2; ++slot) {
            const std::int32_t q = quadsOf[i][slot];
            const Quad* expected = q < quadCount_ ? &quads_[std::size_t(q)] : nullptr;
            if (line.neighbours[slot] != expected || lineQuads_[i][slot] != q)
                return "a line's quads are not the grid's";
        }
    }

    // The position, replayed from the history by the rules: the mover owns the line, each quad
    // whose fourth side it is goes to the mover, who then moves again; the free set loses the
    // line by swap-removal.
    if (historyCount_ < 0 || historyCount_ > lineCount_ || freeCount_ + historyCount_ != lineCount_)
        return "history and free set do not add up to the lines";
    std::vector<std::int8_t> owner(lineCount, 0);
    std::vector<std::int32_t> sides(quadCount, 0);
    std::vector<std::int8_t> quadOwner(quadCount, 0);
    std::vector<std::int32_t> scores(std::size_t(playerCount_), 0);
    std::vector<std::uint16_t> free(lineCount);
    std::vector<std::int32_t> slotOf(lineCount);
    for (std::size_t i = 0; i < lineCount; ++i) {
        free[i] = std::uint16_t(i);
        slotOf[i] = std::int32_t(i);
    }
    std::array<std::uint64_t, kSymmetries> keys{};
    std::int32_t mover = 0;
    std::int32_t freeCount = lineCount_;
    for (std::int32_t k = 0; k < historyCount_; ++k) {
        const std::int32_t line = history_[std::size_t(k)];
        if (line < 0 || line >= lineCount_)
            return "the history holds a line off the board";
        if (owner[std::size_t(line)] != 0)
            return "the history holds a line twice";
        owner[std::size_t(line)] = std::int8_t(mover + 1);
        std::int32_t won = 0;
        for (const std::int32_t q : quadsOf[std::size_t(line)])
            if (q < quadCount_ && ++sides[std::size_t(q)] == 4) {
                quadOwner[std::size_t(q)] = std::int8_t(mover + 1);
                ++won;
            }
        if (won > 0)
            scores[std::size_t(mover)] += won;
        else
            mover = (mover + 1) % playerCount_;
        const std::int32_t slot = slotOf[std::size_t(line)];
        const std::uint16_t moved = free[std::size_t(--freeCount)];
        free[std::size_t(slot)] = moved;
        slotOf[moved] = slot;
        for (int s = 0; s < kSymmetries; ++s)
            keys[s] ^= lineKeys_[std::size_t(line)][s];
    }

    for (std::size_t i = 0; i < lineCount; ++i) {
        if (lines_[i].owner != owner[i])
            return "a line's owner is not the player who drew it";
        // Drawn lines keep the slot they left, which undo() puts them back into.
        if (lines_[i].freeSlot != slotOf[i] || freeIndex_[i] != free[i])
            return "the free set or its order is not the history's";
    }
    std::int32_t twoSided = 0;
    std::int32_t threeSided = 0;
    for (std::size_t q = 0; q < quadCount; ++q) {
        if (quadSides_[q] != sides[q])
            return "a quad's side count is not its drawn sides";
        if (quads_[q].owner != quadOwner[q])
            return "a quad's owner is not the player who drew its fourth side";
        twoSided += sides[q] == 2;
        threeSided += sides[q] == 3;
    }
    if (quadSides_[quadCount] != 0)
        return "the absent quad has sides";
    if (chains_ != twoSided)
        return "chains is not the number of quads with two sides";
    if (openQuads_ != threeSided)
        return "openQuads is not the number of quads with three sides";
    if (scores != scores_)
        return "a score is not the player's quads";
    if (current_ != mover)
        return "the player to move is not the history's";
    if (symmetricKeys_ != keys)
        return "the keys are not those of the drawn lines";
    return nullptr;
}

} // namespace lattix
