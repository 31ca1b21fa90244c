#pragma once

#include <QDialog>

#include <cstdint>
#include <vector>

#include "game/game_record.h"
#include "game/review.h"
#include "game/review_search.h"

class QLabel;
class QTableWidget;

namespace lattix {

class Game;

// The review of the game as it stands, as lattix-analyse --review gives it: one row per move,
// the errors standing out, then each player's summary. A ReviewSearch of game/ reviews beside
// the window, so that nothing waits for it; rows come in as their moves are reviewed.
// A double click on a row takes the game back to the position that its move was played from.
class ReviewDialog : public QDialog {
  public:
    // The review stops at once when the dialog goes (~ReviewSearch).
    ReviewDialog(QWidget* parent, Game& game, std::int32_t timeMs = kReviewTimeMs);

    bool finished() const { return finished_; }
    // Shows the position before the row's move (Game::goBackTo).
    void goTo(int row);

    QTableWidget* table = nullptr;
    QLabel* summary = nullptr;
    QLabel* progress = nullptr;

  private:
    void showProgress(); // what the review has given since last time
    void addMove(const MoveReview& move);
    void finish();

    Game& game_;
    const GameRecord record_;
    std::vector<MoveReview> reviews_;
    bool finished_ = false;
    ReviewSearch search_; // last: it is stopped before the rest goes
};

} // namespace lattix
