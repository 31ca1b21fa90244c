// What the window tells the user beyond the design's own texts: a tooltip and an accessible name
// for every control, a description of the board for screen readers, and the score in the title.
// None of them changes a pixel of the window until a tooltip is asked for.
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "game/game.h"
#include "ui/game_menu.h"
#include "ui/main_window.h"
#include "ui/state_text.h"

namespace lattix {

namespace {

struct ControlHelp {
    QWidget* control;
    const char* name;    // what a screen reader calls it
    const char* tooltip; // also its accessible description
};

} // namespace

void MainWindow::describeControls() {
    const ControlHelp help[] = {
        {depthEdit, "Search depth", "Search depth"},
        {timeEdit, "Time per move in milliseconds", "Time per move in milliseconds"},
        {sizeEdit, "Board size", "Board size: dots per side, 2 to 26"},
        {moveEdit, "Move", "Move: for example A1-B1, then Exec Move or Enter"},
        {newGameButton, "New Game", "A new game on the board size of the size field (Ctrl+N)"},
        {execMoveButton, "Exec Move", "Plays the move of the move field (Enter in it)"},
        {aiMoveButton, "Ai Do Move",
         "The computer takes the side to move, now and whenever that side is to move"},
        {undoButton, "Undo move",
         "Takes back one line (Ctrl+Z); while the computer thinks, it moves at once"},
        {debugButton, "Debug",
         "Labels every line with its ordering key and shows the search's full statistics"},
        {statsText, "Statistics", "The statistics of the computer's last search"},
        {moveList, "Moves played", "The moves played, newest first"},
    };
    for (const ControlHelp& h : help) {
        h.control->setToolTip(QString::fromUtf8(h.tooltip));
        h.control->setAccessibleName(QString::fromUtf8(h.name));
        h.control->setAccessibleDescription(QString::fromUtf8(h.tooltip));
    }
}

void MainWindow::describeBoard() {
    if (!open_ || game_ == nullptr)
        return;
    const ShownGame shown = shownGame(*game_);
    setAccessibleDescription(
        QString::fromStdString(boardDescription(shown) + previewDescription()));
    setWindowTitle(QString::fromStdString(titleLine(shown)));
    menu_->refresh();
    showLongStatus();
}

} // namespace lattix
