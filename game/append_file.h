#pragma once

#include <string>
#include <string_view>

#include <sys/types.h>

#include "game/game_record.h"

namespace lattix {

// The file that a record is appended to, through POSIX calls, the only ones of the game: each
// append is one write() of all its text on a descriptor opened with O_APPEND, nothing held
// back in a buffer, so that every line is in the file as soon as it is played. Where a write
// falls short (a full disk), the file is cut back with ftruncate() to its last whole line. A
// file that ends in the middle of a line gets a line break before the first append, so that
// the record's first item is not glued to that line. A file deleted while it is written to
// takes nothing more, and says so (its link count, which fstat() reads before each write,
// has gone from 1 or more to 0). A file that another program cut short (its size is below
// what was written to it) is cut back to its last whole line and reported as shrunk, so that
// the game is written again whole. While it is open the file is locked (flock), so that a
// second program that would append its own game to it is refused.
class AppendFile : public RecordSink {
  public:
    AppendFile() = default;
    ~AppendFile() override;
    AppendFile(const AppendFile&) = delete;
    AppendFile& operator=(const AppendFile&) = delete;

    // Opens path for appending, creating it when there is none, and locks it. False, with the
    // system's reason in error, when it cannot be, or when another program holds its lock
    // (then heldElsewhere()).
    bool open(const std::string& path, std::string& error);
    bool heldElsewhere() const { return heldElsewhere_; }
    // Closes the file and, when open() created it and path still names it, removes it: a
    // program that does not start leaves no record behind that it made.
    void removeIfCreated();

    Appended append(std::string_view text) override;

  private:
    Appended write(std::string_view text);
    bool cutShort(); // what the file held was cut off since the last write

    int fd_ = -1;
    std::string path_;
    off_t size_ = 0;       // of a regular file, after the last write
    bool midLine_ = false; // the file ends in the middle of a line
    bool linked_ = false;  // a regular file that had a name when it was opened
    bool deleted_ = false;
    bool heldElsewhere_ = false;
    bool created_ = false;
};

} // namespace lattix
