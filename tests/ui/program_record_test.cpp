// The real program under X, opening a game record and recording into another.
#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/file_size_limit.h"
#include "tests/support/program_under_x.h"

namespace lattix {
namespace {

class ProgramWithRecords : public XServerTest {
  protected:
    // The real program's surroundings: this server's display, drawn through it.
    std::vector<std::string> environment() const {
        return {std::string("DISPLAY=").append(display_), "QT_QPA_PLATFORM=xcb"};
    }
    // Whether the status line shows text (green, right of the board's middle).
    bool statusShown(xcb_window_t window) {
        constexpr std::uint32_t kStatusText = 0x00B400;
        return countPixels(window, 120, 160, 120, 16, kStatusText) > 0;
    }
    // A line of comment of bytes bytes, its line break included, written as the whole record.
    static std::string commentFilling(const std::string& record, std::size_t bytes) {
        std::string comment(bytes, '-');
        comment.front() = '#';
        comment.back() = '\n';
        std::ofstream(record) << comment;
        return comment;
    }
};

std::string textOf(const std::string& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(ProgramWithRecords, OpensOneRecordAndGoesOnInAnother) {
    const std::string stem = testing::TempDir() + "program_record_" + std::to_string(::getpid());
    const std::string opened = stem + ".game";
    const std::string recorded = stem + ".record";
    std::ofstream(opened) << "# two moves\nsize 5\nA1-B1\nB2-C2\n";
    const std::unique_ptr<ChildProcess> program =
        startProgram({"--record", recorded, opened}, environment());
    ASSERT_TRUE(program->started());
    xcb_window_t window = XCB_WINDOW_NONE;
    ASSERT_TRUE(waitFor([&] { return (window = findWindow()) != XCB_WINDOW_NONE; }, kStartBound));
    EXPECT_EQ(textOf(recorded), "size 5\nA1-B1\nB2-C2\n");
    requestClose(window);
    const std::optional<int> status = program->waitForExit(kStartBound);
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
    EXPECT_EQ(textOf(opened), "# two moves\nsize 5\nA1-B1\nB2-C2\n") << "read, not written";
    std::remove(opened.c_str());
    std::remove(recorded.c_str());
}

// The status line shows only the start of a bad record's message, the line and the reason;
// the whole of it goes to standard error as well.
TEST_F(ProgramWithRecords, ABadRecordIsReportedWholeOnStandardError) {
    const std::string stem = testing::TempDir() + "program_bad_" + std::to_string(::getpid());
    const std::string bad = stem + ".game";
    std::ofstream(bad) << "size 4\nA1-B1\n\nE1-F1\n";
    const std::unique_ptr<ChildProcess> program =
        startProgram({bad}, environment(), LATTIX_PROGRAM, {"", "", stem + ".err"});
    ASSERT_TRUE(program->started());
    xcb_window_t window = XCB_WINDOW_NONE;
    ASSERT_TRUE(waitFor([&] { return (window = findWindow()) != XCB_WINDOW_NONE; }, kStartBound));
    closeAndExpectExitCodeZero(window, *program);
    EXPECT_NE(textOf(stem + ".err")
                  .find("lattix: line 4: move 'E1-F1' is not a line of a board of 4 dots \u2014 '" +
                        bad + "'\n"),
              std::string::npos)
        << textOf(stem + ".err");
    std::remove(bad.c_str());
    std::remove((stem + ".err").c_str());
}

// A file system of 64 KiB of the test's own, a tmpfs mounted in a mount namespace of the test
// process, which the program started from it shares; gone with the process. Mounting needs
// privileges that a build machine may not give: then mounted() is false.
class SmallFileSystem {
  public:
    SmallFileSystem() : dir_(testing::TempDir() + "small_fs_" + std::to_string(::getpid())) {
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            (::mkdir(dir_.c_str(), 0700) != 0 && errno != EEXIST))
            return;
        mounted_ = ::mount("tmpfs", dir_.c_str(), "tmpfs", 0, "size=64k") == 0;
    }
    ~SmallFileSystem() {
        if (mounted_)
            ::umount(dir_.c_str());
        ::rmdir(dir_.c_str());
    }
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    bool mounted() const { return mounted_; }
    std::string path(const std::string& name) const { return dir_ + "/" + name; }

    // Fills the file system to its last byte with a file of its own.
    void fill() {
        std::ofstream filler(path("filler"));
        const std::string block(4096, 'x');
        while (filler << block && filler.flush())
            ;
    }
    void emptyFiller() { std::remove(path("filler").c_str()); }

  private:
    std::string dir_;
    bool mounted_ = false;
};

// A full disk with the real program: a move that does not fit leaves the record's whole lines
// as they were and shows the fault in the status line at once; once there is room again, the
// next command writes what the record lacked, and the program ends with status 0.
TEST_F(ProgramWithRecords, AFullDiskIsShownAtOnceAndTheRecordCatchesUpWhenThereIsRoom) {
    SmallFileSystem disk;
    if (!disk.mounted())
        GTEST_SKIP() << "no tmpfs can be mounted here";
    // The record's page of the file system holds a line of comment and ten bytes more:
    // "size 4\n" and three bytes of the move's line.
    const std::string record = disk.path("record");
    const std::string comment = commentFilling(record, 4096 - 10);
    disk.fill();
    const std::string err = testing::TempDir() + "program_full_" + std::to_string(::getpid());
    const std::unique_ptr<ChildProcess> program =
        startProgram({"--record", record}, environment(), LATTIX_PROGRAM, {"", "", err});
    ASSERT_TRUE(program->started());
    xcb_window_t window = XCB_WINDOW_NONE;
    ASSERT_TRUE(waitFor([&] { return (window = findWindow()) != XCB_WINDOW_NONE; }, kStartBound));
    // What the record holds after its line of comment.
    const auto items = [&] { return textOf(record).substr(comment.size()); };
    ASSERT_EQ(items(), "size 4\n");
    const auto statusShown = [&] { return ProgramWithRecords::statusShown(window); };
    ASSERT_FALSE(statusShown());

    click(window, 45, 168); // "Exec Move": the move field's A1-B1
    EXPECT_TRUE(waitFor(statusShown, kStartBound)) << "the fault is shown";
    EXPECT_EQ(items(), "size 4\n") << "nothing of the line that did not fit";

    disk.emptyFiller();
    click(window, 45, 208); // "Undo move"
    EXPECT_TRUE(waitFor([&] { return !statusShown(); }, kStartBound)) << "and taken away";
    EXPECT_EQ(items(), "size 4\nA1-B1\nundo\n");
    closeAndExpectExitCodeZero(window, *program);
    EXPECT_EQ(textOf(err).find("game record"), std::string::npos) << textOf(err);
    std::remove(err.c_str());
}

// A file-size limit (ulimit -f) is a full disk to the real program, not the end of it: the
// line that crosses it is cut off again, the status line says so, the game goes on, and the
// record that never caught up makes the exit status 1.
TEST_F(ProgramWithRecords, AFileSizeLimitIsAFullDiskAndTheGameGoesOn) {
    const std::string stem = testing::TempDir() + "program_fsize_" + std::to_string(::getpid());
    const std::string record = stem + ".record";
    const std::string err = stem + ".err";
    // Ten bytes below the limit: "size 4\n" and three bytes of the move's line.
    constexpr rlim_t kLimit = 4096;
    const std::string comment = commentFilling(record, kLimit - 10);
    std::unique_ptr<ChildProcess> program;
    {
        const FileSizeLimit limit(kLimit); // the program inherits it, and SIGXFSZ at its default
        ASSERT_TRUE(limit.set());
        program = startProgram({"--record", record}, environment(), LATTIX_PROGRAM, {"", "", err});
    }
    ASSERT_TRUE(program->started());
    xcb_window_t window = XCB_WINDOW_NONE;
    ASSERT_TRUE(waitFor([&] { return (window = findWindow()) != XCB_WINDOW_NONE; }, kStartBound));
    const auto items = [&] { return textOf(record).substr(comment.size()); };
    ASSERT_EQ(items(), "size 4\n");
    const auto statusShown = [&] { return ProgramWithRecords::statusShown(window); };
    ASSERT_FALSE(statusShown());

    click(window, 45, 168); // "Exec Move": the move field's A1-B1
    const auto ended = [&] { return program->waitForExit(Clock::duration::zero()).has_value(); };
    waitFor([&] { return statusShown() || ended(); }, kStartBound);
    ASSERT_FALSE(ended()) << "the game goes on";
    EXPECT_TRUE(statusShown()) << "the fault is shown";
    EXPECT_EQ(items(), "size 4\n") << "nothing of the line that did not fit";
    click(window, 45, 208); // "Undo move": does not fit either
    EXPECT_FALSE(program->waitForExit(std::chrono::milliseconds(200))) << "the game goes on";
    EXPECT_EQ(items(), "size 4\n");

    requestClose(window);
    const std::optional<int> status = program->waitForExit(kStartBound);
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1)
        << (WIFSIGNALED(*status) ? "ended by signal " + std::to_string(WTERMSIG(*status)) : "");
    EXPECT_NE(textOf(err).find("could not be written to the end: File too large"),
              std::string::npos)
        << textOf(err);
    std::remove(record.c_str());
    std::remove(err.c_str());
}

// Two programs recording to one file would interleave their games: the second says so in one
// line and ends with status 1 before any window of its own, and the first records on.
TEST_F(ProgramWithRecords, ASecondProgramRecordingToTheSameFileIsRefused) {
    const std::string stem = testing::TempDir() + "program_two_" + std::to_string(::getpid());
    const std::string record = stem + ".record";
    std::remove(record.c_str());
    const std::vector<std::string> env = environment();
    const std::unique_ptr<ChildProcess> first = startProgram({"--record", record}, env);
    ASSERT_TRUE(first->started());
    xcb_window_t window = XCB_WINDOW_NONE;
    ASSERT_TRUE(waitFor([&] { return (window = findWindow()) != XCB_WINDOW_NONE; }, kStartBound));
    ASSERT_EQ(textOf(record), "size 4\n");

    const std::unique_ptr<ChildProcess> second =
        startProgram({"--record", record}, env, LATTIX_PROGRAM, {"", "", stem + ".err"});
    ASSERT_TRUE(second->started());
    const std::optional<int> status = second->waitForExit(kStartBound);
    ASSERT_TRUE(status.has_value()) << "the second program did not end";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1);
    EXPECT_EQ(textOf(stem + ".err"),
              "lattix: the game record '" + record + "' is being written by another program\n");
    EXPECT_EQ(textOf(record), "size 4\n") << "nothing of the second game";

