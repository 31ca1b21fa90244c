/*
 * Checks how the program turns its command line into option values, a one-line error or an
 * immediate answer. Most tests build a table whose rows refer to fields of a caller-owned struct,
 * run parseArguments over it, then read the returned error text and those fields. The first half
 * uses the program's real table through parse(); the middle uses a small table from Bound, so the
 * row kinds are tested apart from the real options. The last tests go through parseCommandLine and
 * answerWithoutWindow with string streams, which gives the exit status and both outputs without
 * starting a process.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace lattix {
namespace {

// Builds a fresh table bound to `options`, so the parsed values land in the caller's struct
// although the table itself is a temporary. The result is the error text, empty when the arguments
// are accepted.
std::string parse(const std::vector<std::string_view>& args, ProgramOptions& options) {
    return parseArguments(args, programOptionTable(options));
}

struct Accepted {
    const char* name;
    // The arguments without the program name. The views point at string literals, which live as
    // long as the program, so the rows can be copied freely.
    std::vector<std::string_view> args;
    bool help;
    bool version;
};

// GoogleTest finds this overload through the namespace of Accepted and prints the row's name in
// its messages instead of the raw bytes of the struct.
void PrintTo(const Accepted& row, std::ostream* out) {
    *out << row.name;
}

class AcceptedCommandLine : public testing::TestWithParam<Accepted> {};

// Checks that Qt's options cause no error and take their values with them. In the x11_options row,
// ":1", "240x320+0+0" and "n" would otherwise be three positional arguments, and the second of
// them would be refused, since only one game file is allowed.
TEST_P(AcceptedCommandLine, SetsItsOptionsAndLeavesQtsOwnToQt) {
    ProgramOptions options;
    EXPECT_EQ(parse(GetParam().args, options), "");
    EXPECT_EQ(options.help, GetParam().help);
    EXPECT_EQ(options.version, GetParam().version);
}

// The lambda turns each row's name into the test's name, so names must be unique within the suite.
INSTANTIATE_TEST_SUITE_P(
    Rows, AcceptedCommandLine,
    testing::Values(Accepted{"nothing", {}, false, false},
                    Accepted{"help", {"--help"}, true, false},
                    Accepted{"short_help", {"-h"}, true, false},
                    Accepted{"version", {"--version"}, false, true},
                    Accepted{"both", {"--version", "--help"}, true, true},
                    Accepted{"platform", {"-platform", "offscreen"}, false, false},
                    Accepted{
                        "platform_two_dashes", {"--platform", "xcb", "--version"}, false, true},
                    // The value of a Qt option is Qt's, even when it looks like an option of ours.
                    Accepted{"qt_value_like_an_option", {"-qwindowtitle", "--help"}, false, false},
                    Accepted{"style_separate", {"-style", "Fusion", "-h"}, true, false},
                    Accepted{"style_joined", {"-style=Fusion"}, false, false},
                    Accepted{"x11_options",
                             {"-display", ":1", "-geometry", "240x320+0+0", "-name", "n"},
                             false,
                             false},
                    Accepted{"qt_switches", {"-reverse", "--widgetcount", "-sync"}, false, false},
                    Accepted{"qml_debugger", {"-qmljsdebugger=port:1234"}, false, false}),
    [](const testing::TestParamInfo<Accepted>& info) { return std::string(info.param.name); });

TEST(ProgramOptionTable, ReadsTheRecordToAppendToAndTheGameToOpen) {
    ProgramOptions options;
    EXPECT_EQ(parse({"--record", "out.txt", "in.txt"}, options), "");
    EXPECT_EQ(options.record, "out.txt");
    EXPECT_EQ(options.game, "in.txt");
    // One file may be both the game to open and the record to append to, and the positional
    // argument may come before the option.
    ProgramOptions joined;
    EXPECT_EQ(parse({"game.txt", "--record=game.txt"}, joined), "");
    EXPECT_EQ(joined.record, "game.txt");
    EXPECT_EQ(joined.game, "game.txt");
    ProgramOptions ended;
    EXPECT_EQ(parse({"--", "--help"}, ended), "");
    EXPECT_EQ(ended.game, "--help") << "after --, a file may be named like an option";
    EXPECT_FALSE(ended.help);
    ProgramOptions none;
    EXPECT_EQ(parse({}, none), "");
    EXPECT_EQ(none.record, "");
    EXPECT_EQ(none.game, "");
}

struct Refused {
    const char* name;
    std::vector<std::string_view> args;
    // The whole expected message, compared as text and not as a prefix, so a change of wording in
    // the parser must be repeated here.
    const char* error;
};

void PrintTo(const Refused& row, std::ostream* out) {
    *out << row.name;
}

class RefusedCommandLine : public testing::TestWithParam<Refused> {};

TEST_P(RefusedCommandLine, SaysWhyInOneLine) {
    ProgramOptions options;
    EXPECT_EQ(parse(GetParam().args, options), GetParam().error);
}

// A missing value and a bad value give different messages: "--record" alone "needs a value FILE",
// while "--record=" has a value that is then rejected. The unknown_after_help row shows that
// --help does not end the parsing. Qt's options differ in the forms they take: -style may be
// joined with '=', -platform takes its value only as the next argument, and -qmljsdebugger only
// joined.
INSTANTIATE_TEST_SUITE_P(
    Rows, RefusedCommandLine,
    testing::Values(
        Refused{"unknown_long", {"--bogus"}, "unknown option '--bogus' (see --help)"},
        Refused{"unknown_short", {"-x"}, "unknown option '-x' (see --help)"},
        Refused{
            "unknown_after_help", {"--help", "--helpme"}, "unknown option '--helpme' (see --help)"},
        Refused{"switch_with_value", {"--version=2"}, "option --version takes no value"},
        Refused{"one_game_only", {"game.txt", "b.txt"}, "unexpected argument 'b.txt' (see --help)"},
        Refused{"record_without_file", {"--record"}, "option --record needs a value FILE"},
        Refused{"record_empty", {"--record="}, "--record needs a file name, not ''"},
        Refused{"record_twice",
                {"--record", "a.txt", "--record=a.txt"},
                "--record comes once, not again with 'a.txt'"},
        Refused{"threads_zero",
                {"--threads", "0"},
                "--threads needs a whole number from 1 to 1024, not '0'"},
        Refused{"threads_not_a_number",
                {"--threads=all"},
                "--threads needs a whole number from 1 to 1024, not 'all'"},
        Refused{"threads_without_value", {"--threads"}, "option --threads needs a value N"},
        Refused{"table_too_large",
                {"--table-mib", "65537"},
                "--table-mib needs a whole number from 1 to 65536, not '65537'"},
        Refused{"after_the_end_of_options",
                {"--", "game.txt", "--help"},
                "unexpected argument '--help' (see --help)"},
        Refused{"qt_option_without_value", {"-platform"}, "option -platform needs a value"},
        Refused{"qt_switch_with_value", {"-reverse=1"}, "unknown option '-reverse=1' (see --help)"},
        Refused{"qt_option_not_joined",
                {"-platform=xcb"},
                "unknown option '-platform=xcb' (see --help)"},
        Refused{"qml_debugger_not_separate",
                {"-qmljsdebugger", "port:1"},
                "unknown option '-qmljsdebugger' (see --help)"}),
    [](const testing::TestParamInfo<Refused>& info) { return std::string(info.param.name); });

TEST(ProgramOptions, ThreadsAndTableSizeAreReadAndDefaultToTheMachineAndTheMeasuredSize) {
    ProgramOptions defaults;
    EXPECT_EQ(parse({}, defaults), "");
    // Zero cannot be typed, because --threads accepts 1 to 1024, so it is free to mark an option
    // that was not given.
    EXPECT_EQ(defaults.threads, 0) << "0 stands for every hardware thread";
    EXPECT_EQ(defaults.tableMebibytes, kTableForBoard) << "sized for each board by the rule";
    ProgramOptions given;
    EXPECT_EQ(parse({"--threads", "3", "--table-mib=256"}, given), "");
    EXPECT_EQ(given.threads, 3);
    EXPECT_EQ(given.tableMebibytes, 256);
    // searchSettings replaces the 0 with the real thread count, but passes kTableForBoard on
    // unchanged.
    EXPECT_EQ(searchSettings(defaults).threads, hardwareThreads());
    EXPECT_EQ(searchSettings(defaults).tableMebibytes, kTableForBoard);
    EXPECT_EQ(searchSettings(given).threads, 3);
    ProgramOptions many;
    EXPECT_EQ(parse({"--threads", "1024"}, many), "");
    // With 8 hardware threads, for example, the request for 1024 becomes min(1024, 16) = 16. The
    // parser accepts the number and the limit is applied only here.
    EXPECT_EQ(searchSettings(many).threads, std::min(1024, 2 * hardwareThreads()))
        << "at most two for each hardware thread";
    EXPECT_EQ(searchSettings(given).tableMebibytes, 256);
    EXPECT_EQ(searchSettings(given).tableBacking, Backing::AtOnce)
        << "the first computer move must not spend its time on the table's pages";
    // Help text is made from the same table as the parsing, and a table needs fields to refer to,
    // even when nothing is parsed into them.
    ProgramOptions unused;
    const std::string help = helpText(programOptionTable(unused));
    EXPECT_NE(help.find("--threads N"), std::string::npos) << help;
    EXPECT_NE(help.find("--table-mib M"), std::string::npos) << help;
}

// The kinds of row that the program's table is made of, in a table of their own.
struct Bound {
    bool flag = false;
    std::string text;
    // Starts outside the accepted range of 1 to 64, so a value that was never written cannot pass
    // for a parsed one.
    std::int32_t number = -1;
    std::string first;
    std::string second;

    // The rows refer to this object's fields, so it must outlive the table. Each call makes a new
    // table over the same fields.
    OptionTable table() {
        return {{flagOption("--flag", "-f", flag, "a switch"),
                 textOption("--text", "FILE", text, "a text"),
                 numberOption("--number", "N", number, 1, 64, "a number")},
                {textPositional("FIRST", first, "the first"),
                 textPositional("SECOND", second, "the second")}};
    }
};

TEST(CommandLineRows, OptionsWithValuesJoinedOrNextAndPositionalsInOrder) {
    Bound bound;
    // Options between the positionals do not disturb their order: "one" goes to FIRST and "two" to
    // SECOND. The dash after --text is taken as its value, and 64 shows that the upper bound is
    // included.
    EXPECT_EQ(parseArguments(
                  std::vector<std::string_view>{"--text", "-", "one", "--number=64", "-f", "two"},
                  bound.table()),
              "");
    EXPECT_TRUE(bound.flag);
    EXPECT_EQ(bound.text, "-");
    EXPECT_EQ(bound.number, 64);
    EXPECT_EQ(bound.first, "one");
    EXPECT_EQ(bound.second, "two");

    Bound joined;
    // Only the first '=' separates name from value, so "--text=a=b" gives "a=b". The number 1 is
    // the included lower bound, and after "--" the text "--flag" fills FIRST and leaves the switch
    // off.
    EXPECT_EQ(
        parseArguments(std::vector<std::string_view>{"--text=a=b", "--number", "1", "--", "--flag"},
                       joined.table()),
        "");
    EXPECT_FALSE(joined.flag);
    EXPECT_EQ(joined.text, "a=b");
    EXPECT_EQ(joined.number, 1);
    EXPECT_EQ(joined.first, "--flag");

    Bound lone;
    EXPECT_EQ(parseArguments(std::vector<std::string_view>{"-"}, lone.table()), "");
    EXPECT_EQ(lone.first, "-") << "a lone dash is an argument, as for standard input";
}

TEST(CommandLineRows, RefusesMissingValuesBadNumbersAndExtraArguments) {
    struct Row {
        std::vector<std::string_view> args;
        const char* error;
    };
    // A number must be digits from start to end: a trailing letter, a leading space and a plus
    // sign are all refused. 99999999999 does not fit in 32 bits and must get the range message,
    // not wrap round to some other value.
    const Row rows[] = {
        {{"--text"}, "option --text needs a value FILE"},
        {{"--number"}, "option --number needs a value N"},
        {{"--number", "0"}, "--number needs a whole number from 1 to 64, not '0'"},
        {{"--number=65"}, "--number needs a whole number from 1 to 64, not '65'"},
        {{"--number", "4x"}, "--number needs a whole number from 1 to 64, not '4x'"},
        {{"--number", " 4"}, "--number needs a whole number from 1 to 64, not ' 4'"},
        {{"--number", "+4"}, "--number needs a whole number from 1 to 64, not '+4'"},
        {{"--number="}, "--number needs a whole number from 1 to 64, not ''"},
        {{"--number", "99999999999"},
         "--number needs a whole number from 1 to 64, not '99999999999'"},
        {{"a", "b", "c"}, "unexpected argument 'c' (see --help)"},
    };
    for (const Row& row : rows) {
        // A new target for each row, so that nothing stored by one row is there for the next.
        Bound bound;
        EXPECT_EQ(parseArguments(row.args, bound.table()), row.error) << row.error;
    }
}

TEST(CommandLineRows, HelpListsEveryRowOnALineOfItsOwn) {
    Bound bound;
    const std::string help = helpText(bound.table());
    EXPECT_EQ(help.substr(0, help.find('\n')), "Usage: lattix [OPTION...] [FIRST] [SECOND]");
    // Each pattern starts and ends with a newline, so it matches only a whole line, spacing
    // included; the order of the rows is not checked. The descriptions start after 19 characters:
    // the widest left part, "      --text FILE", has 17, and two spaces follow. Options without a
    // short form are indented so that the long names line up.
    for (const char* line : {"\n  FIRST            the first\n", "\n  -f, --flag       a switch\n",
                             "\n      --text FILE  a text\n", "\n      --number N   a number\n"})
        EXPECT_NE(help.find(line), std::string::npos) << line << "\nin\n" << help;
}

TEST(AnswerWithoutWindow, HelpAndVersionOnStandardOutputErrorsOnOneLine) {
    struct Row {
        // Unlike the argument lists above, this one starts with the program name, as main receives
        // it.
        std::vector<const char*> argv;
        // No value means that nothing was answered and the start should go on to a window; 0 is a
        // request answered, 2 a command line refused.
        std::optional<int> status;
        std::string out; // its first line
        std::string err;
    };
    const Row rows[] = {
        {{"lattix"}, std::nullopt, "", ""},
        {{"lattix", "-platform", "offscreen"}, std::nullopt, "", ""},
        {{"lattix", "--help"}, 0, "Usage: lattix [OPTION...] [FILE]", ""},
        {{"lattix", "--version"}, 0, "lattix (Lattix AI) " LATTIX_VERSION, ""},
        {{"lattix", "--bogus", "--help"}, 2, "", "lattix: unknown option '--bogus' (see --help)\n"},
    };
    for (const Row& row : rows) {
        std::ostringstream out;
        std::ostringstream err;
        // The vector has no null pointer at its end, so parseCommandLine has to go by the count it
        // is given.
        const CommandLine commandLine = parseCommandLine(int(row.argv.size()), row.argv.data());
        EXPECT_EQ(answerWithoutWindow(commandLine, out, err), row.status) << row.argv.back();
        // Only the first line is compared, because the help goes on for many more; the error
        // output below is compared whole.
        EXPECT_EQ(out.str().substr(0, out.str().find('\n')), row.out);
        EXPECT_EQ(err.str(), row.err);
    }
}

TEST(AnswerWithoutWindow, AnOutputThatCannotBeWrittenIsAFailure) {
    std::ostringstream out;
    // Once badbit is set, every insertion into the stream fails, as it would on a full disk. The
    // answer must then be status 1, distinct from the 2 of a refused command line, with the reason
    // on the error stream.
    out.setstate(std::ios::badbit);
    std::ostringstream err;
    const char* argv[] = {"lattix", "--version"};
    EXPECT_EQ(answerWithoutWindow(parseCommandLine(2, argv), out, err), 1);
    EXPECT_EQ(err.str(), "lattix: the output could not be written\n");
}

} // namespace
} // namespace lattix
