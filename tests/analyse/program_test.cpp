// Runs the real lattix-analyse as a child process: exit status and both output streams.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "tests/analyse/output_lines.h"

namespace {

struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

std::string readFile(const std::string& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Arguments are single-quoted for the shell; none of the cases contains a quote. input is
// the program's standard input; output, when given, replaces the redirection of its standard
// output to a file, and limit runs it under that shell limit (ulimit).
Outcome runProgram(const std::vector<std::string>& args, const std::string& input = "",
                   const std::string& output = "", const std::string& limit = "") {
    const std::string stem = testing::TempDir() + "analyse_" + std::to_string(::getpid());
    std::ofstream(stem + ".in") << input;
    std::string command = limit.empty() ? "" : "ulimit " + limit + "; ";
    command += LATTIX_ANALYSE_PROGRAM;
    for (const std::string& arg : args)
        command += " '" + arg + "'";
    command += (output.empty() ? " >" + stem + ".out" : " " + output) + " 2>" + stem + ".err <" +
               stem + ".in";
    Outcome outcome;
    const int raw = std::system(("(" + command + ")").c_str());
    outcome.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    outcome.out = readFile(stem + ".out");
    outcome.err = readFile(stem + ".err");
    for (const char* file : {".in", ".out", ".err"})
        std::remove((stem + file).c_str());
    return outcome;
}

using lattix::test::linesOf;

TEST(AnalyseProgram, PrintsOneLinePerIterationThenTheResult) {
    const Outcome outcome =
        runProgram({"--threads", "1", "--time", "600000", "4", "5", "A1-B1", "3"});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.err, "");
    const std::vector<std::string> lines = linesOf(outcome.out);
    ASSERT_EQ(lines.size(), 6u) << outcome.out;

    const std::regex iteration(
        R"(depth=(\d+) best=(\d+) move=([A-Z]\d+-[A-Z]\d+) value=-?\d+ last=-?\d+ )"
        R"(leaves=(\d+) nodes=(\d+) ms=\d+)");
    long long previousNodes = 0;
    std::smatch match;
    for (int k = 0; k < 5; ++k) {
        ASSERT_TRUE(std::regex_match(lines[k], match, iteration)) << lines[k];
        EXPECT_EQ(std::stoi(match[1]), k + 1);
        const long long nodes = std::stoll(match[5]);
        EXPECT_GT(nodes, previousNodes) << "counters are cumulative";
        previousNodes = nodes;
    }
    const std::regex result(R"(result=(\d+) move=(\S+) depth=5 leaves=(\d+) nodes=(\d+) ms=\d+)");
    ASSERT_TRUE(std::regex_match(lines[5], match, result)) << lines[5];
    std::smatch last;
    ASSERT_TRUE(std::regex_match(lines[4], last, iteration));
    EXPECT_EQ(match[1], last[2]) << "the result is the deepest iteration's best move";
    EXPECT_EQ(match[2], last[3]);
    EXPECT_EQ(match[3], last[4]);
    EXPECT_EQ(match[4], last[5]);
}

struct BadCall {
    const char* name;
    std::vector<std::string> args;
    const char* named;
    const char* input = ""; // standard input, for --game -
};

void PrintTo(const BadCall& call, std::ostream* os) {
    *os << call.name;
}

class AnalyseProgramRefuses : public testing::TestWithParam<BadCall> {};

TEST_P(AnalyseProgramRefuses, WithStatusTwoOneErrorLineAndNoOutput) {
    const Outcome outcome = runProgram(GetParam().args, GetParam().input);
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.out, "");
    const std::vector<std::string> lines = linesOf(outcome.err);
    ASSERT_EQ(lines.size(), 1u) << outcome.err;
    EXPECT_TRUE(lines[0].starts_with("lattix-analyse: ")) << lines[0];
    EXPECT_NE(lines[0].find(GetParam().named), std::string::npos) << lines[0];
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AnalyseProgramRefuses,
    testing::Values(
        BadCall{"SizeTooSmall", {"1", "3"}, "'1'"}, BadCall{"SizeTooLarge", {"27", "3"}, "'27'"},
        BadCall{"DepthNotANumber", {"4", "three"}, "'three'"},
        BadCall{"TimeNotANumber", {"--time", "5s", "4", "3"}, "'5s'"},
        BadCall{"MoveOffTheBoard", {"4", "3", "E1-F1"}, "'E1-F1'"},
        BadCall{"IndexOffTheBoard", {"4", "3", "24"}, "'24'"},
        BadCall{"MoveAlreadyDrawn", {"4", "3", "A1-B1", "0"}, "'0'"},
        BadCall{"NoArguments", {}, "SIZE"}, BadCall{"MovesDepthZero", {"--moves", "4", "0"}, "'0'"},
        BadCall{"MovesAndSolve", {"--solve", "--moves", "4", "3"}, "--solve"},
        BadCall{"SolveSizeTooLarge", {"--solve", "27"}, "'27'"},
        BadCall{"SolveMoveOffTheBoard", {"--solve", "3", "C3-D3"}, "'C3-D3'"},
        BadCall{"JsonWithBench", {"--json", "--bench"}, "--json"},
        BadCall{"GameWithoutFile", {"3", "--game"}, "--game"},
        BadCall{"PositionsWithThePlainSearch", {"--positions", "-", "3"}, "--solve or --moves"},
        BadCall{"PositionsAndASize", {"--moves", "--positions", "-", "3", "2"}, "'3'"},
        BadCall{"PositionsFileMissing",
                {"--solve", "--positions", "/nonexistent/list"},
                "/nonexistent/list"},
        BadCall{"GameAndASize", {"--game", "-", "4", "3"}, "'3'"},
        BadCall{"GameFileMissing", {"--game", "/nonexistent/game", "3"}, "'/nonexistent/game'"},
        BadCall{"GameEmpty", {"--game", "-", "3"}, "no 'size N' \u2014 standard input"},
        BadCall{"GameBadMove",
                {"--moves", "--game", "-", "3"},
                "line 3: move 'Z9-Z9'",
                "size 4\nA1-B1\nZ9-Z9\n"},
        BadCall{"GameMoveDrawnTwice",
                {"--solve", "--game", "-"},
                "line 2: move 'A1-B1'",
                "size 3 # dots\nA1-B1 A1-B1\n"},
        BadCall{"GameNoSize", {"--game", "-", "3"}, "line 1:", "A1-B1\n"},
        BadCall{"GameBadSize", {"--game", "-", "3"}, "line 2: size '30'", "# a record\nsize 30\n"},
        // An endless line ends the reading, in bounded memory, at the line's bound.
        BadCall{"GameEndlessLine", {"--game", "/dev/zero", "1"}, "line 1: the line is longer"}),
    [](const auto& info) { return std::string(info.param.name); });

