// Open record… and Save record as… through the real window, with the file dialogs replaced by
// the paths a user would choose.
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QTemporaryDir>

#include <gmock/gmock.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "game/record_files.h"
#include "tests/ui/window_fixture.h"
#include "ui/game_menu.h"

namespace lattix::test {
namespace {

// A window for a second game that nobody sees.
class NoWindow : public WindowServices {
  public:
    void addMoveText(std::string_view) override {}
    void removeTopMove() override {}
    void clearMoves() override {}
    void setStats(std::string_view) override {}
    void redraw() override {}
    // The reads must return something; the one test that uses this class compares nothing but the
    // game's status.
    std::int32_t readDepth() override { return 0; }
    std::int32_t readTime() override { return 0; }
};

// Puts two functions in place of the file dialogs. A test sets chosen, sends Ctrl+O or Ctrl+S, and
// then looks at the game, the message boxes or the file; dialogs tells how often a path was asked
// for, by either command.
class RecordMenuTest : public WindowTest {
  public:
    void SetUp() override {
        WindowTest::SetUp();
        // The first function answers Open, the second Save, which also hands over the name it
        // proposes. Both read chosen when they are called, so a test may change it between two
        // commands.
        window.menu()->setRecordPaths({[this](QWidget*) {
                                           ++dialogs;
                                           return chosen;
                                       },
                                       [this](QWidget*, const QString& name) {
                                           ++dialogs;
                                           proposed = name;
                                           return chosen;
                                       }});
    }

    void TearDown() override {
        // A box left open would be a top-level widget in the next test too, and messages() would
        // count it there. The list is returned by value, so closing boxes does not disturb the
        // loop.
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (qobject_cast<QMessageBox*>(widget))
                widget->close();
        WindowTest::TearDown();
        // A path may be gone already or have become a pipe; remove copes with both, and its result
        // is not needed.
        for (const std::string& path : paths)
            std::remove(path.c_str());
    }

    // Writes text under a name made unique by the process id and notes the path for TearDown. The
    // temporary stream closes at the end of its statement, so the text is in the file before the
    // path is returned.
    std::string file(const std::string& name, const std::string& text) {
        paths.push_back(::testing::TempDir() + name + "_" + std::to_string(::getpid()));
        std::ofstream(paths.back()) << text;
        return paths.back();
    }

    static std::string textOf(const std::string& path) {
        std::ifstream in(path);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    void choose(const std::string& path) { chosen = QString::fromStdString(path); }
    // Sent to the depth field and not to the window: the shortcuts have to work while a text field
    // takes the keys.
    void ctrl(Qt::Key key) { QTest::keyClick(window.depthEdit, key, Qt::ControlModifier); }

    // The message boxes shown now.
    static std::vector<QMessageBox*> messages() {
        std::vector<QMessageBox*> boxes;
        // A closed box can still be among the top-level widgets until it is deleted, hence the
        // test for visibility.
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(widget); box != nullptr && box->isVisible())
                boxes.push_back(box);
        return boxes;
    }