    click(window, 45, 168); // "Exec Move" in the first: A1-B1
    EXPECT_TRUE(waitFor([&] { return textOf(record) == "size 4\nA1-B1\n"; }, kStartBound))
        << textOf(record);
    closeAndExpectExitCodeZero(window, *first);
    std::remove(record.c_str());
    std::remove((stem + ".err").c_str());
}

// A record that another program empties behind the window's back (": > F") is written again
// whole at the next item, so that it opens as the game on the board.
TEST_F(ProgramWithRecords, ARecordEmptiedByAnotherProgramIsWrittenAgainWhole) {
    const std::string record =
        testing::TempDir() + "program_emptied_" + std::to_string(::getpid()) + ".record";
    std::remove(record.c_str());
    const std::unique_ptr<ChildProcess> program = startProgram({"--record", record}, environment());
    ASSERT_TRUE(program->started());
    xcb_window_t window = XCB_WINDOW_NONE;
    ASSERT_TRUE(waitFor([&] { return (window = findWindow()) != XCB_WINDOW_NONE; }, kStartBound));
    click(window, 45, 168); // "Exec Move": A1-B1
    ASSERT_TRUE(waitFor([&] { return textOf(record) == "size 4\nA1-B1\n"; }, kStartBound))
        << textOf(record);
    ASSERT_EQ(::truncate(record.c_str(), 0), 0);
    click(window, 45, 208); // "Undo move"
    EXPECT_TRUE(waitFor([&] { return textOf(record) == "size 4\nA1-B1\nundo\n"; }, kStartBound))
        << textOf(record);
    closeAndExpectExitCodeZero(window, *program);
    std::remove(record.c_str());
}

