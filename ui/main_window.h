#pragma once

#include <QBrush>
#include <QIcon>
#include <QPen>
#include <QWidget>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "game/window_services.h"
#include "ui/ui_thread_calls.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace lattix {

class Game;
class GameMenu;

// The program's one window: a column of controls on the left and the painted board to their
// right. It runs the user's commands on the game and provides the services that the game
// calls, from the computer's thread too; those are carried out on the window's thread while
// the caller waits.
class MainWindow : public QWidget, public WindowServices {
  public:
    MainWindow(); // makes the pens; the controls come with create()
    ~MainWindow() override;

    // Builds the window for game: title, client size, the eleven controls and the brushes.
    void create(Game& game);
    void show(); // shows and activates the window

    // From now on the services do nothing, and a computer's thread waiting on one is let go,
    // so that the game can stop and join it. Done when the window closes; idempotent.
    void shutDown();

    // The handlers of the window's events. A command of a control runs its operation below.
    void onCommand(const QObject* control);
    void onClick(std::int32_t x, std::int32_t y, bool execute);
    void onResize(std::int32_t width, std::int32_t height);

    // The controls' operations, which the menu's commands and the keys also run.
    void newGame();     // New Game: a game of the size field's size
    void execMove();    // Exec Move: plays the move field's text
    void aiMove();      // Ai Do Move
    void undoMove();    // Undo move
    void switchDebug(); // DBG ON / DBG OFF
    // The depth, time and size fields' first texts and the window's first place and size, as
    // the program starts with them; Perfect endgame is the menu's.
    void restoreFirstValues();

    // The services for the game.
    void addMoveText(std::string_view text) override;
    void removeTopMove() override;
    void clearMoves() override;
    void setStats(std::string_view text) override;
    void redraw() override;
    std::int32_t readDepth() override;
    std::int32_t readTime() override;

    // The pop-up menu around the window; null until create().
    GameMenu* menu() const { return menu_; }

    static constexpr int kFieldCapacity = 256; // characters that an edit field holds
    // The first texts of the depth, time and size fields.
    static constexpr const char* kFirstDepth = "25";
    static constexpr const char* kFirstTime = "5000";
    static constexpr const char* kFirstSize = "4";

    // The controls in creation order; null until create().
    QLineEdit* depthEdit = nullptr;
    QLineEdit* timeEdit = nullptr;
    QLineEdit* sizeEdit = nullptr;
    QLineEdit* moveEdit = nullptr;
    QPushButton* newGameButton = nullptr;
    QPushButton* execMoveButton = nullptr;
    QPushButton* aiMoveButton = nullptr;
    QPushButton* undoButton = nullptr;
    QPushButton* debugButton = nullptr;
    QLabel* statsText = nullptr;
    QListWidget* moveList = nullptr;

    std::array<QPen, 4> pens;      // free line, player 1, player 2, last move
    std::array<QBrush, 2> brushes; // player 1, player 2
    std::int32_t clientWidth = 0;  // from the last size event
    std::int32_t clientHeight = 0;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    static constexpr int kFieldReadLength = 19; // characters of a field that a read takes
    static constexpr std::size_t kMoveTextCapacity =
        64; // bytes for a move text, terminator included

    void createControls(QWidget* parent);
    void describeControls();
    // The board in words for screen readers: the score, the side to move, the last move.
    void describeBoard();
    void paint(QPainter& painter);
    std::int32_t readNumber(QLineEdit* field);

    Game* game_ = nullptr;
    GameMenu* menu_ = nullptr;      // a child of the window, but no widget
    std::atomic<bool> open_{false}; // the services work only while the window is open
    UiThreadCalls calls_;
};

// The program's icon, in 32 × 32 and 16 × 16 pixels.
QIcon programIcon();

} // namespace lattix
