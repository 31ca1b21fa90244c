#pragma once

#include <cstddef>
#include <cstdint>
#include <istream>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "board/board.h"

namespace lattix {

// A game written down as plain text, one item after another:
//   size N   a new game on a board of N × N dots (2 to 26); a record starts with one
//   A1-B1    a move for the side to move: the line's text as the board writes it
//   undo     takes back the newest move
// Items are separated by blanks or line breaks; "#" starts a comment that runs to the end of
// its line. A later "size" item starts a new game, so a record that the window kept
// appending to over several games reads as the last of them.
struct GameRecord {
    std::int32_t size = 0;
    std::vector<std::int32_t> moves; // the lines of the last game, in the order played

    friend bool operator==(const GameRecord&, const GameRecord&) = default;
};

// The game that board holds as a record: its size and its moves, in the order played.
GameRecord recordOf(const Board& board);

// Either the record or what is wrong with it, and where.
struct RecordReading {
    std::optional<GameRecord> record;
    std::int64_t errorLine = 0; // from 1; 0 when no line is at fault (a record with no game)
    std::string error;
};

// The longest line that a record may have, in bytes, its line break left out. Reading stops
// at a longer one, so that any input, /dev/zero too, is read in bounded memory.
inline constexpr std::size_t kMaxRecordLineBytes = 64 * 1024;

RecordReading readRecord(std::istream& in);
// The same with the fault in one line, in error: the line at fault and what is wrong first, so
// that a narrow status line shows them, then where (how the record is named), as in
// "line 4: move 'E1-F1' is not a line of a board of 4 dots — 'game.txt'".
std::optional<GameRecord> readRecord(std::istream& in, std::string_view where, std::string& error);
// Whether a record may be read from what could keep its reader waiting for ever (a pipe, a
// socket, a terminal): the analysis tool may wait, the window may not, and refuses them.
enum class Waiting { refused, allowed };

// The same for a file, named in quotes. Its opening never waits.
std::optional<GameRecord> readRecordFile(const std::string& path, std::string& error,
                                         Waiting waiting = Waiting::refused);
// The same with the whole reading: errorLine −1 when the file could not be opened, or was
// refused.
RecordReading readRecordAt(const std::string& path, std::string& error,
                           Waiting waiting = Waiting::refused);

// The items as a record writes them, one to a line.
std::string sizeItem(std::int32_t size);
inline constexpr std::string_view kUndoItem = "undo";

// Where a record's text goes, in appends of whole lines. The program's is a file (AppendFile,
// game/append_file.h); tests give one that fails where they choose.
class RecordSink {
  public:
    struct Appended {
        std::size_t kept = 0; // how many of the text's first bytes the sink now holds
        std::string problem;  // why not all of them (the system's words); empty when all
        bool gone = false;    // the sink takes nothing more, ever: its file was deleted
        // The sink lost what it held of the record (another program cut its file short) and
        // took nothing: the writer appends the game again whole.
        bool shrank = false;
    };

    virtual ~RecordSink() = default;
    // Appends text, one or more whole lines. A sink that cannot take all of it keeps only the
    // whole lines that it took, where it can (a file is cut back to its last whole line), and
    // otherwise (a pipe) the part of a line that went, which the next append goes on from.
    virtual Appended append(std::string_view text) = 0;
};

// Appends a game to a record as it is played, one item a line. Each item goes to the sink at
// once, in one append together with any that the sink could not take before, so that the
// record always holds the game's items up to some item, in whole lines: a full disk can
// neither turn it into another game nor lose an item for which room comes back later. A sink
// that lost what it held (a file cut short) gets the game again whole, from its size. The
// game calls it from the window's thread and from the computer's, one at a time.
class RecordWriter {
  public:
    // name: the record as messages name it ("'game.txt'").
    RecordWriter(RecordSink& sink, std::string name) : sink_(sink), name_(std::move(name)) {}

    // Each appends its item and returns whether the record now holds every item so far.
    bool newGame(std::int32_t size);
    bool move(const Board& board, std::int32_t line); // in the board's spelling
    bool undo();
    // A whole game: its size, then its moves.
    bool game(const GameRecord& record);
    // Takes record as the game that the sink already holds, for a record that is gone on
    // with, written before: nothing is appended.
    void goOnFrom(const GameRecord& record);
    // Tries again to append what the record lacks; whether it holds every item now.
    bool catchUp();

    // Whether the record lacks an item, so far.
    bool failed() const;
    // While failed(), why: the system's words for the last write that fell short.
    std::string problem() const;
    // While failed(), the status line's message: what is wrong first, the record last.
    std::string fault() const;

  private:
    bool write(std::string_view item);
    bool writePending(); // under mutex_

    mutable std::mutex mutex_;
    RecordSink& sink_;
    const std::string name_;
    void took(std::string_view lines); // under mutex_

    std::string pending_; // the lines that the sink has not taken yet, in order
    std::string game_;    // the lines of the newest game that the sink took, from its size
    std::string problem_;
    bool gone_ = false; // then pending_ stays empty: nothing more is kept for the sink
};

} // namespace lattix
