// Runs the real lattix-analyse as a child process: exit status and both output streams.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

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

// Arguments are single-quoted for the shell; none of the cases contains a quote.
Outcome runProgram(const std::vector<std::string>& args) {
    const std::string stem = testing::TempDir() + "analyse_" + std::to_string(::getpid());
    std::string command = LATTIX_ANALYSE_PROGRAM;
    for (const std::string& arg : args)
        command += " '" + arg + "'";
    command += " >" + stem + ".out 2>" + stem + ".err </dev/null";
    Outcome outcome;
    const int raw = std::system(command.c_str());
    outcome.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    outcome.out = readFile(stem + ".out");
    outcome.err = readFile(stem + ".err");
    std::remove((stem + ".out").c_str());
    std::remove((stem + ".err").c_str());
    return outcome;
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

TEST(AnalyseProgram, PrintsOneLinePerIterationThenTheResult) {
    const Outcome outcome = runProgram({"--time", "600000", "4", "5", "A1-B1", "3"});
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
};

void PrintTo(const BadCall& call, std::ostream* os) {
    *os << call.name;
}

class AnalyseProgramRefuses : public testing::TestWithParam<BadCall> {};

TEST_P(AnalyseProgramRefuses, WithStatusTwoOneErrorLineAndNoOutput) {
    const Outcome outcome = runProgram(GetParam().args);
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.out, "");
    const std::vector<std::string> lines = linesOf(outcome.err);
    ASSERT_EQ(lines.size(), 1u) << outcome.err;
    EXPECT_TRUE(lines[0].starts_with("lattix-analyse: ")) << lines[0];
    EXPECT_NE(lines[0].find(GetParam().named), std::string::npos) << lines[0];
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AnalyseProgramRefuses,
    testing::Values(BadCall{"SizeTooSmall", {"1", "3"}, "'1'"},
                    BadCall{"SizeTooLarge", {"27", "3"}, "'27'"},
                    BadCall{"DepthNotANumber", {"4", "three"}, "'three'"},
                    BadCall{"TimeNotANumber", {"--time", "5s", "4", "3"}, "'5s'"},
                    BadCall{"MoveOffTheBoard", {"4", "3", "E1-F1"}, "'E1-F1'"},
                    BadCall{"IndexOffTheBoard", {"4", "3", "24"}, "'24'"},
                    BadCall{"MoveAlreadyDrawn", {"4", "3", "A1-B1", "0"}, "'0'"},
                    BadCall{"NoArguments", {}, "SIZE"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