// A window that another X client destroys ends the program as a close does: the record
// whole, exit status 0.
TEST_F(ProgramWithRecords, AWindowDestroyedByAnotherClientEndsTheProgramAsACloseDoes) {
    const std::string record =
        testing::TempDir() + "program_destroyed_" + std::to_string(::getpid()) + ".record";
    std::remove(record.c_str());
    const std::unique_ptr<ChildProcess> program = startProgram({"--record", record}, environment());
    ASSERT_TRUE(program->started());
    xcb_window_t window = XCB_WINDOW_NONE;
    ASSERT_TRUE(waitFor([&] { return (window = findWindow()) != XCB_WINDOW_NONE; }, kStartBound));
    click(window, 45, 168); // "Exec Move": A1-B1
    ASSERT_TRUE(waitFor([&] { return textOf(record) == "size 4\nA1-B1\n"; }, kStartBound));
    xcb_destroy_window(x_->connection, window);
    xcb_flush(x_->connection);
    const std::optional<int> status = program->waitForExit(std::chrono::seconds(20));
    ASSERT_TRUE(status.has_value()) << "the program went on without its window";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
    EXPECT_EQ(textOf(record), "size 4\nA1-B1\n");
    std::remove(record.c_str());
}

// A record that takes not even the first line ends the program before its window shows.
TEST_F(ProgramWithRecords, ARecordThatTakesNothingEndsTheProgramWithStatusTwo) {
    const std::unique_ptr<ChildProcess> program =
        startProgram({"--record", "/dev/full"}, environment());
    ASSERT_TRUE(program->started());
    const std::optional<int> status = program->waitForExit(kStartBound);
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 2);
    EXPECT_EQ(findWindow(), XCB_WINDOW_NONE);
}

// A new record that takes not even its first line (a file-size limit of nothing) ends the
// program so too, and is removed: the failed start leaves no empty file behind.
TEST_F(ProgramWithRecords, ANewRecordThatTakesNothingIsRemoved) {
    const std::string record =
        testing::TempDir() + "program_nothing_" + std::to_string(::getpid()) + ".record";
    std::remove(record.c_str());
    std::unique_ptr<ChildProcess> program;
    {
        const FileSizeLimit limit(0);
        ASSERT_TRUE(limit.set());
        program = startProgram({"--record", record}, environment());
    }
    ASSERT_TRUE(program->started());
    const std::optional<int> status = program->waitForExit(kStartBound);
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 2);
    EXPECT_NE(::access(record.c_str(), F_OK), 0) << "an empty record was left behind";
    std::remove(record.c_str());
}

} // namespace
} // namespace lattix