    QString chosen;
    QString proposed; // the name that Save proposed last
    int dialogs = 0;
    std::vector<std::string> paths;
};

TEST_F(RecordMenuTest, OpenShowsTheRecordsLastPositionWithTheMoveListFilled) {
    play({"C1-D1"});
    // Size 3 replaces the running game of 4 dots. The players alternate over A1-B1, A2-B2 and
    // A1-A2, so the fourth line, B1-B2, is the second player's; it closes the quad A1-B1-B2-A2 and
    // makes the score 0 : 1.
    choose(file("open", "size 3\nA1-B1 A2-B2 A1-A2 B1-B2\n"));
    ctrl(Qt::Key_O);
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(game->board().size(), 3);
    // The list has the newest move on top, the reverse of the record's order.
    EXPECT_EQ(moves(), (QStringList{"B1-B2", "A1-A2", "A2-B2", "A1-B1"}));
    EXPECT_EQ(game->board().current(), 1) << "the second player closed a quad and moves again";
    EXPECT_EQ(game->status(), "");
    QCoreApplication::processEvents(); // the title follows the command
    EXPECT_EQ(window.windowTitle(), "Lattix AI — P1 0 : 1 P2 — P2 to move");
}

struct BadRecord {
    const char* name;
    const char* text; // null: no such file
    // GoogleTest finds this by the argument's type and prints the name in place of the struct's
    // bytes.
    friend void PrintTo(const BadRecord& r, std::ostream* out) { *out << r.name; }
};

class OpenBadRecord : public RecordMenuTest, public ::testing::WithParamInterface<BadRecord> {};

// The message of `lattix FILE` for the same file, and the game as it was.
TEST_P(OpenBadRecord, SaysWhatLattixFileSaysAndLeavesTheGameAsItWas) {
    const std::string path = GetParam().text != nullptr ? file(GetParam().name, GetParam().text)
                                                        : ::testing::TempDir() + "no_such_record_" +
                                                              std::to_string(::getpid());
    // The expected message comes from loading the same file into a second game, so the test holds
    // the two ways of opening to one wording without spelling it out.
    NoWindow nowhere;
    Game started(nowhere);
    RecordFiles files;
    std::string error;
    // Opening succeeds even for a bad or absent file; the fault shows in the game's status after
    // start.
    ASSERT_TRUE(files.open("", path, error)) << error;
    files.start(started);
    // Without this, two empty statuses would compare equal and the test would pass with no message
    // at all.
    ASSERT_NE(started.status(), "");

    play({"A1-B1", "B2-C2"});
    choose(path);
    ctrl(Qt::Key_O);
    EXPECT_EQ(game->status(), started.status());
    // ALineDrawnTwice begins with a valid size 3 and a valid move; a loader that applied items as
    // it read them would leave a board of 3 here.
    EXPECT_EQ(game->board().size(), 4);
    EXPECT_EQ(moves(), (QStringList{"B2-C2", "A1-B1"}));
    EXPECT_EQ(game->board().historyCount(), 2);
}

// The names become part of the test names, so they may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Records, OpenBadRecord,
                         ::testing::Values(BadRecord{"ALineDrawnTwice", "size 3\nA1-B1\nA1-B1\n"},
                                           BadRecord{"NoGame", "# only a comment\n"},
                                           BadRecord{"ASizeTooLarge", "size 30\nA1-B1\n"},
                                           BadRecord{"NotAMove", "size 4\nhello\n"},
                                           BadRecord{"NoSuchFile", nullptr}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RecordMenuTest, NoFileChosenChangesNothing) {
    play({"A1-B1"});
    choose("");
    ctrl(Qt::Key_O);
    ctrl(Qt::Key_S);
    // Both commands did ask for a path, so the unchanged game is due to the answer and not to keys
    // that never arrived.
    EXPECT_EQ(dialogs, 2);
    EXPECT_EQ(moves(), QStringList{"A1-B1"});
    EXPECT_TRUE(messages().empty());
}

TEST_F(RecordMenuTest, SaveWritesTheGameAsARecordThatOpensAgain) {
    play({"D1-C1", "A1-A2", "B2-B3"}); // the field reads D1-C1 as C1-D1
    // The file exists with other text, so the save has to replace it and not append to it.
    const std::string path = file("saved", "what was there before\n");
    choose(path);
    ctrl(Qt::Key_S);
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(proposed, proposedRecordName(QDate::currentDate(), 4));
    EXPECT_EQ(textOf(path), "size 4\nC1-D1\nA1-A2\nB2-B3\n") << "in the board's spelling";

    std::string error;
    const std::optional<GameRecord> record = readRecordFile(path, error);
    ASSERT_TRUE(record) << error;
    EXPECT_EQ(record->size, 4);
    // The history is a span, which has no comparison of its own; it is copied into a vector to
    // compare the moves in playing order.
    const std::span<const std::int32_t> history = game->board().history();
    EXPECT_EQ(record->moves, std::vector<std::int32_t>(history.begin(), history.end()));
}

// The path is a std::string because one of the values is put together at run time from the process
// id.
struct Unwritable {
    const char* name;
    std::string path;
    friend void PrintTo(const Unwritable& u, std::ostream* out) { *out << u.name; }
};

class SaveTo : public RecordMenuTest, public ::testing::WithParamInterface<Unwritable> {};

TEST_P(SaveTo, AnUnwritablePathSaysSoInAMessageBoxAndLosesNothing) {
    const QFileInfo before(QString::fromStdString(GetParam().path));
    play({"A1-B1", "B2-C2"});
    choose(GetParam().path);
    ctrl(Qt::Key_S);
    const std::vector<QMessageBox*> boxes = messages();
    // Fatal, because boxes[0] is used below.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0]->text().contains("could not be written"))
        << boxes[0]->text().toStdString();
    EXPECT_TRUE(boxes[0]->text().contains(QString::fromStdString(GetParam().path)));
    boxes[0]->close();
    EXPECT_EQ(moves(), (QStringList{"B2-C2", "A1-B1"}));
    EXPECT_EQ(game->board().historyCount(), 2);
    const QFileInfo after(QString::fromStdString(GetParam().path));
    EXPECT_EQ(after.exists(), before.exists());
    EXPECT_EQ(after.isFile(), before.isFile()) << "a device or folder is not replaced by a file";
}

// Three different failures: the parent folder does not exist, the path is itself a folder, and a
// device that can be opened but fails each write with "no space left".
INSTANTIATE_TEST_SUITE_P(
    Paths, SaveTo,
    ::testing::Values(Unwritable{"InAFolderThatIsNot",
                                 "/nonexistent_folder_" + std::to_string(::getpid()) + "/game.txt"},
                      Unwritable{"AFolder", "/tmp"}, Unwritable{"AFullDevice", "/dev/full"}),
    [](const auto& info) { return std::string(info.param.name); });

// A pipe with nothing at its other end, chosen in either dialog, is refused with its reason at
// once: the window's thread waits on no file. Should it wait, the alarm ends the test.
TEST_F(RecordMenuTest, APipeIsRefusedWithoutWaitingForIt) {
    // file() is called for its unique path and the removal in TearDown; the regular file it makes
    // must go first, since mkfifo fails on an existing path.
    const std::string fifo = file("fifo", "");
    std::remove(fifo.c_str());
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    play({"A1-B1"});
    choose(fifo);
    ::alarm(30);
    // A plain open of a pipe blocks until the other end is opened, for reading as well as for
    // writing, so either command could hang here.
    ctrl(Qt::Key_O);
    ctrl(Qt::Key_S);
    ::alarm(0);
    EXPECT_EQ(game->status(),
              "cannot read the game record '" + fifo + "': it is a pipe, not a file");
    EXPECT_EQ(moves(), (QStringList{"A1-B1"})) << "the game is as it was";
    // Open reports its fault in the status line and Save in a box, so two refusals leave just one
    // box.
    const std::vector<QMessageBox*> boxes = messages();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0]->text().contains("nothing reads from the pipe"))
        << boxes[0]->text().toStdString();
    struct stat after {};
    ASSERT_EQ(::stat(fifo.c_str(), &after), 0);
    EXPECT_TRUE(S_ISFIFO(after.st_mode)) << "not replaced by a file";
}

