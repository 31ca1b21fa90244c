// The computer's turn: it takes the side to move and plays on its own thread for as long as
// that side keeps the move.
#include <cstdio>

#include "game/game.h"

namespace lattix {

Refusal Game::startAi() {
    if (thinking_)
        return Refusal::thinking;
    // Read in the order of the turn's own reads, which it makes again before every search.
    const std::int32_t time = window_.readTime();
    const std::int32_t depth = window_.readDepth();
    if (const Refusal refusal = searchLimitsRefusal(depth, time); refusal != Refusal::none)
        return refusal;
    endHint(); // the engine runs one search at a time
    setStatus("   Ai thinking !!!!   ");
    window_.redraw();
    thinking_ = true;
    aiPlayer_ = board_->current();
    // A stop made during the last turn after its last search is not one for this turn. From
    // here on every stop counts, also one made before the turn's first search arms its limit.
    engine_.clearStop();
    // The previous turn has cleared thinking as its last act, so this join returns at once.
    if (aiThread_.joinable())
        aiThread_.join();
    try {
        aiThread_ = std::thread(&Game::aiTurn, this);
    } catch (...) {
        setStatus("AI-Errored");
        thinking_ = false;
        window_.redraw();
    }
    return Refusal::none;
}

Refusal Game::letComputerPlay(std::int32_t side) {
    if (thinking_)
        return Refusal::thinking;
    aiPlayer_ = side;
    if (board_->freeCount() == 0) {
        if (checkResult())
            window_.redraw();
        return Refusal::none;
    }
    return side >= 0 && board_->current() == side ? startAi() : Refusal::none;
}

void Game::aiTurn() {
    try {
        while (board_->current() == aiPlayer_) {
            // Both fields are read before every search: a change applies to the next move.
            const std::int32_t time = window_.readTime();
            const std::int32_t depth = window_.readDepth();
            // Changed during the turn to allow no search: the turn ends with no line played.
            if (searchLimitsRefusal(depth, time) != Refusal::none)
                throw Failure("No search limits");
            lastThink_ = engine_.think(*board_, aiPlayer_, depth, time);
            const std::int32_t move = lastThink_.bestMove;
            board_->play(move);
            if (record_)
                record_->move(*board_, move);
            window_.addMoveText(board_->lineToText(move));
        }
        char stats[160];
        if (debug) {
            const int length = std::snprintf(
                stats, sizeof stats, "l:%lli\nn:%lli\na:%i\nd:%i\nt:%i",
                static_cast<long long>(lastThink_.leafCount),
                static_cast<long long>(lastThink_.nodeCount), int(lastThink_.lastValue),
                int(lastThink_.depth), int(lastThink_.elapsed));
            // x: the final margin that the exact solver proved, when it did.
            if (lastThink_.solved && length > 0 && std::size_t(length) < sizeof stats)
                std::snprintf(stats + length, sizeof stats - std::size_t(length), "\nx:%i",
                              int(lastThink_.margin));
        } else
            std::snprintf(stats, sizeof stats, "time:%i", int(lastThink_.elapsed));
        // The statistics pass through the status line on their way to the window.
        setStatus(stats);
        window_.setStats(stats);
        setStatus("");
    } catch (...) {
        // In practice a drawn line from a search on a full board, when the game is over, or
        // a depth or time field changed during the turn to allow no search.
        if (!checkResult())
            setStatus("AI-Errored");
    }
    showRecordFault();
    refresh();
    thinking_ = false;
}

} // namespace lattix
