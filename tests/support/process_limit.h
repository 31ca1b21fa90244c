// A program run as a test's child under a real process limit: as the user nobody, whose
// processes and threads ulimit -u counts, so that a limit of a few makes std::thread fail.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace lattix::test {

inline constexpr const char* kSetpriv = "/usr/bin/setpriv";

// Whether this test can switch to nobody: it runs as root and setpriv is there.
inline bool canLimitProcesses() {
    return geteuid() == 0 && access(kSetpriv, X_OK) == 0;
}

// A copy of program that nobody may run: the build may lie in a folder that only root may enter
// (a clone in a folder of mktemp -d). Made once for each program, removed when the tests end.
inline std::string copyForNobody(const std::string& program) {
    struct Copies {
        std::string folder;
        std::map<std::string, std::string> made;
        ~Copies() {
            std::error_code ignored;
            if (!folder.empty())
                std::filesystem::remove_all(folder, ignored);
        }
    };
    static Copies copies;
    if (const auto found = copies.made.find(program); found != copies.made.end())
        return found->second;
    if (copies.folder.empty()) {
        std::string name = "/tmp/lattix-nobody-XXXXXX";
        if (mkdtemp(name.data()) == nullptr)
            return program;
        chmod(name.c_str(), 0755);
        copies.folder = name;
    }
    const std::string copy =
        copies.folder + "/" + std::filesystem::path(program).filename().string();
    std::error_code error;
    std::filesystem::copy_file(program, copy, std::filesystem::copy_options::overwrite_existing,
                               error);
    if (error)
        return program;
    chmod(copy.c_str(), 0755);
    return copies.made[program] = copy;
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
                                     copyForNobody(program)};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return command;
}

} // namespace lattix::test
