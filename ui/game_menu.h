#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "game/hint.h"

class QAction;
class QDate;
class QDialog;
class QFileDialog;
class QKeySequence;
class QMenu;
class QPoint;
class QWidget;

namespace lattix {

class Game;
class MainWindow;

// How Open and Save ask for a file: the path chosen, empty when none; Save proposes a name.
// Tests replace them.
struct RecordPaths {
    std::function<QString(QWidget* parent)> open;
    std::function<QString(QWidget* parent, const QString& proposedName)> save;
};
// The file dialogs over the record format.
RecordPaths fileDialogs();
// The dialogs that fileDialogs() runs. Open lists every file, a record of any name, with a
// filter of the records' extension as well; Save proposes proposedName in the user's documents
// folder (home where there is none), the records' filter first.
std::unique_ptr<QFileDialog> openRecordDialog(QWidget* parent);
std::unique_ptr<QFileDialog> saveRecordDialog(QWidget* parent, const QString& proposedName);
// The name Save proposes for a game of dots × dots dots on date: lattix-2027-01-05-4x4.txt.
QString proposedRecordName(const QDate& date, std::int32_t dots);

// Who plays a new game that the menu starts, and an opened record from then on.
enum class NewGameSides { youFirst, computerFirst, twoPlayers };
// The player index that the computer plays for them, −1 for none.
std::int32_t computerSide(NewGameSides sides);

// The window's pop-up menu, added around the design's window, which has no menu bar: a right
// click anywhere in the window, the Menu key or Shift+F10 opens it. Its first lines say the
// state of the game; the others are commands, each with its shortcut working also without the
// menu. Nothing of it is painted in the window, and the window's own events stay as they are.
class GameMenu : public QObject {
  public:
    GameMenu(MainWindow& window, Game& game);
    ~GameMenu() override;

    // Opens the menu at a point of the screen, its lines written anew; returns at once. Next
    // to a field, the field's own edit commands come as a submenu.
    void popup(const QPoint& globalPosition, QWidget* field = nullptr);
    // Writes the state lines anew: the window calls it whenever the game's display changes.
    void refresh();
    QMenu& menu() { return *menu_; }
    QStringList stateLines() const;
    // The line of the last hint while the game stands at its position, else −1.
    std::int32_t hintMoveLine() const;
    void setRecordPaths(RecordPaths paths) { paths_ = std::move(paths); }

    // The sides of the last new game chosen in the menu, which Ctrl+N repeats and an opened
    // record goes on with; two players until one is chosen, as the New Game button plays.
    NewGameSides newGameSides() const { return sides_; }
    void setNewGameSides(NewGameSides sides);

    // The commands, in the menu's order.
    QAction* hintAction = nullptr;
    QAction* reviewAction = nullptr;
    QAction* newGameAction = nullptr; // the submenu of the three below
    QAction* youFirstAction = nullptr;
    QAction* computerFirstAction = nullptr;
    QAction* twoPlayersAction = nullptr; // each holds Ctrl+N while it is the last chosen
    QAction* undoAction = nullptr;
    QAction* openAction = nullptr;
    QAction* saveAction = nullptr;
    QAction* perfectEndgameAction = nullptr; // checked while the exact endgame is on
    QAction* restoreDefaultsAction = nullptr;
    QAction* helpAction = nullptr;
    QAction* aboutAction = nullptr;
    QAction* quitAction = nullptr;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QAction* command(const char* text, const QKeySequence& shortcut, void (GameMenu::*run)());
    void build();
    void enableForState();
    void popupForKeyboard();

    // The commands, in game_menu_commands.cpp.
    void hint();
    void takeHint();
    void review();
    void newGameAs(NewGameSides sides);
    void newGameYouFirst() { newGameAs(NewGameSides::youFirst); }
    void newGameComputerFirst() { newGameAs(NewGameSides::computerFirst); }
    void newGameTwoPlayers() { newGameAs(NewGameSides::twoPlayers); }
    void undo();
    void openRecord(); // in menu_records.cpp
    void saveRecord();
    void switchPerfectEndgame();
    void restoreDefaults();
    void help();
    void about();
    void quit();

    MainWindow& window_;
    Game& game_;
    std::unique_ptr<QMenu> menu_; // of no parent: not a widget of the window
    QList<QAction*> stateLines_;
    QMenu* fieldMenu_ = nullptr; // the edit commands of the field it opened next to
    // The last hint asked for: it is shown while the game stands at its position.
    bool hintSearching_ = false;
    std::optional<Hint> hint_;
    RecordPaths paths_;
    NewGameSides sides_ = NewGameSides::twoPlayers;
    std::unique_ptr<QMenu> newGameMenu_;
    QPointer<QDialog> helpDialog_;
    QPointer<QDialog> aboutDialog_;
};

} // namespace lattix
