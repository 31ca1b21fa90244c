// The game opening a record and writing one as it is played.
#include <cstdint>
#include <cstdio>
#include <deque>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "game/game.h"
#include "game/game_record.h"
#include "game/record_files.h"
#include "tests/game/driving.h"
#include "tests/game/fake_window.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/limited_sink.h"

namespace lattix::testing {
namespace {

GameRecord recordOf(const std::string& text) {
    std::istringstream in(text);
    const RecordReading reading = readRecord(in);
    EXPECT_TRUE(reading.record) << reading.errorLine << ": " << reading.error;
    return reading.record.value_or(GameRecord{4, {}});
}

std::vector<std::int32_t> historyOf(const Board& board) {
    return {board.history().begin(), board.history().end()};
}

TEST(OpenGame, PlaysTheRecordedMovesAndFillsTheMoveList) {
    FakeWindow window;
    Game game(window);
    // A1-A2 and B1-B2 close the top-left quad for the second player, who moves again.
    const GameRecord record = recordOf("size 3\nA1-B1 A2-B2 A1-A2 B1-B2\n");
    game.openGame(record);
    EXPECT_EQ(game.board().size(), 3);
    EXPECT_EQ(historyOf(game.board()), record.moves);
    EXPECT_EQ(game.board().current(), 1);
    EXPECT_EQ(game.board().score(1), 1);
    EXPECT_EQ(window.moveList(), (std::deque<std::string>{"B1-B2", "A1-A2", "A2-B2", "A1-B1"}));
    EXPECT_EQ(game.status(), "");
    EXPECT_EQ(game.aiPlayer(), -1) << "nobody is the computer until Ai Do Move";
}

TEST(OpenGame, AFinishedGameShowsItsResult) {
    FakeWindow window;
    Game game(window);
    game.openGame(recordOf("size 2\nA1-B1 A1-A2 B1-B2 A2-B2\n"));
    EXPECT_EQ(game.board().freeCount(), 0);
    EXPECT_EQ(game.status(), "   P2 wins with 1 quads   ");
}

TEST(OpenGame, UndoGoesOnFromTheRecordedPosition) {
    FakeWindow window;
    Game game(window);
    game.openGame(recordOf("size 4\nA1-B1\nB1-C1\n"));
    game.undoMove();
    EXPECT_EQ(historyOf(game.board()), std::vector<std::int32_t>{0});
    EXPECT_EQ(window.moveList(), std::deque<std::string>{"A1-B1"});
}

// The game's record follows its moves, undos, new games and the records it opens.
TEST(GameRecordOfTheGame, IsTheGameAsItStands) {
    FakeWindow window;
    Game game(window);
    EXPECT_EQ(game.record(), (GameRecord{4, {}}));
    ASSERT_TRUE(playMoves(game, {"A1-B1", "D1-C1", "A2-B2"})); // D1-C1 reads as C1-D1
    game.undoMove();
    EXPECT_EQ(game.record(), (GameRecord{4, {0, 2}}));
    EXPECT_EQ(game.record(), recordOf(game.board()));
    game.newGame(3);
    EXPECT_EQ(game.record(), (GameRecord{3, {}}));
    const GameRecord opened = recordOf("size 5\nA1-B1\nE4-E5\n");
    game.openGame(opened);
    EXPECT_EQ(game.record(), opened);
}

// What the game writes reads back as the game as it stands, through moves typed in any
// spelling, undos, new games and the computer's own moves.
TEST(RecordTo, WritesEveryChangeSoThatTheRecordReadsBackAsTheGame) {
    FakeWindow window;
    window.setDepth(2);
    Game game(window);
    LimitedSink sink;
    RecordWriter writer(sink, "'record'");
    ASSERT_TRUE(playMoves(game, {"A1-B1"}));
    game.recordTo(&writer, true);
    EXPECT_EQ(sink.held, "size 4\nA1-B1\n");

    ASSERT_TRUE(playMoves(game, {"D1-C1", "A2-B2"})); // D1-C1 reads as C1-D1
    game.undoMove();
    game.newGame(3);
    ASSERT_TRUE(playMoves(game, {"A1-B1", "B2-C2"}));
    game.startAi();
    ASSERT_TRUE(waitUntilIdle(game));
    // The computer answers this move too.
    ASSERT_GT(game.board().freeCount(), 0);
    ASSERT_TRUE(playMoves(game, {game.board().lineToText(game.board().freeIndices()[0])}));
    ASSERT_TRUE(waitUntilIdle(game));
    EXPECT_FALSE(writer.failed());

    const std::string text = sink.held;
    EXPECT_TRUE(text.starts_with("size 4\nA1-B1\nC1-D1\nA2-B2\nundo\nsize 3\nA1-B1\nB2-C2\n"))
        << text;
    const GameRecord record = recordOf(text);
    EXPECT_EQ(record.size, 3);
    EXPECT_EQ(record.moves, historyOf(game.board()));
    EXPECT_GT(record.moves.size(), 3u) << "the computer's moves are there too";
}

TEST(RecordTo, WithoutWriteCurrentOnlyWhatFollows) {
    FakeWindow window;
    Game game(window);
    LimitedSink sink;
    RecordWriter writer(sink, "'record'");
    ASSERT_TRUE(playMoves(game, {"A1-B1"}));
    game.recordTo(&writer, false);
    ASSERT_TRUE(playMoves(game, {"B1-C1"}));
    game.recordTo(nullptr, false);
    ASSERT_TRUE(playMoves(game, {"C1-D1"}));
    EXPECT_EQ(sink.held, "B1-C1\n");
}

TEST(RecordWriter, ReportsAWriteThatFailed) {
    LimitedSink sink;
    sink.capacity = 0;
    RecordWriter writer(sink, "'game.txt'");
    EXPECT_FALSE(writer.failed());
    EXPECT_FALSE(writer.newGame(4));
    EXPECT_TRUE(writer.failed());
    EXPECT_EQ(writer.problem(), "No space left on device");
    // What is wrong first, for the narrow status line; the record last.
    EXPECT_EQ(writer.fault(), "not recorded: No space left on device; tried again at the next "
                              "move \u2014 'game.txt'");
}

// A record deleted while it is written to will never catch up: the writer says so, and keeps
// nothing more for it.
TEST(RecordWriter, ARecordDeletedNeverCatchesUp) {
    LimitedSink sink;
    RecordWriter writer(sink, "'game.txt'");
    ASSERT_TRUE(writer.newGame(4));
    sink.deleted = true;
    EXPECT_FALSE(writer.undo());
    EXPECT_TRUE(writer.failed());
    EXPECT_EQ(writer.fault(), "not recorded: the file was deleted \u2014 'game.txt'");
    const int appends = sink.appends;
    sink.deleted = false;
    EXPECT_FALSE(writer.newGame(3));
    EXPECT_FALSE(writer.catchUp());
    EXPECT_TRUE(writer.failed());
    EXPECT_EQ(sink.appends, appends) << "nothing more is written";
    EXPECT_EQ(sink.held, "size 4\n");
}

// The items of a game, and the room of the sink before each is written.
struct FillingSink {
    const char* name;
    bool wholeLines;                // as a file, or as a pipe
    std::vector<std::size_t> rooms; // the sink's capacity before each item
    std::size_t roomAtTheEnd;       // and before the last try
};

void PrintTo(const FillingSink& c, std::ostream* out) {
    *out << c.name;
}

class RecordOnAFillingSink : public ::testing::TestWithParam<FillingSink> {};

// Whatever room the sink has, it holds the items up to some item, and with a file in whole
// lines, so that it is never another game; an item that did not fit goes with the next one
// that does.
TEST_P(RecordOnAFillingSink, HoldsThePlayedItemsUpToSomeItemAndCatchesUp) {
    const FillingSink& c = GetParam();
    LimitedSink sink(c.wholeLines);
    RecordWriter writer(sink, "'record'");
    const Board board(26);
    const std::vector<std::string> items{"size 26", "A1-B1", "B1-C1", "undo", "B1-C1", "C1-D1"};
    ASSERT_EQ(c.rooms.size(), items.size());
    std::string played;
    for (std::size_t k = 0; k < items.size(); ++k) {
        sink.capacity = c.rooms[k];
        const bool whole = k == 0   ? writer.newGame(26)
                           : k == 3 ? writer.undo()
                                    : writer.move(board, lineOf(board, items[k]));
        played += items[k] + "\n";
        EXPECT_TRUE(played.starts_with(sink.held)) << k << ": " << sink.held;
        if (c.wholeLines) {
            EXPECT_TRUE(sink.held.empty() || sink.held.ends_with('\n')) << k << ": " << sink.held;
        }
        EXPECT_EQ(whole, sink.held == played) << k;
        EXPECT_EQ(writer.failed(), !whole) << k;
    }
    sink.capacity = c.roomAtTheEnd;
    const bool caughtUp = writer.catchUp();
    EXPECT_EQ(caughtUp, c.roomAtTheEnd >= played.size());
    EXPECT_EQ(sink.held, caughtUp ? played : played.substr(0, sink.held.size()));
    EXPECT_EQ(writer.failed(), !caughtUp);
}

constexpr std::size_t kAll = LimitedSink::kUnlimited;

INSTANTIATE_TEST_SUITE_P(
    Rooms, RecordOnAFillingSink,
    ::testing::Values(
        FillingSink{"RoomForEverything", true, {kAll, kAll, kAll, kAll, kAll, kAll}, kAll},
        // "size 26\n" and three bytes of "A1-B1\n": the three are cut off again.
        FillingSink{"FullMidLineThenRoomComesBack", true, {11, 11, 11, 30, kAll, kAll}, kAll},
        FillingSink{"FullFromTheStartThenRoomAtTheEnd", true, {0, 0, 5, 7, 7, 7}, kAll},
        FillingSink{"FullForGood", true, {11, 11, 11, 11, 11, 11}, 11},
        FillingSink{
            "APipeKeepsPartOfALineAndGoesOnFromIt", false, {11, 11, 15, 30, kAll, kAll}, kAll}),
    [](const auto& info) { return std::string(info.param.name); });

// A write that falls short is shown in the status line at once, by the command that wrote,
// over what the command would show, for as long as the record lacks an item; once it has
// caught up, the status line is the game's again.
TEST(RecordTo, AWriteThatFallsShortIsShownInTheStatusLineAtOnceUntilTheRecordCatchesUp) {
    FakeWindow window;
    window.setDepth(1);
    Game game(window);
    window.watch(game);
    LimitedSink sink;
    RecordWriter writer(sink, "'record'");
    game.recordTo(&writer, true);
    ASSERT_EQ(sink.held, "size 4\n");
    EXPECT_EQ(game.status(), "");
    sink.capacity = sink.held.size() + 3; // three bytes of "A1-B1\n"
    const std::string fault = "not recorded: No space left on device; tried again at the next "
                              "move \u2014 'record'";
    const auto lastRedraw = [&] {
        const std::vector<Call> calls = window.calls();
        for (auto call = calls.rbegin(); call != calls.rend(); ++call)
            if (call->service == Service::redraw)
                return call->status;
        return std::string("no redraw");
    };
    ASSERT_TRUE(playMoves(game, {"A1-B1"}));
    EXPECT_EQ(game.status(), fault);
    EXPECT_EQ(lastRedraw(), fault) << "the window is asked to show it";
    game.undoMove();
    EXPECT_EQ(game.status(), fault);
    game.newGame(3);
    EXPECT_EQ(game.status(), fault);
    EXPECT_EQ(sink.held, "size 4\n");

    sink.capacity = LimitedSink::kUnlimited;
    ASSERT_TRUE(playMoves(game, {"A1-B1"}));
    EXPECT_EQ(game.status(), "");
    EXPECT_EQ(sink.held, "size 4\nA1-B1\nundo\nsize 3\nA1-B1\n");

    // The computer's moves too: its turn ends with the fault in the status line.
    sink.capacity = sink.held.size();
    game.startAi();
    ASSERT_TRUE(waitUntilIdle(game));
    EXPECT_EQ(game.status(), fault);
    EXPECT_EQ(lastRedraw(), fault);
}

// A file of the test's own, removed at the end.
class TempFile {
  public:
    explicit TempFile(const std::string& name, const std::string& text = "")
        : path_(::testing::TempDir() + name + "_" + std::to_string(::getpid())) {
        std::ofstream(path_) << text;
    }
    ~TempFile() { std::remove(path_.c_str()); }
    const std::string& path() const { return path_; }
    std::string text() const {
        std::ifstream file(path_);
        return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    }

