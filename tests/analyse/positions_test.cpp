// --positions: --solve and --moves of a list, one JSON line a position.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/analyse/in_process.h"
#include "tests/analyse/output_lines.h"

namespace {

using lattix::test::linesOf;
using lattix::test::Outcome;
using lattix::test::runWith;

// The fields that count the work or the time, which a warm table changes: the rest is the same.
std::string withoutWork(const std::string& line) {
    static const std::regex work(R"re(,"(leaves|nodes|ms)":\d+)re");
    return std::regex_replace(line, work, "");
}

// What the list's line for a position holds: the objects of a single run with --json.
std::string expectedLine(int inputLine, const std::string& words, const std::string& mode) {
    std::vector<std::string> args = {"--threads", "1", "--json", mode};
    std::string word;
    for (std::istringstream stream(words); stream >> word;)
        args.push_back(word);
    const Outcome outcome = runWith(args);
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    std::string objects;
    for (const std::string& object : linesOf(outcome.out))
        objects += (objects.empty() ? "" : ",") + object;
    return withoutWork(R"({"type":"position","input_line":)" + std::to_string(inputLine) +
                       R"(,"position":")" + words + R"(","lines":[)" + objects + "]}");
}

struct Entry {
    int inputLine;
    std::string words; // the position as the list gives it, its words joined by one space
    std::string error; // part of the error for a line that names no position, else empty
};

struct ListCase {
    const char* name;
    std::string mode; // --solve or --moves
    bool fromStandardInput;
    std::string list;
    std::vector<Entry> entries;
    int status;
};

void PrintTo(const ListCase& listCase, std::ostream* os) {
    *os << listCase.name;
}

class PositionList : public testing::TestWithParam<ListCase> {};

TEST_P(PositionList, GivesEachPositionTheLinesOfASingleRunInOrder) {
    const ListCase& listCase = GetParam();
    const std::string file = testing::TempDir() + "positions_" + std::to_string(::getpid());
    std::ofstream(file) << listCase.list;
    const Outcome outcome = runWith(
        {"--threads", "1", listCase.mode, "--positions", listCase.fromStandardInput ? "-" : file},
        listCase.fromStandardInput ? listCase.list : "");
    std::remove(file.c_str());
    EXPECT_EQ(outcome.status, listCase.status) << outcome.err;
    const std::vector<std::string> lines = linesOf(outcome.out);
    ASSERT_EQ(lines.size(), listCase.entries.size()) << outcome.out;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const Entry& entry = listCase.entries[k];
        if (entry.error.empty()) {
            EXPECT_EQ(withoutWork(lines[k]),
                      expectedLine(entry.inputLine, entry.words, listCase.mode));
            continue;
        }
        const std::string start = R"({"type":"position","input_line":)" +
                                  std::to_string(entry.inputLine) + R"(,"position":")" +
                                  entry.words + R"(","error":")";
        EXPECT_TRUE(lines[k].starts_with(start)) << lines[k];
        EXPECT_NE(lines[k].find(entry.error), std::string::npos) << lines[k];
    }
    if (listCase.status == 0)
        EXPECT_EQ(outcome.err, "");
    else
        EXPECT_EQ(linesOf(outcome.err).size(), 1u) << outcome.err;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PositionList,
    testing::Values(
        ListCase{"ThreeSolvesFromAFile",
                 "--solve",
                 false,
                 "3 A1-B1\n4 A1-B1 B1-C1\n3 0 1 2 3 4 5 6 7\n",
                 {{1, "3 A1-B1", ""}, {2, "4 A1-B1 B1-C1", ""}, {3, "3 0 1 2 3 4 5 6 7", ""}},
                 0},
        ListCase{"SolvesFromStandardInputSkippingBlanksAndComments",
                 "--solve",
                 true,
                 "# a list\n\n  3   A1-B1 # the first\n\t\n3 B1-C1\n",
                 {{3, "3 A1-B1", ""}, {5, "3 B1-C1", ""}},
                 0},
        ListCase{"MovesAtTheirDepthsShortOfTheEndAndToIt",
                 "--moves",
                 true,
                 "3 2 A1-B1\n4 3\n3 11 A1-B1\n",
                 {{1, "3 2 A1-B1", ""}, {2, "4 3", ""}, {3, "3 11 A1-B1", ""}},
                 0},
        ListCase{"BadLinesSayWhyAndTheListGoesOn",
                 "--solve",
                 false,
                 "3 Z9\n27\n3 A1-B1\n3 A1-B1 A1-B1\nfour\n",
                 {{1, "3 Z9", "'Z9' is not a line"},
                  {2, "27", "'27'"},
                  {3, "3 A1-B1", ""},
                  {4, "3 A1-B1 A1-B1", "already drawn"},
                  {5, "four", "'four'"}},
                 1},
        ListCase{"MovesLineWithoutDepth", "--moves", true, "3\n", {{1, "3", "DEPTH"}}, 1},
        ListCase{"AnEmptyList", "--solve", true, "", {}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// One engine for the whole list: a position solved again finds its table warm.
TEST(PositionList, KeepsOneTableWarmAcrossThePositions) {
    const Outcome outcome =
        runWith({"--threads", "1", "--solve", "--positions", "-"}, "4 A1-B1\n4 A1-B1\n");
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    const std::vector<std::string> lines = linesOf(outcome.out);
    ASSERT_EQ(lines.size(), 2u);
    const std::regex nodes(R"re("type":"analysis".*"nodes":(\d+))re");
    std::smatch first;
    std::smatch second;
    ASSERT_TRUE(std::regex_search(lines[0], first, nodes)) << lines[0];
    ASSERT_TRUE(std::regex_search(lines[1], second, nodes)) << lines[1];
    EXPECT_LT(std::stoll(second[1]) * 10, std::stoll(first[1]));
    const auto results = [](const std::string& line) {
        const std::string same = withoutWork(line);
        return same.substr(same.find("\"lines\""));
    };
    EXPECT_EQ(results(lines[0]), results(lines[1]));
}

TEST(PositionList, AMissingFileIsRefusedWithNothingOut) {
    const Outcome outcome = runWith({"--solve", "--positions", "/nonexistent/list"});
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err,
              "lattix-analyse: cannot read the positions of /nonexistent/list: No such file or "
              "directory\n");
}

} // namespace
