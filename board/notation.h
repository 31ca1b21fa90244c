#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The move notation, the one language of moves between the window, the records and the tools:
// "A1-B1" names the two dots that a line joins, each as a column letter from A and a row
// number from 1.
namespace lattix::notation {

// The text of a line of a board of size dots per side: the left end first for a horizontal
// line, the upper end for a vertical one.
std::string lineText(std::int32_t size, std::int32_t line);

// The line that a text names on a board of size dots per side, or −1. The text is two dots
// with a dash between, in either order ("B1-A1" is A1-B1), each a capital letter and a decimal
// row number with no sign or leading zero; blanks and tabs may stand around the whole text, but
// nothing else and nowhere inside. Dots off the board, or two dots that are not neighbours in
// a row or a column, name no line.
std::int32_t lineOfText(std::int32_t size, std::string_view text);

// The text without the blanks and tabs at its two ends.
std::string_view withoutBlanksAround(std::string_view text);

} // namespace lattix::notation
