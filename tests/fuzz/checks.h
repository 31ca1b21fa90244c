#pragma once

#include <string_view>

namespace lattix::fuzz {

// The fuzz targets. Each takes any input, raises BrokenProperty when the code under test breaks
// one of its properties and must never crash; the libFuzzer entries and the replay test call
// them alike.

// The input as a typed move text: on every board size from 2 to 26, lineFromText gives −1 or a
// line of the board whose two dots the text names (blanks around it aside), and play either draws
// the free line that the text names or refuses with "Invalid move" and changes nothing.
void checkMoveText(std::string_view text);

// The input as a script of game commands, one per line (see game_commands_check.cpp), played on
// a Game with a recording window; after every command the move list, the board and the status
// line must agree.
void checkGameCommands(std::string_view script);

// The input as the text of a number field: parseDecimal agrees with the C library's decimal
// conversion, held to the 32-bit range, on the whole text and on the 19 characters that the
// window reads of a field.
void checkNumberField(std::string_view text);

} // namespace lattix::fuzz
