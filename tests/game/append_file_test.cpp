// The record's file on a disk that fills: a write that falls short is cut back to the file's
// last whole line. The disk is a file size limit (RLIMIT_FSIZE), under which write() takes the
// bytes up to the limit and then refuses, as on a full file system, without a file system of
// the test's own.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

#include "game/append_file.h"
#include "tests/support/file_size_limit.h"

namespace lattix::testing {
namespace {

std::string textOf(const std::string& path) {
    std::ifstream file(path);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

struct ShortWrite {
    const char* name;
    rlim_t limit;     // the file's largest size
    const char* text; // appended to "size 4\n"
    std::size_t kept; // of the text
};

void PrintTo(const ShortWrite& c, std::ostream* out) {
    *out << c.name;
}

class AppendFileOnAFullDisk : public ::testing::TestWithParam<ShortWrite> {};

TEST_P(AppendFileOnAFullDisk, KeepsOnlyWholeLinesAndTakesTheRestOnceThereIsRoom) {
    const ShortWrite& c = GetParam();
    const std::string path = ::testing::TempDir() + "append_" + std::to_string(::getpid());
    std::ofstream(path) << "size 4\n";
    AppendFile file;
    std::string error;
    ASSERT_TRUE(file.open(path, error)) << error;
    RecordSink::Appended appended;
    {
        const FileSizeLimit limit(c.limit);
        ASSERT_TRUE(limit.set());
        appended = file.append(c.text);
    }
    const std::string text = c.text;
    EXPECT_EQ(appended.kept, c.kept);
    EXPECT_EQ(appended.problem, c.kept == text.size() ? "" : "File too large");
    EXPECT_EQ(textOf(path), "size 4\n" + text.substr(0, c.kept));
    // Room again: the rest goes whole.
    const RecordSink::Appended rest = file.append(text.substr(c.kept));
    EXPECT_EQ(rest.kept, text.size() - c.kept);
    EXPECT_EQ(rest.problem, "");
    EXPECT_EQ(textOf(path), "size 4\n" + text);
    std::remove(path.c_str());
}

INSTANTIATE_TEST_SUITE_P(
    Limits, AppendFileOnAFullDisk,
    ::testing::Values(ShortWrite{"Room", 100, "A1-B1\nB1-C1\n", 12},
                      ShortWrite{"FullAtTheStart", 7, "A1-B1\n", 0},
                      ShortWrite{"FullInTheFirstLine", 10, "A1-B1\nB1-C1\n", 0},
                      ShortWrite{"FullInTheSecondLine", 15, "A1-B1\nB1-C1\n", 6},
                      ShortWrite{"FullAtALineBreak", 13, "A1-B1\nB1-C1\n", 6}),
    [](const auto& info) { return std::string(info.param.name); });

// A file that ends mid-line on a full disk: the line break that goes first is kept when it
// fits, else it goes with the next append; either way no item is glued to the line.
TEST(AppendFile, TheLineBreakBeforeTheFirstItemFitsOrWaitsWithIt) {
    const std::string path = ::testing::TempDir() + "append_mid_" + std::to_string(::getpid());
    for (const rlim_t limit : {6, 7, 8}) {
        std::ofstream(path) << "size 4";
        AppendFile file;
        std::string error;
        ASSERT_TRUE(file.open(path, error)) << error;
        RecordSink::Appended appended;
        {
            const FileSizeLimit full(limit);
            ASSERT_TRUE(full.set());
            appended = file.append("A1-B1\n");
        }
        EXPECT_EQ(appended.kept, 0u) << limit;
        EXPECT_EQ(textOf(path), limit == 6 ? "size 4" : "size 4\n") << limit;
        EXPECT_EQ(file.append("A1-B1\n").kept, 6u) << limit;
        EXPECT_EQ(textOf(path), "size 4\nA1-B1\n") << limit;
    }
    std::remove(path.c_str());
}

// Deleted while it is written to, the file takes nothing more, and says so; renamed, it goes
// on under its new name.
TEST(AppendFile, ADeletedFileTakesNothingMoreARenamedOneGoesOn) {
    const std::string path = ::testing::TempDir() + "append_gone_" + std::to_string(::getpid());
    const std::string renamed = path + ".renamed";
    for (const bool deleted : {true, false}) {
        std::ofstream(path) << "size 4\n";
        AppendFile file;
        std::string error;
        ASSERT_TRUE(file.open(path, error)) << error;
        ASSERT_EQ(file.append("A1-B1\n").kept, 6u);
        if (deleted)
            ASSERT_EQ(::unlink(path.c_str()), 0);
        else
            ASSERT_EQ(std::rename(path.c_str(), renamed.c_str()), 0);
        for (int twice = 0; twice < 2; ++twice) {
            const RecordSink::Appended appended = file.append("B1-C1\n");
            EXPECT_EQ(appended.gone, deleted);
            EXPECT_EQ(appended.kept, deleted ? 0u : 6u);
            EXPECT_EQ(appended.problem, deleted ? "the file was deleted" : "");
        }
        EXPECT_EQ(::access(path.c_str(), F_OK), -1) << "no file is made anew";
        if (!deleted) {
            EXPECT_EQ(textOf(renamed), "size 4\nA1-B1\nB1-C1\nB1-C1\n");
        }
        std::remove(renamed.c_str());
    }
}

TEST(AppendFile, ADeviceThatTakesNothingSaysWhy) {
    AppendFile file;
    std::string error;
    ASSERT_TRUE(file.open("/dev/full", error)) << error;
    const RecordSink::Appended appended = file.append("size 4\n");
    EXPECT_EQ(appended.kept, 0u);
    EXPECT_EQ(appended.problem, "No space left on device");
    EXPECT_FALSE(appended.gone) << "a device has no link count to lose";
}

// One writer at a time: the lock is the open file's, so that a second open of the same file
// is refused as a second program's is, until the first is closed.
TEST(AppendFile, ASecondWriterIsRefusedWhileTheFirstHoldsTheFile) {
    const std::string path = ::testing::TempDir() + "append_locked_" + std::to_string(::getpid());
    std::remove(path.c_str());
    std::string error;
    {
        AppendFile first;
        ASSERT_TRUE(first.open(path, error)) << error;
        EXPECT_FALSE(first.heldElsewhere());
        AppendFile second;
        EXPECT_FALSE(second.open(path, error));
        EXPECT_TRUE(second.heldElsewhere());
        EXPECT_EQ(error, "another program is writing to it");
        EXPECT_EQ(first.append("size 4\n").kept, 7u) << "the first is untouched";
    }
    AppendFile after;
    EXPECT_TRUE(after.open(path, error)) << error;
    EXPECT_EQ(textOf(path), "size 4\n");
    std::remove(path.c_str());
}

TEST(AppendFile, AFileThatCannotBeOpenedSaysWhy) {
    AppendFile file;
    std::string error;
    EXPECT_FALSE(file.open("/nonexistent/record", error));
    EXPECT_EQ(error, "No such file or directory");
}

} // namespace
} // namespace lattix::testing
