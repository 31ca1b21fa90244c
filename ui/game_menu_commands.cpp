// What the menu's commands do. New game starts a game as its button does, with the sides
// chosen; Undo move runs the operation of its button, Quit closes the window.
#include <QDialog>
#include <QLineEdit>

#include "game/game.h"
#include "ui/game_menu.h"
#include "ui/help_dialog.h"
#include "ui/local_text.h"
#include "ui/main_window.h"
#include "ui/review_dialog.h"

namespace lattix {

// The hint searches on the game's own thread for it and hands its move over to this thread,
// where it goes into the move field as a tap puts one there, and its line is marked on the
// board until the game leaves its position. Nothing waits for it.
void GameMenu::hint() {
    if (game_.thinking() || game_.board().freeCount() == 0)
        return;
    hint_.reset();
    hintSearching_ = game_.startHint(window_.readDepth(), window_.readTime(), [this] {
        QMetaObject::invokeMethod(
            this, [this] { takeHint(); }, Qt::QueuedConnection);
    });
    refresh();
}

void GameMenu::takeHint() {
    hint_ = game_.takeHint();
    if (!hint_)
        return; // a command ended the hint before it came
    hintSearching_ = false;
    if (hint_->line >= 0)
        window_.moveEdit->setText(toWideText(hint_->move));
    window_.redraw(); // the hint's line is marked on the board; the menu's lines follow
    refresh();
}

// The review looks at the game as it stands; the window waits behind it, so that the game
// stays on the line reviewed but for going back to one of its moves.
void GameMenu::review() {
    if (game_.thinking() || game_.board().historyCount() == 0)
        return;
    auto* dialog = new ReviewDialog(&window_, game_);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->show();
}

// A game of the size field's size, as the button starts it, with the sides chosen; the
// computer moves at once when it plays first.
void GameMenu::newGameAs(NewGameSides sides) {
    setNewGameSides(sides);
    if (window_.newGame())
        window_.sayWhy(game_.letComputerPlay(computerSide(sides)));
}

void GameMenu::undo() {
    window_.undoMove();
}

// Between the computer's turns only: the engine is built anew, a hint that runs ends. While the
// computer thinks the item keeps its state.
void GameMenu::switchPerfectEndgame() {
    if (!game_.useExactEndgame(perfectEndgameAction->isChecked()))
        perfectEndgameAction->setChecked(game_.exactEndgame());
    refresh();
}

// Between the computer's turns only, as Perfect endgame. The game goes on; New Game then starts
// one of the size restored.
void GameMenu::restoreDefaults() {
    if (game_.thinking())
        return;
    window_.restoreFirstValues();
    setNewGameSides(NewGameSides::twoPlayers);
    if (game_.exactEndgame())
        game_.useExactEndgame(false);
    perfectEndgameAction->setChecked(game_.exactEndgame());
    refresh();
}

void GameMenu::help() {
    if (helpDialog_ == nullptr)
        helpDialog_ = openHelpDialog(&window_);
    helpDialog_->raise();
    helpDialog_->activateWindow();
}

void GameMenu::about() {
    if (aboutDialog_ == nullptr)
        aboutDialog_ = openAboutDialog(&window_);
    aboutDialog_->raise();
    aboutDialog_->activateWindow();
}

void GameMenu::quit() {
    window_.close();
}

} // namespace lattix