  private:
    std::string path_;
};

TEST(RecordFiles, OpensAGameAndRecordsItIntoAnotherFileFromTheStart) {
    const TempFile game("opened", "size 3\nA1-B1\nB2-C2\n");
    const TempFile record("record", "# earlier\n");
    FakeWindow window;
    Game playing(window);
    RecordFiles files;
    std::string error;
    ASSERT_TRUE(files.open(record.path(), game.path(), error)) << error;
    files.start(playing);
    EXPECT_EQ(historyOf(playing.board()), (std::vector<std::int32_t>{0, 6}));
    ASSERT_TRUE(playMoves(playing, {"A3-B3"}));
    EXPECT_EQ(record.text(), "# earlier\nsize 3\nA1-B1\nB2-C2\nA3-B3\n");
    EXPECT_EQ(game.text(), "size 3\nA1-B1\nB2-C2\n");
    EXPECT_FALSE(files.failed());
}

TEST(RecordFiles, GoesOnAppendingToTheRecordItOpened) {
    const TempFile record("same", "size 3\nA1-B1\n");
    FakeWindow window;
    Game playing(window);
    RecordFiles files;
    std::string error;
    ASSERT_TRUE(files.open(record.path(), record.path(), error)) << error;
    files.start(playing);
    ASSERT_TRUE(playMoves(playing, {"B2-C2"}));
    playing.undoMove();
    ASSERT_TRUE(playMoves(playing, {"A3-B3"}));
    EXPECT_EQ(record.text(), "size 3\nA1-B1\nB2-C2\nundo\nA3-B3\n");
    EXPECT_EQ(recordOf(record.text()).moves, historyOf(playing.board()));
}

// A disk that fills in the middle of a line: the record keeps its whole lines and nothing of
// the line that did not fit, and once there is room again it takes that line with the next.
TEST(RecordFiles, AFullDiskLeavesWholeLinesAndTheRecordCatchesUpWhenThereIsRoom) {
    const TempFile record("record_full");
    FakeWindow window;
    Game playing(window);
    RecordFiles files;
    std::string error;
    ASSERT_TRUE(files.open(record.path(), "", error)) << error;
    files.start(playing);
    ASSERT_EQ(record.text(), "size 4\n");
    {
        const FileSizeLimit limit(10); // three bytes of "A1-B1\n"
        ASSERT_TRUE(limit.set());
        ASSERT_TRUE(playMoves(playing, {"A1-B1"}));
    }
    EXPECT_EQ(record.text(), "size 4\n");
    EXPECT_TRUE(files.failed());
    ASSERT_TRUE(playMoves(playing, {"B1-C1"}));
    EXPECT_EQ(record.text(), "size 4\nA1-B1\nB1-C1\n");
    EXPECT_FALSE(files.failed());
}

// What a record holds before the window appends a game to it, the record itself opened or
// not, and what it holds after one move.
struct Appending {
    const char* name;
    const char* before;
    bool opened; // lattix --record R R
    const char* after;
};

void PrintTo(const Appending& c, std::ostream* out) {
    *out << c.name;
}

class RecordFilesAppend : public ::testing::TestWithParam<Appending> {};

// An item is never glued to a line that the file ends in without its line break.
TEST_P(RecordFilesAppend, StartsOnALineOfItsOwn) {
    const Appending& c = GetParam();
    const TempFile record("append", c.before);
    FakeWindow window;
    Game playing(window);
    RecordFiles files;
    std::string error;
    ASSERT_TRUE(files.open(record.path(), c.opened ? record.path() : "", error)) << error;
    files.start(playing);
    ASSERT_TRUE(playMoves(playing, {"B1-C1"}));
    EXPECT_EQ(record.text(), c.after);
    EXPECT_EQ(recordOf(record.text()).moves, historyOf(playing.board()));
    EXPECT_FALSE(files.failed());
}

INSTANTIATE_TEST_SUITE_P(
    Records, RecordFilesAppend,
    ::testing::Values(
        Appending{"Empty", "", false, "size 4\nB1-C1\n"},
        Appending{"EndingALine", "size 3\nA1-B1\n", false, "size 3\nA1-B1\nsize 4\nB1-C1\n"},
        Appending{"EndingMidLine", "size 3\nA1-B1", false, "size 3\nA1-B1\nsize 4\nB1-C1\n"},
        Appending{"EndingInAComment", "# notes", false, "# notes\nsize 4\nB1-C1\n"},
        Appending{"OpenedEndingMidLine", "size 3\nA1-B1", true, "size 3\nA1-B1\nB1-C1\n"},
        Appending{"OpenedEndingALine", "size 3\nA1-B1\n", true, "size 3\nA1-B1\nB1-C1\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// The record's file deleted during the game: the next move says so in the status line, and
// the program's end reports the record incomplete.
TEST(RecordFiles, ARecordDeletedDuringTheGameIsReportedAtTheNextMove) {
    const TempFile record("record_deleted");
    FakeWindow window;
    Game playing(window);
    RecordFiles files;
    std::string error;
    ASSERT_TRUE(files.open(record.path(), "", error)) << error;
    files.start(playing);
    ASSERT_TRUE(playMoves(playing, {"A1-B1"}));
    EXPECT_FALSE(files.failed());
    ASSERT_EQ(std::remove(record.path().c_str()), 0);
    ASSERT_TRUE(playMoves(playing, {"B1-C1"}));
    EXPECT_TRUE(files.failed());
    EXPECT_EQ(playing.status(),
              "not recorded: the file was deleted \u2014 '" + record.path() + "'");
    EXPECT_FALSE(files.finish());
    EXPECT_EQ(files.problem(), "the file was deleted");
}

TEST(RecordFiles, ABadRecordStartsANewGameWithTheFaultInTheStatusLine) {
    const TempFile bad("bad", "size 3\n\nA1-B1 A1-B1\n");
    const TempFile record("record_bad");
    FakeWindow window;
    Game playing(window);
    RecordFiles files;
    std::string error;
    ASSERT_TRUE(files.open(record.path(), bad.path(), error)) << error;
    files.start(playing);
    EXPECT_EQ(playing.status(),
              "line 3: move 'A1-B1' is a line already drawn \u2014 '" + bad.path() + "'");
    EXPECT_EQ(files.gameError(), playing.status()) << "for the program's standard error";
    EXPECT_EQ(playing.board().size(), 4);
    EXPECT_EQ(playing.board().historyCount(), 0);
    EXPECT_TRUE(window.moveList().empty());
    EXPECT_EQ(record.text(), "size 4\n") << "the new game is recorded";
}

TEST(RecordFiles, AMissingRecordIsNamedInTheStatusLine) {
    FakeWindow window;
    Game playing(window);
    RecordFiles files;
    std::string error;
    ASSERT_TRUE(files.open("", "/nonexistent/game", error)) << error;
    files.start(playing);
    EXPECT_EQ(playing.status(), "cannot read the game record '/nonexistent/game'");
    EXPECT_EQ(playing.board().size(), 4);
}

TEST(RecordFiles, AnEndlessRecordEndsWithTheLineTooLongInTheStatusLine) {
    FakeWindow window;
    Game playing(window);
    RecordFiles files;
    std::string error;
    ASSERT_TRUE(files.open("", "/dev/zero", error)) << error;
    files.start(playing);
    EXPECT_NE(playing.status().find("line 1: the line is longer than 65536 bytes"),
              std::string::npos)
        << playing.status();
    EXPECT_EQ(playing.board().size(), 4);
}

// --record F, and --record F F: a record that does not open is not appended to, for it would
// never open; one of blanks and comments only, or none at all, is, and opens from then on.
struct RecordOfItsOwn {
    const char* name;
    const char* text;  // the record before; none at all when null
    const char* error; // the refusal, the file's name left out; empty when it is appended to
};

void PrintTo(const RecordOfItsOwn& c, std::ostream* out) {
    *out << c.name;
}

class RecordFilesGoOn : public ::testing::TestWithParam<RecordOfItsOwn> {};

TEST_P(RecordFilesGoOn, RefuseARecordThatDoesNotOpenAndAppendToAnyOther) {
    const RecordOfItsOwn& c = GetParam();
    for (const bool opened : {true, false}) {
        SCOPED_TRACE(opened ? "--record F F" : "--record F");
        const TempFile record("own", c.text ? c.text : "");
        if (!c.text)
            std::remove(record.path().c_str());
        RecordFiles files;
        std::string error;
        const bool taken = files.open(record.path(), opened ? record.path() : "", error);
        if (*c.error) {
            EXPECT_FALSE(taken);
            EXPECT_EQ(error, std::string(c.error) + " \u2014 '" + record.path() + "'");
            EXPECT_EQ(record.text(), c.text) << "left as it was";
            continue;
        }
        ASSERT_TRUE(taken) << error;
        FakeWindow window;
        Game playing(window);
        files.start(playing);
        ASSERT_TRUE(playMoves(playing, {"A1-B1"}));
        EXPECT_EQ(recordOf(record.text()).moves, historyOf(playing.board())) << record.text();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Records, RecordFilesGoOn,
    ::testing::Values(RecordOfItsOwn{"ABadLine", "size 3\nA1-B1\nA1-B1\n",
                                     "line 3: move 'A1-B1' is a line already drawn"},
                      RecordOfItsOwn{"NoSizeFirst", "A1-B1\n",
                                     "line 1: the record must begin with 'size N', not 'A1-B1'"},
                      RecordOfItsOwn{"NoRecord", "notes\n",
                                     "line 1: the record must begin with 'size N', not 'notes'"},
                      RecordOfItsOwn{"Good", "size 3\nA1-B1\n", ""},
                      RecordOfItsOwn{"Empty", "", ""},
                      RecordOfItsOwn{"OnlyComments", "# to come\n", ""},
                      RecordOfItsOwn{"NoneYet", nullptr, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// A record that another program cut short while the game is written to it is noticed at the
// next item and written again whole, from the game's size: it opens as the game on the board,
// whether it was emptied, cut inside a line or at a line's end, and whether the game was
// started or gone on with.
struct CutShort {
    const char* name;
    bool goesOn;     // --record F F: the record opened is the one gone on with
    std::size_t cut; // the bytes left
};

void PrintTo(const CutShort& c, std::ostream* out) {
    *out << c.name;
}

class RecordFilesCutShort : public ::testing::TestWithParam<CutShort> {};

TEST_P(RecordFilesCutShort, WriteTheGameAgainWhole) {
    const CutShort& c = GetParam();
    const TempFile record("record_cut", c.goesOn ? "# kept\nsize 4\nA1-B1\n" : "# kept\n");
    FakeWindow window;
    Game playing(window);
    RecordFiles files;
    std::string error;
    ASSERT_TRUE(files.open(record.path(), c.goesOn ? record.path() : "", error)) << error;
    files.start(playing);
    ASSERT_TRUE(playMoves(playing, c.goesOn ? std::vector<std::string>{"B1-C1"}
                                            : std::vector<std::string>{"A1-B1", "B1-C1"}));
    ASSERT_EQ(record.text(), "# kept\nsize 4\nA1-B1\nB1-C1\n");
    ASSERT_EQ(::truncate(record.path().c_str(), off_t(c.cut)), 0);
    ASSERT_TRUE(playMoves(playing, {"C1-D1"}));
    EXPECT_FALSE(files.failed()) << files.problem();
    EXPECT_EQ(playing.status(), "");
    std::string reading;
    const std::optional<GameRecord> read = readRecordFile(record.path(), reading);
    ASSERT_TRUE(read) << reading << "\n" << record.text();
    EXPECT_EQ(*read, lattix::recordOf(playing.board())) << record.text();
    EXPECT_TRUE(record.text().ends_with("size 4\nA1-B1\nB1-C1\nC1-D1\n")) << record.text();
    ASSERT_TRUE(playMoves(playing, {"A2-B2"}));
    EXPECT_TRUE(record.text().ends_with("size 4\nA1-B1\nB1-C1\nC1-D1\nA2-B2\n"))
        << "then goes on appending: " << record.text();
    EXPECT_TRUE(files.finish());
}

INSTANTIATE_TEST_SUITE_P(Cuts, RecordFilesCutShort,
                         ::testing::Values(CutShort{"Emptied", false, 0},
                                           CutShort{"InsideALine", false, 18},
                                           CutShort{"AtALineEnd", false, 20},
                                           CutShort{"InsideTheComment", false, 3},
                                           CutShort{"GoneOnWithEmptied", true, 0},
                                           CutShort{"GoneOnWithInsideALine", true, 16}),
                         [](const auto& info) { return std::string(info.param.name); });

// With the system's reason, so that a folder, a missing folder or a read-only file system
// can be told apart.
TEST(RecordFiles, ARecordThatCannotBeWrittenIsRefusedAtOnceWithTheReason) {
    const std::string folder = ::testing::TempDir();
    const std::pair<std::string, std::string> cases[] = {
        {"/nonexistent/record", "No such file or directory"},
        {folder, "Is a directory"},
    };
    for (const auto& [path, reason] : cases) {
        RecordFiles files;
        std::string error;
        EXPECT_FALSE(files.open(path, "", error));
        EXPECT_EQ(error, "cannot write the game record '" + path + "': " + reason);
    }
}

} // namespace
} // namespace lattix::testing