TEST_F(RecordMenuTest, OpenAndSaveWaitWhileTheComputerThinks) {
    // A larger board and a high time limit keep the computer thinking while the keys are sent and
    // the menu is opened.
    window.sizeEdit->setText("8");
    press(window.newGameButton);
    window.timeEdit->setText("600000");
    press(window.aiMoveButton);
    ASSERT_TRUE(game->thinking());
    choose(file("while_thinking", "size 3\n"));
    ctrl(Qt::Key_O);
    ctrl(Qt::Key_S);
    // The commands are refused before a path is even asked for.
    EXPECT_EQ(dialogs, 0);
    QTest::mouseClick(&window, Qt::RightButton, {}, {135, 60});
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.menu()->menu().isVisible(); }, kLongWait));
    EXPECT_FALSE(window.menu()->openAction->isEnabled());
    EXPECT_FALSE(window.menu()->saveAction->isEnabled());
    // An open popup takes the mouse input, so it is closed before the button is pressed.
    QTest::keyClick(&window.menu()->menu(), Qt::Key_Escape);
    press(window.undoButton); // the computer moves at once
    EXPECT_TRUE(waitUntilIdle());
    // Still 8 and not the chosen record's 3: the refused Open was not kept for later.
    EXPECT_EQ(game->board().size(), 8);
}

