#include "game/game.h"

#include <algorithm>
#include <cstdio>
#include <span>

#include "ai/search/ordering.h"
#include "board/geometry.h"

namespace lattix {

Game::Game(WindowServices& window, const SearchSettings& settings)
    : engine_(settings), window_(window) {
    newGame(4);
}

Game::~Game() {
    endHint(); // first, so that the halt does not end it as if it had run its course
    halt();
    if (aiThread_.joinable())
        aiThread_.join();
}

void Game::halt() {
    engine_.halt(); // also keeps the rest of the turn from searching again
}

Refusal Game::newGame(std::int32_t size) {
    endHint();
    setStatus("");
    if (thinking_) {
        engine_.stop(); // the turn goes on to its end; the user asks again afterwards
        return Refusal::thinking;
    }
    if (size < geometry::kMinSize || size > geometry::kMaxSize)
        return Refusal::badSize;
    // Both boards are built before either is replaced: if memory runs out, the game that was
    // being played stays whole.
    std::unique_ptr<Board> board = std::make_unique<Board>(size, 2);
    std::unique_ptr<Board> view = std::make_unique<Board>(size, 2);
    {
        std::lock_guard lock(displayMutex_);
        board_.swap(board);
        view_.swap(view);
    }
    aiPlayer_ = -1;
    window_.clearMoves();
    refresh();
    if (record_)
        record_->newGame(size);
    showRecordFault();
    return Refusal::none;
}

Refusal Game::humanMove(std::string_view text) {
    if (thinking_)
        return Refusal::thinking;
    const std::int32_t line = board_->lineFromText(text);
    if (line < 0)
        return Refusal::noLine;
    if (board_->lines()[line].isDrawn())
        return Refusal::drawnLine;
    Refusal refusal = Refusal::none;
    try {
        board_->play(line);
        endHint(); // it was for the position before
        if (record_)
            record_->move(*board_, board_->lastMove());
        window_.addMoveText(text);
        if (debug)
            setStatus("chains: " + std::to_string(board_->chainCount()));
        refresh();
        // The result is judged before the computer's thread may start changing the board.
        const std::optional<std::string> result = resultMessage();
        if (board_->current() == aiPlayer_)
            refusal = startAi();
        if (result)
            setStatus(*result);
        showRecordFault();
    } catch (...) {
        // play() refuses only what the checks above have refused already.
    }
    return refusal;
}

void Game::undoMove() {
    if (thinking_) {
        engine_.stop(); // nothing is taken back: the computer plays its best move so far
        return;
    }
    endHint();
    try {
        board_->undo();
        if (record_)
            record_->undo();
        window_.removeTopMove();
        refresh();
        setStatus("");
        showRecordFault();
    } catch (...) {
        // Nothing to take back.
    }
}

void Game::openGame(const GameRecord& record) {
    if (thinking_)
        return;
    newGame(record.size);
    for (const std::int32_t line : record.moves) {
        board_->play(line);
        if (record_)
            record_->move(*board_, line);
        window_.addMoveText(board_->lineToText(line));
    }
    refresh();
    checkResult();
    showRecordFault();
}

bool Game::goBackTo(const GameRecord& record, std::int32_t moveCount) {
    if (thinking_ || moveCount < 0 || std::size_t(moveCount) > record.moves.size())
        return false;
    const auto target = std::size_t(moveCount);
    const std::span<const std::int32_t> played = board_->history();
    const bool onTheLine =
        board_->size() == record.size && played.size() >= target &&
        std::equal(played.begin(), played.begin() + std::ptrdiff_t(target), record.moves.begin());
    if (!onTheLine) {
        openGame({record.size, {record.moves.begin(), record.moves.begin() + moveCount}});
        return true;
    }
    for (std::size_t k = played.size(); k > target; --k)
        undoMove();
    return true;
}

void Game::recordTo(RecordWriter* record, bool writeCurrent) {
    if (thinking_)
        return;
    record_ = record;
    if (!record_ || !writeCurrent)
        return;
    record_->game(recordOf(*board_));
    showRecordFault();
}

void Game::showRecordFault() {
    const std::string fault = record_ && record_->failed() ? record_->fault() : std::string();
    {
        std::lock_guard lock(displayMutex_);
        // A fault that the record has made good since is taken away, unless the status line
        // shows something else by now.
        const bool showing = !shownFault_.empty() && status_ == shownFault_;
        shownFault_ = fault;
        if (fault.empty() && !showing)
            return;
        status_ = fault;
    }
    window_.redraw();
}

std::optional<std::string> Game::resultMessage() const {
    if (board_->freeCount() != 0)
        return std::nullopt;
    const std::int32_t quads = board_->quadCount();
    const std::int32_t half = quads / 2;
    const bool even = quads % 2 == 0;
    const std::int32_t aiPlayer = aiPlayer_;
    if (aiPlayer == -1) {
        const std::int32_t p1 = board_->score(0);
        const std::int32_t p2 = board_->score(1);
        if (even && p1 == half)
            return "   Draw   ";
        const std::int32_t winner = p2 > p1 ? 1 : 0;
        char text[64];
        std::snprintf(text, sizeof text, "   P%i wins with %i quads   ", int(winner + 1),
                      int(board_->score(winner)));
        return text;
    }
    const std::int32_t mine = board_->score(aiPlayer);
    if (mine > half)
        return "   I win >:)   ";
    if (even && mine == half)
        return "   Draw :/   ";
    return "   You win :(   ";
}

bool Game::checkResult() {
    const std::optional<std::string> result = resultMessage();
    if (result)
        setStatus(*result);
    return result.has_value();
}

void Game::refresh() {
    {
        std::lock_guard lock(displayMutex_);
        view_->copyFrom(*board_);
        shownOrderKeys_.resize(std::size_t(view_->lineCount()));
        for (const Line& line : view_->lines())
            shownOrderKeys_[std::size_t(line.index)] = orderScore(line);
        shownLastMove_ = board_->lastMove();
        shownStanding_ = {
            {board_->score(0), board_->score(1)}, board_->current(), board_->freeCount()};
    }
    window_.redraw();
}

void Game::setStatus(std::string text) {
    std::lock_guard lock(displayMutex_);
    status_ = std::move(text);
}

std::string Game::status() const {
    std::lock_guard lock(displayMutex_);
    return status_;
}

Standing Game::standing() const {
    std::lock_guard lock(displayMutex_);
    return shownStanding_;
}

bool Game::startHint(std::int32_t maxDepth, std::int32_t timeMs, std::function<void()> ready) {
    if (thinking_ || board_->freeCount() == 0)
        return false;
    return hint_.start(engine_, *board_, maxDepth, timeMs, std::move(ready));
}

bool Game::hintApplies(const Hint& hint) const {
    return !thinking_ && hint.position.size == board_->size() &&
           std::ranges::equal(board_->history(), hint.position.moves);
}

bool Game::useExactEndgame(bool use) {
    if (thinking_)
        return false;
    endHint(); // the engine is built anew: nothing may search with it meanwhile
    engine_.useExactEndgame(use);
    return true;
}

void Game::readDisplay(const std::function<void(const Display&)>& paint) const {
    std::lock_guard lock(displayMutex_);
    paint(Display{*view_, status_, shownLastMove_, shownOrderKeys_});
}

} // namespace lattix
