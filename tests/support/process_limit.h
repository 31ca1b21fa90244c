// A program run as a test's child under a real process limit: as the user nobody, whose
// processes and threads ulimit -u counts, so that a limit of a few makes std::thread fail.
#pragma once

#include <unistd.h>

#include <string>
#include <vector>

namespace lattix::test {

inline constexpr const char* kSetpriv = "/usr/bin/setpriv";

// Whether this test can switch to nobody: it runs as root and setpriv is there.
inline bool canLimitProcesses() {
    return geteuid() == 0 && access(kSetpriv, X_OK) == 0;
}

// The command line that runs program with arguments as nobody, at most processes processes
// and threads for that user.
inline std::vector<std::string> underProcessLimit(int processes, const std::string& program,
                                                  const std::vector<std::string>& arguments) {
    std::vector<std::string> command{kSetpriv,
                                     "--reuid=nobody",
                                     "--regid=nogroup",
                                     "--clear-groups",
                                     "/bin/bash",
                                     "-c",
                                     "ulimit -u " + std::to_string(processes) + " && exec \"$@\"",
                                     "bash",
                                     program};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return command;
}

} // namespace lattix::test
