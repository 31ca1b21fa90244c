#include "app/command_line.h"

#include <algorithm>
#include <charconv>
#include <ostream>

#include "board/text_pieces.h"

namespace lattix {

namespace {

constexpr std::string_view kProgram = "lattix";

// How a Qt option takes its value.
enum class QtValue {
    none,      // -reverse
    separate,  // -platform xcb
    either,    // -style Fusion or -style=Fusion
    joinedOnly // -qmljsdebugger=port:1234
};

struct QtOption {
    std::string_view name; // without its dash
    QtValue value;
};

// The options that QApplication and its X11 platform take from argv, each with one dash or
// two. They are left in argv, where Qt finds them.
constexpr QtOption kQtOptions[] = {
    {"platform", QtValue::separate},
    {"platformpluginpath", QtValue::separate},
    {"platformtheme", QtValue::separate},
    {"plugin", QtValue::separate},
    {"qwindowgeometry", QtValue::separate},
    {"qwindowicon", QtValue::separate},
    {"qwindowtitle", QtValue::separate},
    {"session", QtValue::separate},
    {"display", QtValue::separate},
    {"geometry", QtValue::separate},
    {"title", QtValue::separate},
    {"icon", QtValue::separate},
    {"name", QtValue::separate},
    {"visual", QtValue::separate},
    {"style", QtValue::either},
    {"stylesheet", QtValue::either},
    {"qmljsdebugger", QtValue::joinedOnly},
    {"reverse", QtValue::none},
    {"widgetcount", QtValue::none},
    {"testability", QtValue::none},
    {"nograb", QtValue::none},
    {"dograb", QtValue::none},
    {"sync", QtValue::none},
};

// How many arguments the Qt option at args[i] takes, itself and its value: 0 when its value is
// missing, nothing when args[i] is not one of Qt's options.
std::optional<std::size_t> qtOptionLength(std::span<const std::string_view> args, std::size_t i) {
    std::string_view arg = args[i];
    arg.remove_prefix(arg.starts_with("--") ? 2 : 1);
    const std::size_t equals = arg.find('=');
    const bool joined = equals != std::string_view::npos;
    const auto found = std::find_if(std::begin(kQtOptions), std::end(kQtOptions),
                                    [&](auto& o) { return o.name == arg.substr(0, equals); });
    if (found == std::end(kQtOptions))
        return std::nullopt;
    switch (found->value) {
    case QtValue::none:
        return joined ? std::nullopt : std::optional<std::size_t>(1);
    case QtValue::joinedOnly:
        return joined ? std::optional<std::size_t>(1) : std::nullopt;
    case QtValue::either:
    case QtValue::separate:
        if (joined)
            return found->value == QtValue::either ? std::optional<std::size_t>(1) : std::nullopt;
        return i + 1 < args.size() ? 2 : 0;
    }
    return std::nullopt;
}

const Option* findOption(const OptionTable& table, std::string_view name) {
    const auto found = std::find_if(table.options.begin(), table.options.end(), [&](auto& o) {
        return o.name == name || (!o.shortName.empty() && o.shortName == name);
    });
    return found == table.options.end() ? nullptr : &*found;
}

} // namespace

Option flagOption(std::string_view name, std::string_view shortName, bool& field,
                  std::string_view help) {
    return {name, shortName, "", help, [&field](std::string_view) -> std::optional<std::string> {
                field = true;
                return std::nullopt;
            }};
}

Option textOption(std::string_view name, std::string_view valueName, std::string& field,
                  std::string_view help) {
    return {name, "", valueName, help,
            [&field](std::string_view value) -> std::optional<std::string> {
                field = std::string(value);
                return std::nullopt;
            }};
}

Option numberOption(std::string_view name, std::string_view valueName, std::int32_t& field,
                    std::int32_t min, std::int32_t max, std::string_view help) {
    return {name, "", valueName, help,
            [&field, min, max](std::string_view value) -> std::optional<std::string> {
                std::int32_t number = 0;
                const auto [end, fault] =
                    std::from_chars(value.data(), value.data() + value.size(), number);
                if (fault != std::errc() || end != value.data() + value.size() || number < min ||
                    number > max)
                    return "needs a whole number from " + std::to_string(min) + " to " +
                           std::to_string(max) + ", not " + quoted(value);
                field = number;
                return std::nullopt;
            }};
}

Positional textPositional(std::string_view name, std::string& field, std::string_view help) {
    return {name, help, [&field](std::string_view value) -> std::optional<std::string> {
                field = std::string(value);
                return std::nullopt;
            }};
}

OptionTable programOptionTable(ProgramOptions& options) {
    static const std::string tableHelp =
        "the search table's MiB, " + std::to_string(kMinTableMebibytes) + " to " +
        std::to_string(kMaxTableMebibytes) +
        ", rounded down to a power of two (default: sized for the board and the threads, " +
        std::to_string(defaultTableSizes().least) + " to " +
        std::to_string(defaultTableSizes().most) + ")";
    return {
        {
            flagOption("--help", "-h", options.help, "show this help and exit"),
            flagOption("--version", "", options.version, "show the version and exit"),
            {"--record", "", "FILE", "append every new game, move and undo to the game record FILE",
             [&options](std::string_view value) -> std::optional<std::string> {
                 if (value.empty())
                     return "needs a file name, not ''";
                 // One record is written at a time: a second would otherwise win silently.
                 if (!options.record.empty())
                     return "comes once, not again with " + quoted(value);
                 options.record = std::string(value);
                 return std::nullopt;
             }},
            numberOption(
                "--threads", "N", options.threads, 1, 1024,
                "search with N threads, at most two for each hardware thread it may run on "
                "(default: one for each)"),
            numberOption("--table-mib", "M", options.tableMebibytes, kMinTableMebibytes,
                         kMaxTableMebibytes, tableHelp),
            flagOption("--exact-endgame", "", options.exactEndgame,
                       "solve the position exactly beside the search; play the proven move"),
        },
        {textPositional("FILE", options.game, "open the game record FILE at its last position")}};
}

std::string parseArguments(std::span<const std::string_view> args, const OptionTable& table) {
    std::size_t positional = 0;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        // 1. After "--", and for "-" itself, every argument is a positional one.
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            if (positional == table.positionals.size())
                return "unexpected argument " + quoted(arg) + " (see --help)";
            const Positional& p = table.positionals[positional++];
            if (const auto error = p.store(arg))
                return std::string(p.name) + " " + *error;
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        // 2. Qt's options are left for Qt, with their values.
        const std::size_t equals = arg.starts_with("--") ? arg.find('=') : std::string_view::npos;
        const Option* option = findOption(table, arg.substr(0, equals));
        if (option == nullptr) {
            const std::optional<std::size_t> length = qtOptionLength(args, i);
            if (!length)
                return "unknown option " + quoted(arg) + " (see --help)";
            if (*length == 0)
                return "option " + std::string(arg) + " needs a value";
            i += *length - 1;
            continue;
        }
        // 3. The program's own: a switch, or an option with its value joined or next.
        std::string_view value;
        if (option->valueName.empty() && equals != std::string_view::npos)
            return "option " + std::string(option->name) + " takes no value";
        if (!option->valueName.empty()) {
            if (equals == std::string_view::npos && i + 1 == args.size())
                return "option " + std::string(option->name) + " needs a value " +
                       std::string(option->valueName);
            value = equals != std::string_view::npos ? arg.substr(equals + 1) : args[++i];
        }
        if (const auto error = option->store(value))
            return std::string(option->name) + " " + *error;
    }
    return {};
}

