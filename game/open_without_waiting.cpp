/*
 * Opens a path with a call that does not block, and separately names the kinds of descriptor whose
 * reading could wait, judging by what fstat() finds open and not by the path.
 */
#include "game/open_without_waiting.h"

#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lattix {

int openWithoutWaiting(const std::string& path, int flags, std::string& error) {
    const int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd >= 0)
        return fd;
    // Kept at once, since the stat() below may overwrite errno.
    const int reason = errno;
    struct stat named {};
    // A pipe opened for writing with no reader gives ENXIO, whose own words name no pipe.
    if (reason == ENXIO && ::stat(path.c_str(), &named) == 0 && S_ISFIFO(named.st_mode))
        error = "nothing reads from the pipe";
    else
        error = std::generic_category().message(reason);
    return -1;
}

std::string_view whatMayWait(int fd) {
    struct stat opened {};
    if (::fstat(fd, &opened) != 0)
        return {};
    if (S_ISFIFO(opened.st_mode))
        return "a pipe";
    if (S_ISSOCK(opened.st_mode))
        return "a socket";
    // isatty() sets a terminal apart from character devices such as /dev/null.
    if (S_ISCHR(opened.st_mode) && ::isatty(fd))
        return "a terminal";
    return {};
}

} // namespace lattix
