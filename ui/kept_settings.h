#pragma once

#include <QObject>
#include <QSettings>
#include <QString>

#include <functional>

namespace lattix {

class Game;
class MainWindow;

// The settings that stay from one run to the next, added around the window, whose fields
// otherwise start anew each run: the depth, time and size fields, Perfect endgame and the window's
// place and size, in an INI file of the user's configuration folder. The window's first values are
// those of the first run, and of any value that does not read. A field is written when the user is
// done with it, Perfect endgame when it is switched, and all of them when the window closes. A file
// that cannot be written is reported once, and the game goes on with its settings for this run.
class KeptSettings : public QObject {
  public:
    // The kinds of new game that the menu may start, as their settings key holds them; the
    // New Game button starts two players' games.
    static constexpr const char* kYouFirst = "you first";
    static constexpr const char* kComputerFirst = "computer first";
    static constexpr const char* kTwoPlayers = "two players";

    // Reads file into window and game: the fields' texts, Perfect endgame (left on when the
    // command line turned it on) and the window's place and size; a first game of the size
    // kept. report hears of a file that cannot be written, at most once.
    KeptSettings(MainWindow& window, Game& game, const QString& file,
                 std::function<void(const QString&)> report);
    ~KeptSettings() override;

    // The kind of new game last chosen (kYouFirst, kComputerFirst or kTwoPlayers), which New
    // game's submenu starts again on Ctrl+N; kTwoPlayers when none or another text is kept.
    // The menu's choices are kept as they are made.
    QString newGameKind() const;
    void keepNewGameKind(const QString& kind);

    // Writes every setting as it stands now.
    void keepAll();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void load();
    void keep(const char* key, const QVariant& value);

    MainWindow& window_;
    Game& game_;
    QSettings settings_;
    std::function<void(const QString&)> report_;
    bool reported_ = false;
};

// $XDG_CONFIG_HOME/lattix/lattix.conf, ~/.config where XDG_CONFIG_HOME is not set.
QString settingsFile();

} // namespace lattix