CommandLine parseCommandLine(int argc, const char* const* argv) {
    const std::vector<std::string_view> args(argv + std::min(argc, 1), argv + argc);
    CommandLine commandLine;
    commandLine.error = parseArguments(args, programOptionTable(commandLine.options));
    return commandLine;
}

std::string helpText(const OptionTable& table) {
    std::string usage = "Usage: " + std::string(kProgram) + " [OPTION...]";
    for (const Positional& p : table.positionals)
        usage.append(" [").append(p.name).append("]");
    std::vector<std::pair<std::string, std::string_view>> rows;
    for (const Positional& p : table.positionals)
        rows.emplace_back(std::string(p.name), p.help);
    for (const Option& o : table.options) {
        std::string names = o.shortName.empty() ? "    " : std::string(o.shortName) + ", ";
        names.append(o.name);
        if (!o.valueName.empty())
            names.append(" ").append(o.valueName);
        rows.emplace_back(std::move(names), o.help);
    }
    std::size_t width = 0;
    for (const auto& row : rows)
        width = std::max(width, row.first.size());
    std::string text = usage + "\nDots and boxes against the computer, in one window.\n\n";
    for (const auto& [names, help] : rows)
        text.append("  ")
            .append(names)
            .append(width + 2 - names.size(), ' ')
            .append(help)
            .append("\n");
    text.append(
        "\nQt's own options are passed on to Qt, for example -platform xcb, -style Fusion,\n"
        "-display :1.\n");
    return text;
}

std::string versionText() {
    return std::string(kProgram) + " (Lattix AI) " LATTIX_VERSION "\n";
}

std::optional<int> answerWithoutWindow(const CommandLine& commandLine, std::ostream& out,
                                       std::ostream& err) {
    if (!commandLine.error.empty()) {
        err << kProgram << ": " << commandLine.error << '\n';
        return 2;
    }
    if (!commandLine.options.help && !commandLine.options.version)
        return std::nullopt;
    ProgramOptions unused;
    out << (commandLine.options.help ? helpText(programOptionTable(unused)) : versionText());
    out.flush();
    if (out)
        return 0;
    err << kProgram << ": the output could not be written\n";
    return 1;
}

SearchSettings searchSettings(const ProgramOptions& options) {
    SearchSettings settings = programSearchSettings(options.threads, options.tableMebibytes);
    settings.exactEndgame = options.exactEndgame;
    return settings;
}

} // namespace lattix