// A list on standard input, as a scheduler pipes a piece of it: one JSON line a position in
// order, a bad line among them, and the status and the one error line that it gives.
TEST(AnalyseProgram, AListOfPositionsGivesOneJsonLineEach) {
    const Outcome outcome = runProgram({"--threads", "2", "--solve", "--positions", "-"},
                                       "3 A1-B1\n# a comment\n3 Z9\n4 A1-B1\n");
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.err, "lattix-analyse: 1 line of - named no position\n");
    const std::vector<std::string> lines = linesOf(outcome.out);
    ASSERT_EQ(lines.size(), 3u) << outcome.out;
    const std::regex solved(R"re(\{"type":"position","input_line":(\d),"position":"(\d A1-B1)",)re"
                            R"re("lines":\[\{"type":"solve","result":"[^"]+".*\}\]\})re");
    std::smatch match;
    ASSERT_TRUE(std::regex_match(lines[0], match, solved)) << lines[0];
    EXPECT_EQ(match[1], "1");
    EXPECT_EQ(lines[1], R"({"type":"position","input_line":3,"position":"3 Z9","error":)"
                        R"("move 'Z9' is not a line of a board of 3 dots"})");
    ASSERT_TRUE(std::regex_match(lines[2], match, solved)) << lines[2];
    EXPECT_EQ(match[1], "4");
    EXPECT_EQ(match[2], "4 A1-B1");
}

// A failed write is a failure: a full disk, a closed standard output.
TEST(AnalyseProgram, OutputThatCannotBeWrittenGivesStatusOneAndOneLine) {
    for (const std::string output : {">/dev/full", ">&-"}) {
        const Outcome outcome = runProgram({"--moves", "4", "3"}, "", output);
        EXPECT_EQ(outcome.status, 1) << output;
        EXPECT_EQ(outcome.err, "lattix-analyse: the output could not be written\n") << output;
    }
}

