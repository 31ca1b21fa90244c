// The program's command line, read before any window exists, so that --help and --version
// answer without a display. The program's own options are rows of a table, each bound to the
// field of ProgramOptions that it fills; Qt's own options (-platform, -style, ...) are passed
// over here and left in argv for QApplication to take.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ai/engine.h"

namespace lattix {

// What the command line asks of the program; main hands it on.
struct ProgramOptions {
    bool help = false;
    bool version = false;
    std::string record;       // --record FILE: the game record to append to; empty for none
    std::string game;         // FILE: the game record to open; empty for none
    std::int32_t threads = 0; // the search's threads; 0: hardwareThreads()
    // --table-mib M; by default sized for each board (memoryPlan()).
    std::int32_t tableMebibytes = kTableForBoard;
    bool exactEndgame = false; // --exact-endgame: the exact solver beside the computer's search
};

// The program's search: the threads and table asked for, the table's memory backed before a
// computer move's time starts, so that none of its time goes on that.
SearchSettings searchSettings(const ProgramOptions& options);

// Stores an argument's value where its row is bound; returns why it cannot, or nothing.
using StoreValue = std::function<std::optional<std::string>(std::string_view value)>;

// An option: a switch when valueName is empty, otherwise it takes a value, as "--name VALUE"
// or "--name=VALUE".
struct Option {
    std::string_view name;      // "--record"
    std::string_view shortName; // "-h", or empty
    std::string_view valueName; // "FILE" in the help text; empty for a switch
    std::string_view help;      // one line for --help
    StoreValue store;           // a switch is stored with an empty value
};

// An argument that is not an option, taken in the order of the table; each may be left out.
struct Positional {
    std::string_view name; // "FILE" in the help text
    std::string_view help;
    StoreValue store;
};

struct OptionTable {
    std::vector<Option> options;
    std::vector<Positional> positionals;
};

// Rows of a table, bound to the variable that they fill.
Option flagOption(std::string_view name, std::string_view shortName, bool& field,
                  std::string_view help);
Option textOption(std::string_view name, std::string_view valueName, std::string& field,
                  std::string_view help);
// A decimal integer from min to max, nothing else around it.
Option numberOption(std::string_view name, std::string_view valueName, std::int32_t& field,
                    std::int32_t min, std::int32_t max, std::string_view help);
Positional textPositional(std::string_view name, std::string& field, std::string_view help);

// The options of lattix, bound to the fields of options.
OptionTable programOptionTable(ProgramOptions& options);

// Parses args (without the program's name) into the table's variables; returns the one-line
// reason why they make no command, or an empty text.
std::string parseArguments(std::span<const std::string_view> args, const OptionTable& table);

// The options, or the one-line reason why the arguments make none (without the program's name).
struct CommandLine {
    ProgramOptions options;
    std::string error;
};

CommandLine parseCommandLine(int argc, const char* const* argv);

std::string helpText(const OptionTable& table);
std::string versionText();

// What the program answers before it opens a window: the exit status when it ends here (an
// error: one line on err and 2; --help or --version: the text on out and 0, or 1 when it
// cannot be written), nothing when the window is to open.
std::optional<int> answerWithoutWindow(const CommandLine& commandLine, std::ostream& out,
                                       std::ostream& err);

} // namespace lattix
