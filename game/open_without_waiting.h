#pragma once

#include <string>
#include <string_view>

namespace lattix {

// Opens path with flags (O_RDONLY, O_WRONLY, ...) and O_NONBLOCK | O_CLOEXEC, so that a pipe
// with nothing at its other end, or a device that would wait, never holds the caller: the
// window's thread opens records too. The descriptor keeps O_NONBLOCK. -1, with the reason in
// error, when path cannot be opened.
int openWithoutWaiting(const std::string& path, int flags, std::string& error);

// What the open descriptor fd reads from when reading it could wait for ever: "a pipe", "a
// socket" or "a terminal"; empty for a file or a device that answers at once.
std::string_view whatMayWait(int fd);

} // namespace lattix
