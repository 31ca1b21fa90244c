// A program started by a test as its child process: the environment it gets, its standard
// streams, and its exit, read within a bound. A child that a test leaves running is killed.
// The program tests run lattix to its end with this, or drive it under an X server.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace lattix {

using Clock = std::chrono::steady_clock;

// This process's environment without the variables named in unset and with those of set
// ("NAME=value") set anew.
inline std::vector<std::string> environmentWith(const std::vector<std::string>& unset,
                                                const std::vector<std::string>& set) {
    const auto nameOf = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry(*e);
        const std::string name = nameOf(entry);
        const auto named = [&](const std::string& other) { return nameOf(other) == name; };
        if (std::find(unset.begin(), unset.end(), name) == unset.end() &&
            std::none_of(set.begin(), set.end(), named))
            env.push_back(entry);
    }
    env.insert(env.end(), set.begin(), set.end());
    return env;
}

// Files for the child's standard streams; an empty path leaves the stream the test's own.
struct StandardStreams {
    std::string in;
    std::string out;
    std::string err;
};

class ChildProcess {
  public:
    // Starts arguments[0] with exactly the environment env. The child inherits every
    // descriptor that is not closed on exec, and gets SIGXFSZ as a shell gives it, at its
    // default, also where the test ignores it around a file-size limit.
    ChildProcess(const std::vector<std::string>& arguments, const std::vector<std::string>& env,
                 const StandardStreams& streams = {}) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (!streams.in.empty())
            posix_spawn_file_actions_addopen(&actions, 0, streams.in.c_str(), O_RDONLY, 0);
        if (!streams.out.empty())
            posix_spawn_file_actions_addopen(&actions, 1, streams.out.c_str(),
                                             O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (!streams.err.empty())
            posix_spawn_file_actions_addopen(&actions, 2, streams.err.c_str(),
                                             O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t defaults;
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGXFSZ);
        posix_spawnattr_setsigdefault(&attributes, &defaults);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
        std::vector<char*> argv;
        for (const std::string& a : arguments)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (const std::string& e : env)
            envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);
        if (posix_spawn(&pid_, argv[0], &actions, &attributes, argv.data(), envp.data()) != 0)
            pid_ = -1;
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess() {
        if (pid_ > 0 && !exitStatus_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }

    // The wait status once the process has ended within the bound; nothing otherwise. Looks
    // every millisecond, so that the moment of the exit is known to about that.
    std::optional<int> waitForExit(Clock::duration bound) {
        if (!started())
            return std::nullopt;
        const auto deadline = Clock::now() + bound;
        while (!exitStatus_ && Clock::now() < deadline) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_)
                exitStatus_ = status;
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return exitStatus_;
    }

  private:
    pid_t pid_ = -1;
    std::optional<int> exitStatus_;
};

struct ProgramOutcome {
    int status = -1; // the exit status; -1 when the program was killed or did not start
    std::string out;
    std::string err;
};

inline std::string contentsOf(const std::string& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Runs arguments[0] with stdin from /dev/null and keeps both output streams; a program still
// running after bound is killed.
inline ProgramOutcome runToEnd(const std::vector<std::string>& arguments,
                               const std::vector<std::string>& env,
                               std::chrono::seconds bound = std::chrono::seconds(60)) {
    const std::string stem = testing::TempDir() + "program_run_" + std::to_string(getpid());
    std::optional<int> status;
    bool started = false;
    {
        ChildProcess program(arguments, env, {"/dev/null", stem + ".out", stem + ".err"});
        started = program.started();
        if (started)
            status = program.waitForExit(bound);
    } // killed here when still running
    ProgramOutcome outcome;
    if (started) {
        outcome.status = status && WIFEXITED(*status) ? WEXITSTATUS(*status) : -1;
        outcome.out = contentsOf(stem + ".out");
        outcome.err = contentsOf(stem + ".err");
    }
    unlink((stem + ".out").c_str());
    unlink((stem + ".err").c_str());
    return outcome;
}

} // namespace lattix
