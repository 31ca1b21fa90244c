#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "board/board.h"
#include "game/game_record.h"
#include "tests/support/limited_sink.h"

namespace lattix::test {
namespace {

RecordReading read(const std::string& text) {
    std::istringstream in(text);
    return readRecord(in);
}

// Lines of blanks of the longest length that a record may have, and of one byte more.
const std::string kLongestLine(kMaxRecordLineBytes, ' ');
const std::string kTooLongLine(kMaxRecordLineBytes + 1, ' ');

struct GoodRecord {
    const char* name;
    std::string text;
    std::int32_t size;
    std::vector<std::int32_t> moves;
    friend void PrintTo(const GoodRecord& c, std::ostream* out) { *out << c.name; }
};

class ReadGoodRecord : public ::testing::TestWithParam<GoodRecord> {};

TEST_P(ReadGoodRecord, GivesTheLastGamesSizeAndMoves) {
    const RecordReading reading = read(GetParam().text);
    ASSERT_TRUE(reading.record) << reading.errorLine << ": " << reading.error;
    EXPECT_EQ(reading.record->size, GetParam().size);
    EXPECT_EQ(reading.record->moves, GetParam().moves);
}

INSTANTIATE_TEST_SUITE_P(
    Records, ReadGoodRecord,
    ::testing::Values(
        GoodRecord{"OneItemALine", "size 4\nA1-B1\nA1-A2\nC4-D4\n", 4, {0, 3, 23}},
        GoodRecord{"NoMoveYet", "size 26\n", 26, {}},
        GoodRecord{"CommentsBlanksAndSeveralItemsALine",
                   "# a game\n\n  size 3   # dots\nA1-B1 B1-C1\t\n# the end\n",
                   3,
                   {0, 1}},
        GoodRecord{"WindowsLineEnds", "size 3\r\nA1-B1\r\n", 3, {0}},
        GoodRecord{"NoFinalLineBreak", "size 2\nA1-B1", 2, {0}},
        GoodRecord{"UndoTakesBackTheNewestMove", "size 3\nA1-B1\nB1-C1\nundo\nA2-B2\n", 3, {0, 5}},
        GoodRecord{"ALaterSizeStartsANewGame", "size 3\nA1-B1\nsize 4\nB1-C1\n", 4, {1}},
        GoodRecord{"DotsInEitherOrder", "size 3\nB1-A1\nC3-C2\nB3-C3 undo\n", 3, {0, 9}},
        GoodRecord{"AFullBoard", "size 2\nA1-B1 A1-A2 B1-B2 A2-B2\n", 2, {0, 1, 2, 3}},
        GoodRecord{"AByteOrderMarkFirst", "\xEF\xBB\xBFsize 3\nA1-B1\n", 3, {0}},
        GoodRecord{"AByteOrderMarkBeforeAComment", "\xEF\xBB\xBF# a game\nsize 2\n", 2, {}},
        GoodRecord{"ALineOfTheLongestLength", "size 3\n" + kLongestLine + "\nA1-B1\n", 3, {0}},
        GoodRecord{"TheLongestLengthAtTheEnd", "size 3\nA1-B1\n" + kLongestLine, 3, {0}}),
    [](const auto& info) { return std::string(info.param.name); });

struct BadRecord {
    const char* name;
    std::string text;
    std::int64_t line;
    const char* named; // the part of the error that says what is wrong
    friend void PrintTo(const BadRecord& c, std::ostream* out) { *out << c.name; }
};

class ReadBadRecord : public ::testing::TestWithParam<BadRecord> {};

TEST_P(ReadBadRecord, NamesTheLineAndWhatIsWrong) {
    const RecordReading reading = read(GetParam().text);
    EXPECT_FALSE(reading.record);
    EXPECT_EQ(reading.errorLine, GetParam().line);
    EXPECT_NE(reading.error.find(GetParam().named), std::string::npos) << reading.error;
    EXPECT_EQ(reading.error.find('\n'), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Records, ReadBadRecord,
    ::testing::Values(
        BadRecord{"Empty", "", 0, "no 'size N'"},
        BadRecord{"OnlyComments", "# nothing\n\n", 0, "no 'size N'"},
        BadRecord{"MoveBeforeSize", "# game\nA1-B1\nsize 4\n", 2, "'A1-B1'"},
        BadRecord{"SizeWithoutNumber", "size\n4\n", 1, "'size' needs"},
        BadRecord{"SizeTooSmall", "size 1\n", 1, "'1'"},
        BadRecord{"SizeTooLarge", "size 27\n", 1, "'27'"},
        BadRecord{"SizeNotANumber", "size four\n", 1, "'four'"},
        BadRecord{"SizeWithTrailingText", "size 4x\n", 1, "'4x'"},
        BadRecord{"MoveOffTheBoard", "size 4\nA1-B1\nE1-F1\n", 3, "'E1-F1'"},
        BadRecord{"MoveOfDotsNotNeighbours", "size 4\nA1-C1\n", 2, "'A1-C1'"},
        BadRecord{"MovePastTheLastColumn", "size 5\nF1-F2\n", 2, "'F1-F2'"},
        BadRecord{"LineIndexIsNoMoveText", "size 4\n3\n", 2, "'3'"},
        BadRecord{"LowerCase", "size 4\na1-b1\n", 2, "'a1-b1'"},
        BadRecord{"MoveAlreadyDrawn", "size 4\nA1-B1 B1-C1\n\nA1-B1\n", 4, "already drawn"},
        BadRecord{"MoveOnAFullBoard", "size 2\nA1-B1 A1-A2 B1-B2 A2-B2 A1-B1\n", 2,
                  "already drawn"},
        BadRecord{"UndoWithNothingToTakeBack", "size 3\nA1-B1\nundo\nundo\n", 4, "'undo'"},
        BadRecord{"TextAfterAMove", "size 3\nA1-B1, B1-C1\n", 2, "'A1-B1,'"},
        // Bytes that are not printable are shown by their value, a long item cut short.
        BadRecord{"ControlBytes", "size 3\nA1\x1b[2J\x01\\\n", 2, "'A1\\x1b[2J\\x01\\x5c'"},
        BadRecord{"BinaryByte", "\xff\xfe\n", 1, "'\\xff\\xfe'"},
        // Only at the very start is a byte-order mark left out.
        BadRecord{"AByteOrderMarkLater",
                  "size 3\n\xEF\xBB\xBF"
                  "A1-B1\n",
                  2, "'\\xef\\xbb\\xbfA1-B1'"},
        BadRecord{"LongItem", "size 4\nA1-B1AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA\n", 2,
                  "'A1-B1AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA...'"},
        // A zero byte is a byte of the item like any other.
        BadRecord{"ZeroByte", std::string("size 3\nA1\0-B1\n", 14), 2, "'A1\\x00-B1'"},
        // Reading stops at a line longer than any record needs, wherever it is.
        BadRecord{"LineTooLong", "size 3\nA1-B1\n" + kTooLongLine + "\nB1-C1\n", 3,
                  "the line is longer than 65536 bytes"},
        BadRecord{"LastLineTooLong", "size 3\n" + kTooLongLine, 2,
                  "the line is longer than 65536 bytes"}),
    [](const auto& info) { return std::string(info.param.name); });

// An endless line is refused once it is longer than a line may be: the reading ends, with the
// line at fault, whatever the size of the input.
TEST(ReadRecordFile, DevZeroEndsWithTheLineTooLong) {
    std::string error;
    EXPECT_FALSE(readRecordFile("/dev/zero", error));
    EXPECT_NE(error.find("line 1"), std::string::npos) << error;
    EXPECT_NE(error.find("the line is longer than 65536 bytes"), std::string::npos) << error;
}

// A pipe could keep its reader waiting for ever: the window refuses one at once, with nothing
// at its other end; the analysis tool reads it, as it reads its standard input.
TEST(ReadRecordFile, APipeIsRefusedUnlessItMayWait) {
    const std::string fifo = ::testing::TempDir() + "record_fifo_" + std::to_string(::getpid());
    std::remove(fifo.c_str());
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string error;
    EXPECT_FALSE(readRecordFile(fifo, error));
    EXPECT_EQ(error, "cannot read the game record '" + fifo + "': it is a pipe, not a file");

    std::thread writer([&] { std::ofstream(fifo) << "size 3\nA1-B1\n"; });
    const std::optional<GameRecord> record = readRecordFile(fifo, error, Waiting::allowed);
    writer.join();
    ASSERT_TRUE(record) << error;
    EXPECT_EQ(*record, (GameRecord{3, {0}}));
    std::remove(fifo.c_str());
}

TEST(ReadRecord, EveryMoveTextOfEveryLineOfTheLargestBoardReadsBack) {
    Board board(26);
    std::string text = sizeItem(26) + "\n";
    std::vector<std::int32_t> lines;
    for (std::int32_t line = board.lineCount() - 1; line >= 0; --line) {
        text += board.lineToText(line) + "\n";
        lines.push_back(line);
    }
    const RecordReading reading = read(text);
    ASSERT_TRUE(reading.record) << reading.errorLine << ": " << reading.error;
    EXPECT_EQ(reading.record->moves, lines);
}

struct PlayedGame {
    const char* name;
    std::int32_t size;
    std::vector<std::int32_t> played; // −1 takes back the newest move
    std::vector<std::int32_t> moves;  // what the record holds
    std::string text;                 // what a writer makes of it
    friend void PrintTo(const PlayedGame& c, std::ostream* out) { *out << c.name; }
};

class GameAsRecord : public ::testing::TestWithParam<PlayedGame> {};

// The record of a board is its game as it stands, and written whole it reads back as that game.
TEST_P(GameAsRecord, HoldsTheMovesThatStandAndReadsBackWritten) {
    Board board(GetParam().size);
    for (const std::int32_t line : GetParam().played) {
        if (line < 0)
            board.undo();
        else
            board.play(line);
    }
    const GameRecord record = recordOf(board);
    EXPECT_EQ(record, (GameRecord{GetParam().size, GetParam().moves}));

    LimitedSink sink;
    RecordWriter writer(sink, "'record'");
    EXPECT_TRUE(writer.game(record));
    EXPECT_EQ(sink.held, GetParam().text);
    EXPECT_EQ(std::size_t(sink.appends), 1 + GetParam().moves.size()) << "one append an item";
    const RecordReading reading = read(sink.held);
    ASSERT_TRUE(reading.record) << reading.errorLine << ": " << reading.error;
    EXPECT_EQ(*reading.record, record);
}

INSTANTIATE_TEST_SUITE_P(
    Games, GameAsRecord,
    ::testing::Values(
        PlayedGame{"NoMove", 4, {}, {}, "size 4\n"},
        PlayedGame{"ThreeMoves", 3, {0, 9, 2}, {0, 9, 2}, "size 3\nA1-B1\nC2-C3\nA1-A2\n"},
        PlayedGame{"AfterUndos", 3, {0, 9, -1, 2, 5, -1}, {0, 2}, "size 3\nA1-B1\nA1-A2\n"},
        PlayedGame{"LargestBoard", 26, {1299, 0}, {1299, 0}, "size 26\nY26-Z26\nA1-B1\n"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace lattix::test
