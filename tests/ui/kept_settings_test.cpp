// The settings that stay, through the real window: each run of the program is a window, its
// game and its kept settings made as the program makes them, on a settings file of the test's.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/game.h"
#include "tests/ui/window_fixture.h"
#include "ui/game_menu.h"
#include "ui/kept_settings.h"
#include "ui/main_window.h"

namespace lattix::test {
namespace {

// One run of the program: the window, its game and its settings, shown.
struct ProgramRun {
    // The order counts: create makes the controls, KeptSettings then works on the finished window
    // and its game, and the window is shown last, with the kept values in place.
    explicit ProgramRun(const QString& file) {
        window.create(game);
        // The callback holds this object's address, so a ProgramRun has to stay where it was made.
        kept = std::make_unique<KeptSettings>(
            window, game, file, [this](const QString& problem) { reports << problem; });
        window.show();
    }
    // Ends the run as the program ends, by closing and then shutting down. A test that has closed
    // the window itself gets no second close.
    ~ProgramRun() {
        if (window.isVisible())
            window.close();
        window.shutDown();
    }

    // Depth, time and size, in the order of the expected lists in the tests below.
    QStringList fields() const {
        return {window.depthEdit->text(), window.timeEdit->text(), window.sizeEdit->text()};
    }

    // Types text into a field over what it holds and presses Enter, as a user would.
    static void type(QLineEdit* field, const QString& text) {
        field->setFocus();
        // Ctrl+A selects the old text, so the first key replaces it. Otherwise "12" would be added
        // to the "25" already there.
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    }

    // Declared in the order of use: game is built on window, and kept on both. Members are
    // destroyed in reverse, so kept goes before game and game before window.
    MainWindow window;
    Game game{window};
    std::unique_ptr<KeptSettings> kept;
    QStringList reports;
};

// Gives each test a new folder. The runs within one test share its settings file, which is how a
// later run sees what an earlier one kept.
class KeptSettingsTest : public ::testing::Test {
  public:
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }

    // The subfolder does not exist at first; a test that needs it before the program runs makes it
    // through writeFile.
    QString file() const { return folder.filePath(QStringLiteral("lattix/lattix.conf")); }

    // Puts the bytes into the file just as given, replacing what was there. Call it before the
    // ProgramRun is made; out closes at the end, so the whole text is on disk by then.
    void writeFile(const QByteArray& text) const {
        ASSERT_TRUE(QDir().mkpath(folder.filePath(QStringLiteral("lattix"))));
        QFile out(file());
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(text);
    }

