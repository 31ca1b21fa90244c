#include "ui/game_menu.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>

#include "game/game.h"
#include "ui/main_window.h"
#include "ui/state_text.h"

namespace lattix {

GameMenu::GameMenu(MainWindow& window, Game& game)
    : QObject(&window), window_(window), game_(game), menu_(std::make_unique<QMenu>()),
      paths_(fileDialogs()) {
    hintAction = command("Hint", QKeySequence(Qt::CTRL | Qt::Key_H), &GameMenu::hint);
    reviewAction = command("Review game…", {}, &GameMenu::review);
    youFirstAction = command("You first", {}, &GameMenu::newGameYouFirst);
    computerFirstAction = command("Computer first", {}, &GameMenu::newGameComputerFirst);
    twoPlayersAction = command("Two players", {}, &GameMenu::newGameTwoPlayers);
    newGameMenu_ = std::make_unique<QMenu>(QStringLiteral("New game"));
    newGameMenu_->addActions({youFirstAction, computerFirstAction, twoPlayersAction});
    newGameAction = newGameMenu_->menuAction();
    setNewGameSides(sides_);
    undoAction = command("Undo move", QKeySequence(Qt::CTRL | Qt::Key_Z), &GameMenu::undo);
    openAction = command("Open record…", QKeySequence(Qt::CTRL | Qt::Key_O), &GameMenu::openRecord);
    saveAction =
        command("Save record as…", QKeySequence(Qt::CTRL | Qt::Key_S), &GameMenu::saveRecord);
    perfectEndgameAction = command("Perfect endgame", {}, &GameMenu::switchPerfectEndgame);
    perfectEndgameAction->setCheckable(true);
    perfectEndgameAction->setChecked(game_.exactEndgame());
    perfectEndgameAction->setToolTip(QStringLiteral(
        "The computer runs an exact solver beside its search, on half its "
        "threads, and plays the best move as soon as the solver proves it, on boards "
        "of up to 6 × 6 dots."));
    restoreDefaultsAction = command("Restore defaults", {}, &GameMenu::restoreDefaults);
    restoreDefaultsAction->setToolTip(
        QStringLiteral("Depth 25, time 5000 ms, size 4, Perfect endgame off, and the window "
                       "back at its first place and size."));
    helpAction = command("Help", QKeySequence(Qt::Key_F1), &GameMenu::help);
    aboutAction = command("About", {}, &GameMenu::about);
    quitAction = command("Quit", QKeySequence(Qt::CTRL | Qt::Key_Q), &GameMenu::quit);
    // The keys that open a context menu, wherever the focus is in the window.
    QAction* keyboard = command("", {}, &GameMenu::popupForKeyboard);
    keyboard->setShortcuts({QKeySequence(Qt::Key_Menu), QKeySequence(Qt::SHIFT | Qt::Key_F10)});

    menu_->setToolTipsVisible(true);
    menu_->setAccessibleName(QStringLiteral("Lattix AI menu"));
    build();
    // While open the menu shows which commands the game takes now; the shortcuts always work,
    // and each command looks for itself whether it can be done.
    connect(menu_.get(), &QMenu::aboutToHide, this, [this] {
        for (QAction* action : {hintAction, reviewAction, openAction, saveAction})
            action->setEnabled(true);
    });
    window_.installEventFilter(this);
    for (QWidget* child : window_.findChildren<QWidget*>())
        child->installEventFilter(this);
}

GameMenu::~GameMenu() = default;

std::int32_t computerSide(NewGameSides sides) {
    switch (sides) {
    case NewGameSides::youFirst:
        return 1;
    case NewGameSides::computerFirst:
        return 0;
    case NewGameSides::twoPlayers:
        break;
    }
    return -1;
}

void GameMenu::setNewGameSides(NewGameSides sides) {
    sides_ = sides;
    const std::pair<QAction*, NewGameSides> items[] = {
        {youFirstAction, NewGameSides::youFirst},
        {computerFirstAction, NewGameSides::computerFirst},
        {twoPlayersAction, NewGameSides::twoPlayers}};
    for (const auto& [action, itsSides] : items)
        action->setShortcut(itsSides == sides ? QKeySequence(Qt::CTRL | Qt::Key_N)
                                              : QKeySequence());
}

// An action of the window, so that its shortcut works without the menu.
QAction* GameMenu::command(const char* text, const QKeySequence& shortcut,
                           void (GameMenu::*run)()) {
    auto* action = new QAction(QString::fromUtf8(text), this);
    action->setShortcut(shortcut);
    if (run != nullptr) {
        connect(action, &QAction::triggered, this, run);
        window_.addAction(action);
    }
    return action;
}

void GameMenu::build() {
    for (int k = 0; k < 3; ++k) {
        QAction* line = menu_->addAction(QString());
        line->setEnabled(false); // a line of text, not a command
        stateLines_.append(line);
    }
    QFont bold = stateLines_[0]->font();
    bold.setBold(true);
    stateLines_[0]->setFont(bold);
    menu_->addSeparator();
    menu_->addActions({hintAction, reviewAction});
    menu_->addSeparator();
    menu_->addActions({newGameAction, undoAction});
    menu_->addSeparator();
    menu_->addActions({openAction, saveAction});
    menu_->addSeparator();
    menu_->addActions({perfectEndgameAction, restoreDefaultsAction});
    menu_->addSeparator();
    menu_->addActions({helpAction, aboutAction});
    menu_->addSeparator();
    menu_->addAction(quitAction);
}

void GameMenu::popup(const QPoint& globalPosition, QWidget* field) {
    if (fieldMenu_ != nullptr) {
        menu_->removeAction(fieldMenu_->menuAction());
        fieldMenu_->deleteLater();
        fieldMenu_ = nullptr;
    }
    if (auto* edit = qobject_cast<QLineEdit*>(field)) {
        fieldMenu_ = edit->createStandardContextMenu();
        fieldMenu_->setTitle(QStringLiteral("Edit field"));
        menu_->insertMenu(quitAction, fieldMenu_);
    }
    refresh();
    enableForState();
    menu_->popup(globalPosition);
}

void GameMenu::popupForKeyboard() {
    QWidget* focus = QApplication::focusWidget();
    QWidget* anchor = focus != nullptr && window_.isAncestorOf(focus) ? focus : &window_;
    popup(anchor->mapToGlobal(anchor->rect().center()), anchor);
}

QStringList GameMenu::stateLines() const {
    QStringList lines;
    for (const QAction* line : stateLines_)
        if (line->isVisible())
            lines << line->text();
    return lines;
}

std::int32_t GameMenu::hintMoveLine() const {
    if (!hint_ || hint_->line < 0 || !game_.hintApplies(*hint_))
        return -1;
    return hint_->line;
}

void GameMenu::refresh() {
    const ShownGame shown = shownGame(game_);
    stateLines_[0]->setText(QString::fromStdString(scoreLine(shown)));
    stateLines_[1]->setText(QString::fromStdString(sidesLine(shown.aiPlayer)));
    QString hintText;
    hintSearching_ = hintSearching_ && game_.hinting(); // a command may have ended it
    if (hintSearching_)
        hintText = QStringLiteral("Hint: searching…");
    else if (hint_ && game_.hintApplies(*hint_))
        hintText = QString::fromStdString(hintLine(*hint_, game_.board().current()));
    stateLines_[2]->setText(hintText);
    stateLines_[2]->setVisible(!hintText.isEmpty());
    if (menu_->isVisible())
        enableForState();
}

// The commands that the game does not take now, shown disabled: the hint while the computer
// thinks (the engine runs one search at a time) or when no line is left; the review, Open and
// Save while the computer changes the board, the review also before the first move; Perfect
// endgame and Restore defaults while the computer thinks, as its engine is built anew.
void GameMenu::enableForState() {
    const bool idle = !game_.thinking();
    hintAction->setEnabled(idle && game_.board().freeCount() > 0);
    reviewAction->setEnabled(idle && game_.board().historyCount() > 0);
    openAction->setEnabled(idle);
    saveAction->setEnabled(idle);
    perfectEndgameAction->setEnabled(idle);
    restoreDefaultsAction->setEnabled(idle);
}

bool GameMenu::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ContextMenu) {
        auto* menuEvent = static_cast<QContextMenuEvent*>(event);
        popup(menuEvent->globalPos(), qobject_cast<QWidget*>(watched));
        return true;
    }
    // A field would take Ctrl+Z for its own text: the menu's shortcuts go first. Left
    // unaccepted, the key goes on to the window's shortcuts.
    if (event->type() == QEvent::ShortcutOverride && qobject_cast<QLineEdit*>(watched)) {
        const QKeySequence pressed(static_cast<QKeyEvent*>(event)->keyCombination());
        for (const QAction* action : window_.actions()) {
            if (action->shortcuts().contains(pressed)) {
                event->ignore();
                return true;
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace lattix
