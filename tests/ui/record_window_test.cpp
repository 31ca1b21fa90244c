// The real window with a game opened from a record and recorded as it is played: real
// widgets, real events.
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <unistd.h>

#include "game/game.h"
#include "game/record_files.h"
#include "tests/support/limited_sink.h"
#include "ui/main_window.h"

namespace lattix {
namespace {

constexpr int kLongWait = 60000; // ms; generous, so that only a hang fails

class RecordWindowTest : public testing::Test {
  protected:
    void SetUp() override {
        game = std::make_unique<Game>(window);
        window.create(*game);
    }

    void TearDown() override {
        window.shutDown();
        game.reset();
        for (const std::string& path : paths)
            std::remove(path.c_str());
    }

    std::string file(const std::string& name, const std::string& text) {
        paths.push_back(testing::TempDir() + name + "_" + std::to_string(::getpid()));
        std::ofstream(paths.back()) << text;
        return paths.back();
    }

    static std::string textOf(const std::string& path) {
        std::ifstream in(path);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // Opens the game at gamePath and records into recordPath (each none when empty).
    void start(const std::string& gamePath, const std::string& recordPath = "") {
        std::string error;
        ASSERT_TRUE(files.open(recordPath, gamePath, error)) << error;
        files.start(*game);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    QStringList moves() const {
        QStringList texts;
        for (int i = 0; i < window.moveList->count(); ++i)
            texts << window.moveList->item(i)->text();
        return texts;
    }

    MainWindow window;
    std::unique_ptr<Game> game;
    RecordFiles files;
    std::vector<std::string> paths;
};

TEST_F(RecordWindowTest, OpensTheRecordAtItsLastPositionWithTheMoveListFilled) {
    start(file("opened", "size 3\nA1-B1 A2-B2 A1-A2 B1-B2\n"));
    EXPECT_EQ(moves(), (QStringList{"B1-B2", "A1-A2", "A2-B2", "A1-B1"}));
    EXPECT_EQ(game->board().size(), 3);
    EXPECT_EQ(game->board().current(), 1) << "the second player closed a quad and moves again";
    EXPECT_EQ(game->status(), "");
}

TEST_F(RecordWindowTest, ABadRecordGivesANewGameAndTheFaultInTheStatusLine) {
    const std::string bad = file("bad", "size 3\nA1-B1\nA1-B1\n");
    start(bad);
    EXPECT_TRUE(moves().isEmpty());
    EXPECT_EQ(game->board().size(), 4);
    EXPECT_EQ(game->board().historyCount(), 0);
    EXPECT_EQ(game->status(), "line 3: move 'A1-B1' is a line already drawn \u2014 '" + bad + "'");
}

TEST_F(RecordWindowTest, MovesTypedClickedAndTakenBackAreAppendedAsTheyArePlayed) {
    const std::string record = file("record", "");
    start(file("game", "size 4\nA1-B1\n"), record);
    EXPECT_EQ(textOf(record), "size 4\nA1-B1\n");

    window.moveEdit->setText("D1-C1"); // the dots in either order: C1-D1
    QTest::mouseClick(window.execMoveButton, Qt::LeftButton);
    EXPECT_EQ(textOf(record), "size 4\nA1-B1\nC1-D1\n");
    QTest::mouseClick(window.undoButton, Qt::LeftButton);
    EXPECT_EQ(textOf(record), "size 4\nA1-B1\nC1-D1\nundo\n");

    window.depthEdit->setText("1");
    QTest::mouseClick(window.aiMoveButton, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !game->thinking(); }, kLongWait));
    const std::string text = textOf(record);
    ASSERT_TRUE(text.starts_with("size 4\nA1-B1\nC1-D1\nundo\n")) << text;
    EXPECT_GT(text.size(), std::string("size 4\nA1-B1\nC1-D1\nundo\n").size())
        << "the computer's move is there";
    EXPECT_FALSE(files.failed());
}

// A move that the record cannot take is shown in the window's status line as it is played.
TEST_F(RecordWindowTest, AMoveThatTheRecordCannotTakeIsShownInTheStatusLineAtOnce) {
    LimitedSink sink;
    RecordWriter writer(sink, "'record'");
    start("");
    game->recordTo(&writer, true);
    ASSERT_EQ(sink.held, "size 4\n");
    sink.capacity = sink.held.size();
    window.moveEdit->setText("A1-B1");
    QTest::mouseClick(window.execMoveButton, Qt::LeftButton);
    EXPECT_EQ(game->status(), "not recorded: No space left on device; tried again at the next "
                              "move \u2014 'record'");
    EXPECT_EQ(moves(), QStringList{"A1-B1"}) << "the game goes on";
    sink.capacity = LimitedSink::kUnlimited;
    window.moveEdit->setText("B1-C1");
    QTest::mouseClick(window.execMoveButton, Qt::LeftButton);
    EXPECT_EQ(game->status(), "");
    EXPECT_EQ(sink.held, "size 4\nA1-B1\nB1-C1\n");
    game->recordTo(nullptr, false); // the writer goes before the window's game
}

} // namespace
} // namespace lattix
