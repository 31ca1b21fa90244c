// The real lattix, started with no display at all: what it answers before a window would open,
// and where it finds none to open.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/child_process.h"

namespace lattix {
namespace {

// It names the program by its absolute path, which runs it wherever the shell is.
const std::string kNoDisplayLine =
    "lattix: no display could be opened; set DISPLAY or WAYLAND_DISPLAY, or run under a "
    "virtual X server (xvfb-run -a " LATTIX_PROGRAM ")\n";

// No display of any kind, so that anything that reached Qt would fail.
const std::vector<std::string> kNoDisplay = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"};

std::string firstLine(const std::string& text) {
    return text.substr(0, text.find('\n'));
}

struct Row {
    const char* name;
    std::vector<std::string> args;
    int status;
    const char* out; // its first line
    std::string err; // the whole of it
    std::vector<std::string> env = {};
};

void PrintTo(const Row& row, std::ostream* out) {
    *out << row.name;
}

class ProgramCommandLine : public testing::TestWithParam<Row> {};

TEST_P(ProgramCommandLine, AnswersWithoutADisplay) {
    std::vector<std::string> arguments{LATTIX_PROGRAM};
    arguments.insert(arguments.end(), GetParam().args.begin(), GetParam().args.end());
    const ProgramOutcome outcome = runToEnd(arguments, environmentWith(kNoDisplay, GetParam().env));
    EXPECT_EQ(outcome.status, GetParam().status);
    EXPECT_EQ(firstLine(outcome.out), GetParam().out);
    EXPECT_EQ(outcome.err, GetParam().err);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ProgramCommandLine,
    testing::Values(Row{"help", {"--help"}, 0, "Usage: lattix [OPTION...] [FILE]", ""},
                    Row{"version", {"--version"}, 0, "lattix (Lattix AI) " LATTIX_VERSION, ""},
                    Row{"version_after_qt_options",
                        {"-platform", "xcb", "-style", "Fusion", "--version"},
                        0,
                        "lattix (Lattix AI) " LATTIX_VERSION,
                        ""},
                    Row{"unknown_option",
                        {"--colour", "red"},
                        2,
                        "",
                        "lattix: unknown option '--colour' (see --help)\n"},
                    Row{"stray_argument",
                        {"red", "blue"},
                        2,
                        "",
                        "lattix: unexpected argument 'blue' (see --help)\n"},
                    Row{"record_cannot_be_written",
                        {"--record", "/nonexistent/game.txt"},
                        2,
                        "",
                        "lattix: cannot write the game record '/nonexistent/game.txt': No such "
                        "file or directory\n"},
                    Row{"record_is_a_folder",
                        {"--record", "/"},
                        2,
                        "",
                        "lattix: cannot write the game record '/': Is a directory\n"},
                    Row{"record_twice",
                        {"--record", "/nonexistent/a.txt", "--record", "/nonexistent/b.txt"},
                        2,
                        "",
                        "lattix: --record comes once, not again with '/nonexistent/b.txt'\n"},
                    // Where Qt can open no display the program says so in one line, not Qt's abort.
                    Row{"no_display", {}, 1, "", kNoDisplayLine},
                    Row{"x_server_not_there", {}, 1, "", kNoDisplayLine, {"DISPLAY=:65535"}},
                    Row{"platform_given", {"-platform", "xcb"}, 1, "", kNoDisplayLine}),
    [](const testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

// --record F F with a record F that does not open: appended to, it would never open again,
// so the program refuses it before any window, with the reader's line, and leaves it alone.
TEST(ProgramCommandLine, RefusesToGoOnInARecordThatDoesNotOpen) {
    const std::string record =
        testing::TempDir() + "program_own_record_" + std::to_string(getpid());
    const std::string text = "size 3\nA1-B1\nA1-B1\n";
    std::ofstream(record) << text;
    const ProgramOutcome outcome =
        runToEnd({LATTIX_PROGRAM, "--record", record, record}, environmentWith(kNoDisplay, {}));
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err,
              "lattix: line 3: move 'A1-B1' is a line already drawn \u2014 '" + record + "'\n");
    EXPECT_EQ(contentsOf(record), text);
    unlink(record.c_str());
}

// The command of the message runs the program, started through a link of another folder, from
// a folder where it is not, and with no folder of it on PATH.
TEST(ProgramCommandLine, NoDisplayMessageNamesACommandThatRunsTheProgram) {
    const std::string folder = testing::TempDir() + "program_elsewhere_" + std::to_string(getpid());
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    const std::string link = folder + "/game";
    ASSERT_EQ(symlink(LATTIX_PROGRAM, link.c_str()), 0);
    const ProgramOutcome refused = runToEnd({link}, environmentWith(kNoDisplay, {}));
    EXPECT_EQ(refused.status, 1);
    ASSERT_EQ(refused.err, kNoDisplayLine);
    const std::string::size_type start = refused.err.find("(xvfb-run -a ") + 1;
    const std::string command = refused.err.substr(start, refused.err.rfind(')') - start);
    const ProgramOutcome ran =
        runToEnd({"/bin/sh", "-c", "cd / && " + command + " --version"},
                 environmentWith(kNoDisplay, {"PATH=/usr/local/bin:/usr/bin:/bin"}));
    EXPECT_EQ(ran.status, 0) << ran.err;
    EXPECT_EQ(firstLine(ran.out), "lattix (Lattix AI) " LATTIX_VERSION);
    unlink(link.c_str());
    rmdir(folder.c_str());
}

// A start that fails leaves no record file behind that it created; one that was there before
// stays.
TEST(ProgramCommandLine, AStartWithoutADisplayLeavesNoNewRecordFile) {
    const std::string record = testing::TempDir() + "program_new_" + std::to_string(getpid());
    unlink(record.c_str());
    const ProgramOutcome fresh =
        runToEnd({LATTIX_PROGRAM, "--record", record}, environmentWith(kNoDisplay, {}));
    EXPECT_EQ(fresh.status, 1);
    EXPECT_EQ(fresh.err, kNoDisplayLine);
    EXPECT_NE(access(record.c_str(), F_OK), 0) << "an empty record was left behind";
    std::ofstream(record) << "# mine\n";
    const ProgramOutcome existing =
        runToEnd({LATTIX_PROGRAM, "--record", record}, environmentWith(kNoDisplay, {}));
    EXPECT_EQ(existing.status, 1);
    EXPECT_EQ(contentsOf(record), "# mine\n");
    unlink(record.c_str());
}

// A pipe with nothing at its other end, as the record to write or the one to open: the
// program neither waits for it nor opens a window on it; each is refused with its reason.
// Only a hang runs into the bound.
TEST(ProgramCommandLine, APipeIsRefusedAtOnceWithItsReason) {
    const std::string fifo = testing::TempDir() + "program_fifo_" + std::to_string(getpid());
    unlink(fifo.c_str());
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const ProgramOutcome recording =
        runToEnd({LATTIX_PROGRAM, "--record", fifo}, environmentWith(kNoDisplay, {}),
                 std::chrono::seconds(20));
    EXPECT_EQ(recording.status, 2) << "-1: it waited for the pipe";
    EXPECT_EQ(recording.err,
              "lattix: cannot write the game record '" + fifo + "': nothing reads from the pipe\n");
    const ProgramOutcome opening =
        runToEnd({LATTIX_PROGRAM, fifo}, environmentWith(kNoDisplay, {}), std::chrono::seconds(20));
    EXPECT_EQ(opening.status, 1) << "-1: it waited for the pipe";
    EXPECT_EQ(opening.err, "lattix: cannot read the game record '" + fifo +
                               "': it is a pipe, not a file\n" + kNoDisplayLine);
    unlink(fifo.c_str());
}

} // namespace
} // namespace lattix