// Output beyond a file-size limit fails as on a full disk: the program is not ended by the
// signal that such a write raises.
TEST(AnalyseProgram, OutputBeyondAFileSizeLimitGivesStatusOneAndOneLine) {
    const Outcome outcome = runProgram({"--moves", "6", "1"}, "", "", "-f 1");
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.err, "lattix-analyse: the output could not be written\n");
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define LATTIX_ANALYSE_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define LATTIX_ANALYSE_SANITIZED 1
#endif
#endif

// Memory too short for the searcher's table: a line and a status, no uncaught exception.
TEST(AnalyseProgram, MemoryThatRunsOutGivesStatusOneAndOneLine) {
#ifdef LATTIX_ANALYSE_SANITIZED
    GTEST_SKIP() << "the sanitizers' shadow memory does not fit under a small address limit";
#else
    const Outcome outcome = runProgram({"4", "3"}, "", "", "-v 16000");
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err, "lattix-analyse: out of memory\n");
#endif
}

// The solver's table grown by need takes its most as address space: under a limit that this
// does not fit, it settles for less, and a small solve still runs.
TEST(AnalyseProgram, SolvesUnderAnAddressLimitBelowTheGrownTablesMost) {
#ifdef LATTIX_ANALYSE_SANITIZED
    GTEST_SKIP() << "the sanitizers' shadow memory does not fit under a small address limit";
#else
    const Outcome outcome = runProgram({"--threads", "1", "--solve", "4"}, "", "", "-v 200000");
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_NE(outcome.out.find("solve="), std::string::npos) << outcome.out;
#endif
}

// Without the table the search takes no table's memory at all: it runs in an address space
// that the table of the same search does not fit into, and finds the same move.
TEST(AnalyseProgram, WithoutTheTableRunsWhereNoTableFits) {
#ifdef LATTIX_ANALYSE_SANITIZED
    GTEST_SKIP() << "the sanitizers' shadow memory does not fit under a small address limit";
#else
    const std::vector<std::string> search{"--threads", "1", "4", "3"};
    ASSERT_EQ(runProgram(search, "", "", "-v 16000").status, 1) << "the table fits after all";
    std::vector<std::string> plain = search;
    plain.insert(plain.begin(), "--no-table");
    const Outcome limited = runProgram(plain, "", "", "-v 16000");
    EXPECT_EQ(limited.status, 0) << limited.err;
    EXPECT_EQ(limited.err, "");
    const Outcome free = runProgram(search);
    ASSERT_EQ(free.status, 0) << free.err;
    const auto resultMove = [](const std::string& out) {
        const std::size_t at = out.find("result=");
        return at == std::string::npos ? std::string() : out.substr(at, out.find(' ', at) - at);
    };
    EXPECT_NE(resultMove(limited.out), "");
    EXPECT_EQ(resultMove(limited.out), resultMove(free.out));
#endif
}

// The memory that the system can ever give this program, in bytes, if it refuses a mapping
// beyond that (overcommit modes 0 and 2); 0 when it does not tell, or may map any size.
std::uint64_t memoryThatCanBeMapped() {
    std::ifstream mode("/proc/sys/vm/overcommit_memory");
    int overcommit = 1;
    if (!(mode >> overcommit) || overcommit == 1)
        return 0;
    std::ifstream meminfo("/proc/meminfo");
    std::uint64_t total = 0;
    std::string name;
    std::uint64_t kibibytes = 0;
    std::string unit;
    while (meminfo >> name >> kibibytes >> unit)
        if (name == "MemTotal:" || name == "SwapTotal:")
            total += kibibytes << 10;
    return total;
}

// A table larger than the machine's memory and swap together is refused when the searcher is
// built, with the one line, before its pages are touched: the program is not killed later.
TEST(AnalyseProgram, ATableLargerThanTheMachineGivesStatusOneAndOneLine) {
    const std::uint64_t most = memoryThatCanBeMapped();
    if (most == 0 || most >= (std::uint64_t(64) << 30))
        GTEST_SKIP() << "this machine may map a table of 64 GiB";
    const Outcome outcome = runProgram({"--table-mib", "65536", "4", "3"}, "", "");
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err, "lattix-analyse: out of memory\n");
}

} // namespace
