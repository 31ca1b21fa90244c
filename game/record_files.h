#pragma once

#include <optional>
#include <string>

#include "game/append_file.h"
#include "game/game.h"
#include "game/game_record.h"

namespace lattix {

// The files of `lattix [--record FILE] [GAME]`: the record a game opens at its last position
// and the record it appends every move to.
class RecordFiles {
  public:
    // Reads the record at gamePath for the game to open (none when empty), then opens
    // recordPath (none when empty) for appending. False, with the one-line reason in error,
    // when the program is not to start: the record cannot be opened for writing (the system's
    // reason last), or it has a
    // bad line (it is the record to open as well and cannot be read), for appending to it
    // would leave a record that never opens. Any other record to open that cannot be read
    // leaves the game to start anew, with the reason in gameError().
    bool open(const std::string& recordPath, const std::string& gamePath, std::string& error);

    // After open() failed: whether another program was writing to the record.
    bool recordHeldElsewhere() const { return recordFile_.heldElsewhere(); }

    // For a program that does not start after open(): the record is closed, and removed when
    // open() created it.
    void abandon() { recordFile_.removeIfCreated(); }

    // Opens the game read into game, or shows gameError() in its status line. Then the game
    // appends to the record, if any: from where it stands when that is the record it just
    // opened, else starting with the game as it is.
    void start(Game& game);

    // Why the record to open could not be read: the line, the reason and the file; empty when
    // it was read, or when none was named.
    const std::string& gameError() const { return gameError_; }

    // Whether the record lacks an item of the game so far: a write fell short, and the record
    // has not caught up since.
    bool failed() const { return writer_ && writer_->failed(); }
    // Tries once more to write what the record lacks, for room may have come back; whether it
    // holds the whole game now.
    bool finish() { return !writer_ || writer_->catchUp(); }
    // While failed(), the system's words for why.
    std::string problem() const { return writer_ ? writer_->problem() : std::string(); }
    const std::string& recordPath() const { return recordPath_; }

  private:
    std::optional<GameRecord> game_;
    std::string gameError_;
    bool goesOn_ = false; // the record is the game opened: it is continued, not started anew
    std::string recordPath_;
    AppendFile recordFile_;
    std::optional<RecordWriter> writer_;
};

} // namespace lattix
