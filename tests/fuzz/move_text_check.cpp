#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "board/failure.h"
#include "board/notation.h"
#include "tests/fuzz/checks.h"
#include "tests/fuzz/property.h"
#include "tests/support/board_state.h"

namespace lattix::fuzz {

namespace {

using test::BoardState;
using test::stateOf;

[[noreturn]] void failOn(const Board& board, std::int32_t line, const std::string& what) {
    fail(what + " (size " + std::to_string(board.size()) + ", line " + std::to_string(line) + ")");
}

// The line's own text, or the same two dots the other way round.
bool namesItsDots(const Board& board, std::int32_t line, std::string_view text) {
    text = notation::withoutBlanksAround(text);
    const std::string own = board.lineToText(line);
    const std::size_t dash = own.find('-');
    return text == own || text == own.substr(dash + 1) + '-' + own.substr(0, dash);
}

// Plays text as humanMove would and checks that the line was drawn exactly when it was free.
void playText(Board& board, std::string_view text) {
    const std::int32_t line = board.lineFromText(text);
    if (line != -1 && (line < 0 || line >= board.lineCount() || !namesItsDots(board, line, text)))
        failOn(board, line, "the text names no line but gave one");
    const bool free = line >= 0 && line < board.lineCount() && !board.lines()[line].isDrawn();
    const BoardState before = stateOf(board);
    try {
        board.play(line);
    } catch (const Failure& failure) {
        if (free)
            failOn(board, line, "a free line was refused");
        if (std::strcmp(failure.what(), kInvalidMove) != 0)
            failOn(board, line, std::string("refused with \"") + failure.what() + "\"");
        if (stateOf(board) != before)
            failOn(board, line, "a refused move changed the board");
        requireConsistent(board);
        return;
    }
    if (!free)
        failOn(board, line, "a line that is not free was played");
    if (board.lines()[line].owner != before.current + 1)
        failOn(board, line, "drawn for the wrong player");
    if (board.historyCount() != std::int32_t(before.history.size()) + 1 || board.lastMove() != line)
        failOn(board, line, "the move is not the newest in the history");
    requireConsistent(board);
}

} // namespace

void checkMoveText(std::string_view text) {
    // One fresh board per size, built once: building them for every input would cost the
    // fuzzer most of its time. Each input leaves its board as it found it.
    static const std::vector<std::unique_ptr<Board>> boards = [] {
        std::vector<std::unique_ptr<Board>> built;
        for (std::int32_t size = 2; size <= 26; ++size)
            built.push_back(std::make_unique<Board>(size));
        return built;
    }();
    for (const std::unique_ptr<Board>& board : boards) {
        const BoardState fresh = stateOf(*board);
        playText(*board, text);
        playText(*board, text); // the line is drawn now, so the same text must be refused
        while (board->historyCount() > 0)
            board->undo();
        if (stateOf(*board) != fresh)
            failOn(*board, -1, "undo did not restore the fresh board");
    }
}

} // namespace lattix::fuzz
