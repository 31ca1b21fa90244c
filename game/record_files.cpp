#include "game/record_files.h"

#include <filesystem>
#include <system_error>

namespace lattix {

namespace {

bool sameFile(const std::string& a, const std::string& b) {
    // With an error_code a missing path gives false instead of an exception.
    std::error_code error;
    return std::filesystem::equivalent(a, b, error);
}

// Whether a game appended to the file at path would open: the file holds a record that opens,
// blanks and comments only, or nothing yet; else error says why not. What is no regular file
// (a terminal, a pipe) is not read, for reading it could wait for ever.
bool opensWhenAppendedTo(const std::string& path, std::string& error) {
    std::error_code code;
    if (!std::filesystem::is_regular_file(path, code))
        return true;
    const RecordReading reading = readRecordAt(path, error);
    return reading.record || reading.errorLine <= 0; // −1: unreadable; writing will tell
}

} // namespace

bool RecordFiles::open(const std::string& recordPath, const std::string& gamePath,
                       std::string& error) {
    // Read first, so that a record to open that does not exist yet is not made by the writing.
    bool holdsAGameOrNothing = true;
    if (!gamePath.empty()) {
        const RecordReading reading = readRecordAt(gamePath, gameError_);
        game_ = reading.record;
        // errorLine 0: blanks and comments only, to which a game may be appended.
        holdsAGameOrNothing = reading.record || reading.errorLine == 0;
    }
    if (recordPath.empty())
        return true;
    // A record with a bad line is left alone: appended to, it would never open.
    const bool goesOn = !gamePath.empty() && sameFile(gamePath, recordPath);
    if (goesOn && !holdsAGameOrNothing) {
        error = gameError_;
        return false;
    }
    if (!goesOn && !opensWhenAppendedTo(recordPath, error))
        return false;
    std::string reason;
    if (!recordFile_.open(recordPath, reason)) {
        error = recordFile_.heldElsewhere()
                    ? "the game record '" + recordPath + "' is being written by another program"
                    : "cannot write the game record '" + recordPath + "': " + reason;
        return false;
    }
    recordPath_ = recordPath;
    goesOn_ = game_ && goesOn;
    writer_.emplace(recordFile_, "'" + recordPath + "'");
    return true;
}

void RecordFiles::start(Game& game) {
    if (game_)
        game.openGame(*game_);
    else if (!gameError_.empty())
        game.showStatus(gameError_);
    if (!writer_)
        return;
    if (goesOn_)
        writer_->goOnFrom(*game_);
    game.recordTo(&*writer_, !goesOn_);
}

} // namespace lattix