TEST(ProposedRecordName, IsTheDateAndTheBoardsSizeWithTheRecordsExtension) {
    // Month and day are padded to two digits, the board's size is not.
    EXPECT_EQ(proposedRecordName(QDate(2027, 1, 5), 4), "lattix-2027-01-05-4x4.txt");
    EXPECT_EQ(proposedRecordName(QDate(2026, 12, 31), 26), "lattix-2026-12-31-26x26.txt");
    EXPECT_EQ(proposedRecordName(QDate(2027, 7, 9), 2), "lattix-2027-07-09-2x2.txt");
}

// The real dialogs of Open and Save, driven by keys as a user would.
class RecordDialogTest : public WindowTest {
  public:
    void SetUp() override {
        WindowTest::SetUp();
        // A fatal failure in SetUp keeps the test's body from running without a folder.
        ASSERT_TRUE(folder.isValid());
    }

    QString pathOf(const QString& name) const { return QDir(folder.path()).filePath(name); }

    // encodeName turns the path into the bytes the file system uses, which is what a std::ofstream
    // needs.
    void write(const QString& name) const {
        std::ofstream(QFile::encodeName(pathOf(name)).toStdString()) << "size 3\nA1-B1\n";
    }

    // The names that the dialog lists in its folder and does not grey out, once it has read them.
    static QStringList listed(QFileDialog& dialog, int count) {
        // Found by the object name inside Qt's own dialog; a dialog without such a view gives an
        // empty list.
        auto* list = dialog.findChild<QListView*>(QStringLiteral("listView"));
        if (list == nullptr)
            return {};
        QStringList names;
        // Once it has not all of them in the time, names tells which it has.
        (void)QTest::qWaitFor(
            [&] {
                // The dialog reads its folder in the background, so each try starts the list
                // afresh; otherwise names seen earlier would be counted twice.
                names.clear();
                const QModelIndex root = list->rootIndex();
                for (int row = 0; row < list->model()->rowCount(root); ++row) {
                    const QModelIndex index = list->model()->index(row, 0, root);
                    if (list->model()->flags(index).testFlag(Qt::ItemIsEnabled))
                        names << index.data().toString();
                }
                // At least count, not exactly: a name too many ends the wait as well and then
                // shows in the caller's comparison.
                return names.size() >= count;
            },
            kLongWait);
        // Sorted so that callers can compare whole lists whatever order the view uses.
        names.sort();
        return names;
    }

    QTemporaryDir folder;
};

TEST_F(RecordDialogTest, OpenListsEveryRecordWhateverItsNameAndAllFilesAsWell) {
    // No extension, the records' own, and a foreign one: all three must be selectable under the
    // filter that is set at the start.
    for (const char* name : {"game", "game.txt", "saved.record"})
        write(name);
    const std::unique_ptr<QFileDialog> dialog = openRecordDialog(&window);
    EXPECT_THAT(dialog->nameFilters(), testing::Contains(QStringLiteral("All files (*)")));
    EXPECT_THAT(dialog->nameFilters(), testing::Contains(QStringLiteral("Game records (*.txt)")));
    dialog->setDirectory(folder.path());
    dialog->show();
    EXPECT_EQ(listed(*dialog, 3), (QStringList{"game", "game.txt", "saved.record"}));

    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    // "game" is also the beginning of "game.txt"; the dialog must return exactly what was typed.
    QTest::keyClicks(name, "game");
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(dialog->selectedFiles(), QStringList{pathOf("game")});
}

TEST_F(RecordDialogTest, SaveProposesTheNameGivenWithTheRecordsFilter) {
    const QString proposed = proposedRecordName(QDate(2027, 1, 5), 5);
    const std::unique_ptr<QFileDialog> dialog = saveRecordDialog(&window, proposed);
    EXPECT_EQ(dialog->selectedNameFilter(), "Game records (*.txt)");
    EXPECT_THAT(dialog->nameFilters(), testing::Contains(QStringLiteral("All files (*)")));
    dialog->setDirectory(folder.path());
    dialog->show();
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    // The proposal has to survive the change of folder made after the dialog was built.
    EXPECT_EQ(name->text(), proposed);
    // The folder is empty, so there is no file to overwrite and no question to answer before the
    // dialog accepts.
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(dialog->selectedFiles(), QStringList{pathOf(proposed)});
    EXPECT_FALSE(QFileInfo::exists(pathOf(proposed))) << "the dialog only names the file";
}

} // namespace
} // namespace lattix::test
