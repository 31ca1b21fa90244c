// Runs a program to its end as a child process, with a chosen environment, and keeps its exit
// status and both output streams.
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
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace lattix {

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

// Runs arguments[0] with stdin from /dev/null; a program still running after bound is killed.
inline ProgramOutcome runToEnd(const std::vector<std::string>& arguments,
                               const std::vector<std::string>& env,
                               std::chrono::seconds bound = std::chrono::seconds(60)) {
    const std::string stem = testing::TempDir() + "program_run_" + std::to_string(getpid());
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, (stem + ".out").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, (stem + ".err").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<char*> argv;
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& e : env)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);

    ProgramOutcome outcome;
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return outcome;
    const auto deadline = std::chrono::steady_clock::now() + bound;
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) != pid) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    outcome.out = contentsOf(stem + ".out");
    outcome.err = contentsOf(stem + ".err");
    unlink((stem + ".out").c_str());
    unlink((stem + ".err").c_str());
    return outcome;
}

} // namespace lattix
