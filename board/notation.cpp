#include "board/notation.h"

#include <optional>

#include "board/board.h"
#include "board/geometry.h"

namespace lattix::notation {

namespace {

// Reads one dot from the front of text and drops what it read; nullopt when no dot of a board
// of size dots per side stands there.
std::optional<geometry::Dot> readDot(std::int32_t size, std::string_view& text) {
    if (text.empty() || text[0] < 'A' || text[0] >= 'A' + size)
        return std::nullopt;
    const std::int32_t column = text[0] - 'A';
    std::size_t end = 1;
    std::int32_t number = 0;
    // Two digits are enough for every size; a third one already lies off the board.
    while (end < text.size() && end <= 3 && text[end] >= '0' && text[end] <= '9')
        number = number * 10 + (text[end++] - '0');
    const bool leadingZero = end > 2 && text[1] == '0';
    if (end == 1 || leadingZero || number < 1 || number > size)
        return std::nullopt;
    text.remove_prefix(end);
    return geometry::Dot{number - 1, column};
}

} // namespace

std::string lineText(std::int32_t size, std::int32_t line) {
    const geometry::LineEnds ends = geometry::lineEnds(size, line);
    std::string text;
    for (const geometry::Dot& dot : {ends.first, ends.second}) {
        if (!text.empty())
            text += '-';
        text += char('A' + dot.column);
        text += std::to_string(dot.row + 1);
    }
    return text;
}

std::string_view withoutBlanksAround(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::int32_t lineOfText(std::int32_t size, std::string_view text) {
    text = withoutBlanksAround(text);
    std::optional<geometry::Dot> first = readDot(size, text);
    if (!first || text.empty() || text[0] != '-')
        return -1;
    text.remove_prefix(1);
    std::optional<geometry::Dot> second = readDot(size, text);
    if (!second || !text.empty())
        return -1;
    // The left or upper dot first, as the line's own text has it.
    if (second->row < first->row || (second->row == first->row && second->column < first->column))
        std::swap(first, second);
    const bool horizontal = first->row == second->row && first->column + 1 == second->column;
    const bool vertical = first->column == second->column && first->row + 1 == second->row;
    if (!horizontal && !vertical)
        return -1;
    return std::int32_t(geometry::lineAt(size, first->row, first->column, vertical));
}

} // namespace lattix::notation

namespace lattix {

std::string Board::lineToText(std::int32_t line) const {
    return notation::lineText(size_, line);
}

std::int32_t Board::lineFromText(std::string_view text) const {
    return notation::lineOfText(size_, text);
}

} // namespace lattix
