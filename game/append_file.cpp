#include "game/append_file.h"

#include <cerrno>
#include <optional>
#include <system_error>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "game/open_without_waiting.h"

namespace lattix {

namespace {

// Whether the regular file open for writing as fd is empty or ends in a line break, read
// through a descriptor of its own at path, checked to be the same file. A file that is not a
// regular one, or cannot be read, is taken to end a line: nothing is known to be glued to.
bool endsALine(int fd, const std::string& path) {
    struct stat written {};
    if (::fstat(fd, &written) != 0 || !S_ISREG(written.st_mode) || written.st_size == 0)
        return true;
    const int readable = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (readable < 0)
        return true;
    struct stat opened {};
    const bool same = ::fstat(readable, &opened) == 0 && opened.st_dev == written.st_dev &&
                      opened.st_ino == written.st_ino;
    char last = '\n';
    if (!same || ::pread(readable, &last, 1, written.st_size - 1) != 1)
        last = '\n';
    ::close(readable);
    return last == '\n';
}

// The size of the regular file open for writing as fd up to its last line break, 0 when it
// has none, read as endsALine() reads; nothing when it cannot be read.
std::optional<off_t> wholeLinesSize(int fd, const std::string& path) {
    struct stat written {};
    if (::fstat(fd, &written) != 0 || !S_ISREG(written.st_mode))
        return std::nullopt;
    const int readable = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (readable < 0)
        return std::nullopt;
    struct stat opened {};
    std::optional<off_t> whole;
    if (::fstat(readable, &opened) == 0 && opened.st_dev == written.st_dev &&
        opened.st_ino == written.st_ino) {
        char block[4096];
        off_t end = written.st_size;
        whole = 0;
        while (end > 0) {
            const off_t start = end > off_t(sizeof block) ? end - off_t(sizeof block) : 0;
            if (::pread(readable, block, std::size_t(end - start), start) != end - start) {
                whole.reset();
                break;
            }
            const std::string_view text(block, std::size_t(end - start));
            if (const std::size_t lastBreak = text.rfind('\n'); lastBreak != text.npos) {
                whole = start + off_t(lastBreak) + 1;
                break;
            }
            end = start;
        }
    }
    ::close(readable);
    return whole;
}

} // namespace

AppendFile::~AppendFile() {
    if (fd_ >= 0)
        ::close(fd_);
}

bool AppendFile::open(const std::string& path, std::string& error) {
    // A write that would wait (a full pipe) falls short instead, as on a full disk.
    fd_ = openWithoutWaiting(path, O_WRONLY | O_APPEND | O_CREAT | O_EXCL, error);
    created_ = fd_ >= 0;
    if (!created_)
        fd_ = openWithoutWaiting(path, O_WRONLY | O_APPEND | O_CREAT, error);
    if (fd_ < 0)
        return false;
    error.clear();
    // Only a regular file holds a game to spoil; a device (/dev/null) is anyone's. Only
    // another holder fails the lock: a file system without locks records all the same.
    struct stat opened {};
    const bool regular = ::fstat(fd_, &opened) == 0 && S_ISREG(opened.st_mode);
    if (regular && ::flock(fd_, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
        ::close(fd_);
        fd_ = -1;
        heldElsewhere_ = true;
        error = "another program is writing to it";
        return false;
    }
    midLine_ = !endsALine(fd_, path);
    linked_ = regular && opened.st_nlink > 0;
    path_ = path;
    size_ = regular ? opened.st_size : 0;
    return true;
}

void AppendFile::removeIfCreated() {
    if (fd_ < 0)
        return;
    struct stat opened {};
    struct stat named {};
    if (created_ && ::fstat(fd_, &opened) == 0 && ::stat(path_.c_str(), &named) == 0 &&
        opened.st_dev == named.st_dev && opened.st_ino == named.st_ino)
        ::unlink(path_.c_str());
    ::close(fd_);
    fd_ = -1;
}

bool AppendFile::cutShort() {
    struct stat now {};
    if (deleted_ || ::fstat(fd_, &now) != 0 || !S_ISREG(now.st_mode) || now.st_size >= size_)
        return false;
    // What is left may end in part of a line, which would spoil the record's next line.
    const std::optional<off_t> whole = wholeLinesSize(fd_, path_);
    if (whole && *whole < now.st_size && ::ftruncate(fd_, *whole) == 0)
        size_ = *whole;
    else
        size_ = now.st_size;
    midLine_ = !endsALine(fd_, path_);
    return true;
}

RecordSink::Appended AppendFile::append(std::string_view text) {
    if (cutShort())
        return {0, "the file was cut short by another program", false, true};
    if (!midLine_)
        return write(text);
    // The line break goes in the same write as the text.
    std::string joined(1, '\n');
    joined.append(text);
    Appended appended = write(joined);
    if (appended.kept == 0)
        return appended;
    --appended.kept;
    midLine_ = false;
    return appended;
}

RecordSink::Appended AppendFile::write(std::string_view text) {
    // Only a regular file can be cut back, and where it ends is where the write begins.
    struct stat before {};
    const bool regular = ::fstat(fd_, &before) == 0 && S_ISREG(before.st_mode);
    // A file that had a name and has none now was deleted: what is written to it is lost when
    // it is closed. Only such a change counts, so that a file system that gives regular files
    // no link count reports no deletion.
    if (deleted_ || (regular && linked_ && before.st_nlink == 0)) {
        deleted_ = true;
        return {0, "the file was deleted", true};
    }
    std::size_t done = 0;
    std::string problem;
    while (done < text.size()) {
        const ssize_t written = ::write(fd_, text.data() + done, text.size() - done);
        if (written > 0) {
            done += std::size_t(written);
        } else if (written < 0 && errno == EINTR) {
            continue;
        } else {
            problem =
                written < 0 ? std::generic_category().message(errno) : "the file took no more";
            break;
        }
    }
    if (done == text.size() || !regular) {
        size_ = before.st_size + off_t(done);
        return {done, problem, false};
    }
    // What went of the last line is cut off again; should that fail, the part stays, and the
    // next append goes on from it.
    const std::size_t lastBreak = text.substr(0, done).rfind('\n');
    const std::size_t whole = lastBreak == std::string_view::npos ? 0 : lastBreak + 1;
    if (whole < done && ::ftruncate(fd_, before.st_size + off_t(whole)) != 0) {
        size_ = before.st_size + off_t(done);
        return {done, problem, false};
    }
    size_ = before.st_size + off_t(whole);
    return {whole, problem, false};
}

} // namespace lattix
