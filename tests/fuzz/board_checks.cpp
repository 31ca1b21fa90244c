#include "tests/fuzz/board_checks.h"

#include <span>

#include "tests/fuzz/property.h"

namespace lattix::fuzz {

BoardSnapshot::BoardSnapshot(const Board& board)
    : size(board.size()), lineOwners(board.lines().size()), quadOwners(board.quads().size()),
      history(board.history().begin(), board.history().end()),
      freeOrder(board.freeIndices().begin(), board.freeIndices().end()),
      scores(size_t(board.playerCount())), current(board.current()), chains(board.chains()) {
    for (std::size_t i = 0; i < lineOwners.size(); ++i)
        lineOwners[i] = board.lines()[i].owner;
    for (std::size_t q = 0; q < quadOwners.size(); ++q)
        quadOwners[q] = board.quads()[q].owner;
    for (std::int32_t player = 0; player < board.playerCount(); ++player)
        scores[player] = board.score(player);
}

namespace {

void checkGeometry(const Board& board) {
    const std::int32_t n = board.size();
    require(n >= 2, "size below 2");
    require(board.lineCount() == 2 * n * n - 2 * n, "wrong line count");
    require(board.quadCount() == (n - 1) * (n - 1), "wrong quad count");
    require(std::int32_t(board.lines().size()) == board.lineCount(), "line array size");
    require(std::int32_t(board.quads().size()) == board.quadCount(), "quad array size");
    for (std::int32_t i = 0; i < board.lineCount(); ++i)
        require(board.lines()[i].index == i, "line index out of step");
    for (std::int32_t q = 0; q < board.quadCount(); ++q) {
        const std::int32_t f = q + n * (q / (n - 1));
        const std::int32_t sides[4] = {f, f + n - 1, f + n, f + 2 * n - 1};
        const Quad& quad = board.quads()[q];
        for (int s = 0; s < 4; ++s) {
            const Line& line = board.lines()[sides[s]];
            require(quad.sides[s] == &line, "a quad has the wrong side");
            require(line.neighbours[0] == &quad || line.neighbours[1] == &quad,
                    "a line does not know its quad");
        }
    }
}

void checkLinesAndHistory(const Board& board) {
    const std::int32_t lineCount = board.lineCount();
    require(board.historyCount() + board.freeCount() == lineCount, "history + free != lines");
    require(board.freeCount() >= 0 && board.historyCount() >= 0, "negative count");

    std::vector<int> seen(size_t(lineCount), 0);
    for (const std::int32_t line : board.history()) {
        require(line >= 0 && line < lineCount, "history holds a line off the board");
        require(board.lines()[line].isDrawn(), "history holds an undrawn line");
        require(++seen[line] == 1, "history holds a line twice");
    }
    std::int32_t drawn = 0;
    for (const Line& line : board.lines()) {
        require(line.owner >= 0 && line.owner <= board.playerCount(), "line owner out of range");
        drawn += line.isDrawn();
    }
    require(drawn == board.historyCount(), "drawn lines != history");

    const std::span<const std::uint16_t> free = board.freeIndices();
    for (std::int32_t slot = 0; slot < std::int32_t(free.size()); ++slot) {
        require(free[slot] < lineCount, "free list names a line off the board");
        const Line* line = &board.lines()[free[slot]];
        require(!line->isDrawn(), "free list holds a drawn line");
        require(line->freeSlot == slot, "free slot out of step");
        require(++seen[line->index] == 1, "free list holds a line twice");
    }
}

void checkQuadsAndScores(const Board& board) {
    std::vector<std::int32_t> won(size_t(board.playerCount()), 0);
    std::int32_t twoSided = 0;
    for (const Quad& quad : board.quads()) {
        const int sides = quad.sideCount();
        require((quad.owner != 0) == (sides == 4), "quad owner does not match its sides");
        require(quad.owner >= 0 && quad.owner <= board.playerCount(), "quad owner out of range");
        if (quad.owner != 0)
            ++won[quad.owner - 1];
        twoSided += sides == 2;
    }
    for (std::int32_t player = 0; player < board.playerCount(); ++player)
        require(board.score(player) == won[player], "score != quads won");
    require(board.chains() == twoSided, "chains != quads with two sides");
    require(board.current() >= 0 && board.current() < board.playerCount(), "current out of range");
}

} // namespace

void checkInvariants(const Board& board) {
    checkGeometry(board);
    checkLinesAndHistory(board);
    checkQuadsAndScores(board);
}

} // namespace lattix::fuzz
