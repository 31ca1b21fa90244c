#pragma once

#include <QBrush>
#include <QIcon>
#include <QPen>
#include <QPoint>
#include <QWidget>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "game/refusal.h"
#include "game/window_services.h"
#include "ui/ui_thread_calls.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRect;

namespace lattix {

class Balloon;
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

    // The controls' operations, which the menu's commands and the keys also run. A refused
    // input is said in the balloon beside its field.
    bool newGame();     // New Game: a game of the size field's size; whether it started
    void execMove();    // Exec Move: plays the move field's text
    void aiMove();      // Ai Do Move
    void undoMove();    // Undo move
    void switchDebug(); // DBG ON / DBG OFF
    // The depth, time and size fields' first texts and the window's first place and size, as
    // the program starts with them; Perfect endgame is the menu's.
    void restoreFirstValues();

    // Says in the balloon why the game refused an input: beside the field that the refusal
    // names (the move field for a move), or beside anchor when given. input is the text read.
    void sayWhy(Refusal refusal, const QString& input = {}, const QRect* anchor = nullptr);
    // The balloon, hidden at rest; null until create().
    const Balloon* balloon() const { return balloon_.get(); }

    // The services for the game.
    void addMoveText(std::string_view text) override;
    void removeTopMove() override;
    void clearMoves() override;
    void setStats(std::string_view text) override;
    void redraw() override;
    std::int32_t readDepth() override;
    std::int32_t readTime() override;

    // The line that a tap at the pointer would pick, or that the arrow keys went to while the
    // board has the keyboard focus; −1 for none. It is marked on the board.
    std::int32_t previewLine() const;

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
    // The board's preview, in main_window_board.cpp.
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    static constexpr int kFieldReadLength = 19; // characters of a field that a read takes
    static constexpr std::size_t kMoveTextCapacity =
        64; // bytes for a move text, terminator included

    void createControls(QWidget* parent);
    void describeControls();
    // The board in words for screen readers (the score, the side to move, the last move), and
    // the score and the side to move in the title.
    void describeBoard();
    // A status line that the board area cuts off at the window's edge is said in whole in the
    // balloon, once for each new status.
    void showLongStatus();
    // Plays text from the move field or a tap; whether the game took it, and why not.
    Refusal playMoveText(const QString& text);
    void paint(QPainter& painter);
    // The board's preview, in main_window_board.cpp.
    void watchPointer();
    void setPreview(std::int32_t line);
    void pointerAt(QPoint point); // the pointer moved to point of the window
    void pointerLeftBoard();
    void playPreview();
    std::string previewDescription() const;
    std::int32_t readNumber(QLineEdit* field);

    Game* game_ = nullptr;
    GameMenu* menu_ = nullptr;         // a child of the window, but no widget
    std::unique_ptr<Balloon> balloon_; // a window of its own, over this one
    std::string lastStatus_;           // the status that showLongStatus() saw last
    std::atomic<bool> open_{false};    // the services work only while the window is open
    UiThreadCalls calls_;
    std::int32_t previewLine_ = -1;
    std::int32_t previewSize_ = 0; // the board size that previewLine_ is a line of
    bool pointerOnBoard_ = false;
};

// The program's icon, in 32 × 32 and 16 × 16 pixels.
QIcon programIcon();

} // namespace lattix