    QTemporaryDir folder;
};

// Depth, time and size as the window has them when nothing is kept.
const QStringList kFirstFields = {"25", "5000", "4"};

TEST_F(KeptSettingsTest, TheFirstRunHasTheWindowsFirstValues) {
    // No file and no folder are there yet, and that must not count as a problem to report.
    ProgramRun run(file());
    EXPECT_EQ(run.fields(), kFirstFields);
    EXPECT_FALSE(run.game.exactEndgame());
    EXPECT_FALSE(run.window.menu()->perfectEndgameAction->isChecked());
    EXPECT_EQ(run.game.board().size(), 4);
    EXPECT_EQ(run.window.pos(), QPoint(0, 0));
    EXPECT_EQ(run.window.size(), QSize(240, 320));
    EXPECT_THAT(run.reports, testing::IsEmpty());
}

TEST_F(KeptSettingsTest, WhatTheUserSetsIsThereInTheNextRun) {
    {
        // The inner block ends this run before the next one starts, so the values can reach the
        // next run only through the file.
        ProgramRun run(file());
        ProgramRun::type(run.window.depthEdit, "12");
        ProgramRun::type(run.window.timeEdit, "800");
        ProgramRun::type(run.window.sizeEdit, "6");
        run.window.menu()->perfectEndgameAction->trigger();
        ASSERT_TRUE(run.game.exactEndgame());
        run.window.move(30, 40);
        run.window.resize(300, 400);
        // Closed here and not left to the destructor, so that a problem in keeping the geometry
        // would still show in reports.
        run.window.close();
        EXPECT_THAT(run.reports, testing::IsEmpty());
    }
    ProgramRun next(file());
    EXPECT_EQ(next.fields(), (QStringList{"12", "800", "6"}));
    // The field alone is not enough: the board the run starts with must have the kept size too.
    EXPECT_EQ(next.game.board().size(), 6) << "the first game has the size kept";
    EXPECT_TRUE(next.game.exactEndgame());
    EXPECT_TRUE(next.window.menu()->perfectEndgameAction->isChecked());
    EXPECT_EQ(next.window.size(), QSize(300, 400));
    EXPECT_EQ(next.window.pos(), QPoint(30, 40));
}

// A text that does not read is not kept: the last one that did stays.
TEST_F(KeptSettingsTest, AFieldThatDoesNotReadKeepsItsLastNumber) {
    {
        ProgramRun run(file());
        ProgramRun::type(run.window.depthEdit, "9");
        ProgramRun::type(run.window.depthEdit, "9x");
        // 26 is the largest size and 1 the shortest time, so 27 and 0 are both just outside and
        // leave 4 and 5000 as they were.
        ProgramRun::type(run.window.sizeEdit, "27");
        ProgramRun::type(run.window.timeEdit, "0");
    }
    ProgramRun next(file());
    EXPECT_EQ(next.fields(), (QStringList{"9", "5000", "4"}));
}

// A settings file's text with the fields and the Perfect endgame state a run must start with when
// it finds it.
struct FileCase {
    const char* name;
    const char* text;
    QStringList fields;
    bool perfectEndgame;
    friend void PrintTo(const FileCase& c, std::ostream* out) { *out << c.name; }
};

class KeptFile : public KeptSettingsTest, public ::testing::WithParamInterface<FileCase> {};

// Each value is judged by itself: in TooLarge the depth and the time fall back to 25 and 5000
// while size=2 is still taken.
TEST_P(KeptFile, GivesTheFirstValueForEachValueThatDoesNotRead) {
    writeFile(GetParam().text);
    ProgramRun run(file());
    EXPECT_EQ(run.fields(), GetParam().fields);
    EXPECT_EQ(run.game.board().size(), run.fields()[2].toInt());
    EXPECT_EQ(run.game.exactEndgame(), GetParam().perfectEndgame);
    EXPECT_EQ(run.window.menu()->perfectEndgameAction->isChecked(), GetParam().perfectEndgame);
    // No file here holds a geometry that reads, so the window has its first size and place.
    EXPECT_EQ(run.window.size(), QSize(240, 320));
    EXPECT_EQ(run.window.pos(), QPoint(0, 0));
}

// The cases stand at the limits. 2147483647 is the largest 32-bit signed number and is taken as a
// time; 2147483648, one more, is refused as a depth. Size 26 is taken and 27 is not; size 1 is
// refused and 2 taken. perfectEndgame=1 does not read as true.
INSTANTIATE_TEST_SUITE_P(
    Files, KeptFile,
    ::testing::Values(
        FileCase{"NoneReads",
                 "[General]\ndepth=abc\ntime=-5\nsize=27\nperfectEndgame=maybe\n"
                 "windowGeometry=@ByteArray(not a geometry)\n",
                 kFirstFields, false},
        FileCase{"ZeroAndOne",
                 "[General]\ndepth=0\ntime=1\nsize=1\nperfectEndgame=1\n",
                 {"25", "1", "4"},
                 false},
        FileCase{"TheEdges",
                 "[General]\ndepth=1\ntime=2147483647\nsize=26\nperfectEndgame=true\n",
                 {"1", "2147483647", "26"},
                 true},
        FileCase{"TooLarge",
                 "[General]\ndepth=2147483648\ntime=99999999999\nsize=2\n",
                 {"25", "5000", "2"},
                 false},
        FileCase{"NotAnIniFile", "\x01\x02 this is no settings file \xff\n", kFirstFields, false},
        FileCase{"Empty", "", kFirstFields, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A folder that cannot be made: a plain file stands where it would be.
TEST_F(KeptSettingsTest, AFileThatCannotBeWrittenIsReportedOnceAndTheGameGoesOn) {
    // The plain file has the name the settings folder needs, so the folder cannot be made and no
    // write can succeed.
    QFile plain(folder.filePath(QStringLiteral("lattix")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    ProgramRun run(file());
    ProgramRun::type(run.window.depthEdit, "12");
    ProgramRun::type(run.window.timeEdit, "700");
    run.window.menu()->perfectEndgameAction->trigger();
    run.window.close();
    // Two fields, the menu item and closing each give something to keep, yet the user hears of the
    // problem once.
    ASSERT_EQ(run.reports.size(), 1);
    EXPECT_TRUE(run.reports[0].contains(file())) << run.reports[0].toStdString();
    // What the user set holds for this run even though none of it could be written.
    EXPECT_EQ(run.fields(), (QStringList{"12", "700", "4"}));
    EXPECT_TRUE(run.game.exactEndgame());
    run.window.moveEdit->setText(QStringLiteral("A1-B1"));
    QTest::mouseClick(run.window.execMoveButton, Qt::LeftButton);
    EXPECT_EQ(run.game.board().historyCount(), 1);
    EXPECT_EQ(QFileInfo(plain.fileName()).size(), 0) << "what stood there is left alone";
}

// Three runs: the first keeps values unlike the first ones, the second restores the defaults, and
// the third shows that the restored values were kept too.
TEST_F(KeptSettingsTest, RestoreDefaultsBringsBackTheFirstValuesAndKeepsThem) {
    {
        ProgramRun run(file());
        ProgramRun::type(run.window.depthEdit, "3");
        ProgramRun::type(run.window.sizeEdit, "7");
        run.window.menu()->perfectEndgameAction->trigger();
        run.window.move(50, 60);
        run.window.resize(400, 500);
        run.window.close();
    }
    {
        ProgramRun run(file());
        // Makes sure that there is something to restore; with the first values here the checks
        // below would pass for nothing.
        ASSERT_EQ(run.fields(), (QStringList{"3", "5000", "7"}));
        run.window.menu()->restoreDefaultsAction->trigger();
        EXPECT_EQ(run.fields(), kFirstFields);
        EXPECT_FALSE(run.game.exactEndgame());
        EXPECT_FALSE(run.window.menu()->perfectEndgameAction->isChecked());
        EXPECT_EQ(run.window.size(), QSize(240, 320));
        EXPECT_EQ(run.window.pos(), QPoint(0, 0));
        // The size field says 4 again while the board in play still has 7 dots a side.
        EXPECT_EQ(run.game.board().size(), 7) << "the game goes on; New Game takes the size";
    }
    ProgramRun next(file());
    EXPECT_EQ(next.fields(), kFirstFields);
    EXPECT_FALSE(next.game.exactEndgame());
    EXPECT_EQ(next.game.board().size(), 4);
    EXPECT_EQ(next.window.size(), QSize(240, 320));
}

// While the computer thinks, as Perfect endgame, it does nothing.
TEST_F(KeptSettingsTest, RestoreDefaultsWaitsWhileTheComputerThinks) {
    ProgramRun run(file());
    ProgramRun::type(run.window.depthEdit, "40");
    ProgramRun::type(run.window.sizeEdit, "8");
    // New Game comes before the long time is typed: it puts the 8 × 8 board in place for the
    // search.
    QTest::mouseClick(run.window.newGameButton, Qt::LeftButton);
    ProgramRun::type(run.window.timeEdit, "600000");
    QTest::mouseClick(run.window.aiMoveButton, Qt::LeftButton);
    ASSERT_TRUE(run.game.thinking());
    run.window.menu()->restoreDefaultsAction->trigger();
    // Each of the three texts differs from its first value, so a restore that did go through would
    // show in every field.
    EXPECT_EQ(run.fields(), (QStringList{"40", "600000", "8"}));
    QTest::mouseClick(run.window.undoButton, Qt::LeftButton); // the computer moves at once
    EXPECT_TRUE(QTest::qWaitFor([&] { return !run.game.thinking(); }, kLongWait));
}

// What the menu's New game will keep: the kind of game last chosen.
TEST_F(KeptSettingsTest, KeepsTheKindOfNewGameLastChosen) {
    {
        ProgramRun run(file());
        EXPECT_EQ(run.kept->newGameKind(), KeptSettings::kTwoPlayers);
        run.kept->keepNewGameKind(KeptSettings::kComputerFirst);
        EXPECT_EQ(run.kept->newGameKind(), KeptSettings::kComputerFirst);
    }
    {
        ProgramRun run(file());
        EXPECT_EQ(run.kept->newGameKind(), KeptSettings::kComputerFirst);
        // A text that names no kind of game: the next run must fall back to two players.
        run.kept->keepNewGameKind(QStringLiteral("three players"));
    }
    ProgramRun next(file());
    EXPECT_EQ(next.kept->newGameKind(), KeptSettings::kTwoPlayers);
}

// The menu's New game choice is kept as it is made, and in the next run Ctrl+N repeats it;
// Restore defaults brings back two players, the New Game button's game.
TEST_F(KeptSettingsTest, TheMenusNewGameChoiceStaysForTheNextRun) {
    const QKeySequence ctrlN(Qt::CTRL | Qt::Key_N);
    {
        ProgramRun run(file());
        // Choosing "computer first" starts the computer's move at once; a short time keeps the
        // wait below short.
        ProgramRun::type(run.window.timeEdit, "50");
        run.window.menu()->computerFirstAction->trigger();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !run.game.thinking(); }, kLongWait));
        EXPECT_EQ(run.kept->newGameKind(), KeptSettings::kComputerFirst);
    }
    {
        ProgramRun run(file());
        EXPECT_EQ(run.window.menu()->newGameSides(), NewGameSides::computerFirst);
        // Ctrl+N moves with the choice: the item last chosen has it and the two-players item has
        // none.
        EXPECT_EQ(run.window.menu()->computerFirstAction->shortcut(), ctrlN);
        EXPECT_TRUE(run.window.menu()->twoPlayersAction->shortcut().isEmpty());
        run.window.menu()->restoreDefaultsAction->trigger();
        EXPECT_EQ(run.window.menu()->newGameSides(), NewGameSides::twoPlayers);
    }
    ProgramRun next(file());
    EXPECT_EQ(next.window.menu()->newGameSides(), NewGameSides::twoPlayers);
    EXPECT_EQ(next.window.menu()->twoPlayersAction->shortcut(), ctrlN);
}

TEST(SettingsFile, IsInTheUsersConfigurationFolder) {
    // The environment belongs to the whole process, so the old value is put back for the tests
    // that follow. The check in between is an EXPECT, which goes on to that line even when it
    // fails.
    const QByteArray before = qgetenv("XDG_CONFIG_HOME");
    QTemporaryDir folder;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder.path()));
    EXPECT_EQ(settingsFile(), folder.path() + "/lattix/lattix.conf");
    qputenv("XDG_CONFIG_HOME", before);
}

} // namespace
} // namespace lattix::test
