#pragma once

#include <QDialog>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "ai/engine.h"
#include "game/game_record.h"
#include "game/review.h"

class QLabel;
class QTableWidget;

namespace lattix {

class Game;

// The review of the game as it stands, as lattix-analyse --review gives it: one row per move,
// the errors standing out, then each player's summary. It reviews on a thread of its own with
// an engine of its own, so that nothing waits for it; rows come in as their moves are reviewed.
// A double click on a row takes the game back to the position that its move was played from.
class ReviewDialog : public QDialog {
  public:
    ReviewDialog(QWidget* parent, Game& game, std::int32_t timeMs = kReviewTimeMs);
    // Stops the review at once and joins its thread.
    ~ReviewDialog() override;

    bool finished() const { return finished_; }
    // Shows the position before the row's move (Game::goBackTo).
    void goTo(int row);

    QTableWidget* table = nullptr;
    QLabel* summary = nullptr;
    QLabel* progress = nullptr;

  private:
    void addMove(const MoveReview& move);
    void finish();

    Game& game_;
    const GameRecord record_;
    Engine engine_;
    std::vector<MoveReview> reviews_;
    bool finished_ = false;
    std::atomic<bool> stopped_{false};
    std::thread thread_; // last: it starts once all the rest is there
};

} // namespace lattix
