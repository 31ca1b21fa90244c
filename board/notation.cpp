// Move notation: "%c%i-%c%i", the two dots of a line, each as a column letter from 'A' and a
// row number from 1. The first dot of a horizontal line is its left end, of a vertical line
// its upper end.
#include <cctype>
#include <cstdint>
#include <limits>
#include <optional>

#include "board/board.h"
#include "board/geometry.h"

namespace lattix {

namespace {

// Reads an integer the way "%i" does: leading blanks, an optional sign, then hexadecimal
// after "0x", octal after "0", decimal otherwise. Numbers that do not fit 32 bits give
// nullopt instead of overflowing; so does a text without digits.
class IntegerReader {
  public:
    explicit IntegerReader(std::string_view text) : text_(text) {}

    std::optional<std::int64_t> read() {
        while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_])))
            ++pos_;
        bool negative = false;
        if (pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-'))
            negative = text_[pos_++] == '-';
        int radix = 10;
        if (peek() == '0') {
            radix = 8;
            if ((peek(1) == 'x' || peek(1) == 'X') && digitValue(peek(2), 16) >= 0) {
                radix = 16;
                pos_ += 2;
            }
        }
        // The largest magnitude of a 32-bit number; past it the digits are read but lost.
        constexpr std::int64_t kLimit = std::int64_t(1) << 31;
        std::int64_t value = 0;
        const std::size_t start = pos_;
        for (int digit; (digit = digitValue(peek(), radix)) >= 0; ++pos_)
            if (value <= kLimit)
                value = value * radix + digit;
        if (pos_ == start || value > kLimit)
            return std::nullopt;
        value = negative ? -value : value;
        if (value > std::numeric_limits<std::int32_t>::max())
            return std::nullopt;
        return value;
    }

    std::optional<unsigned char> readChar() {
        if (pos_ >= text_.size())
            return std::nullopt;
        return static_cast<unsigned char>(text_[pos_++]);
    }

    bool readLiteral(char c) {
        if (peek() != c)
            return false;
        ++pos_;
        return true;
    }

  private:
    char peek(std::size_t ahead = 0) const {
        return pos_ + ahead < text_.size() ? text_[pos_ + ahead] : '\0';
    }

    static int digitValue(char c, int radix) {
        int value = -1;
        if (c >= '0' && c <= '9')
            value = c - '0';
        else if (c >= 'a' && c <= 'f')
            value = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            value = c - 'A' + 10;
        return value < radix ? value : -1;
    }

    std::string_view text_;
    std::size_t pos_ = 0;
};

char columnLetter(std::int32_t column) {
    return char('A' + column);
}

} // namespace

std::string Board::lineToText(std::int32_t line) const {
    const geometry::LineEnds ends = geometry::lineEnds(size_, line);
    std::string text;
    text += columnLetter(ends.first.column);
    text += std::to_string(ends.first.row + 1);
    text += '-';
    text += columnLetter(ends.second.column);
    text += std::to_string(ends.second.row + 1);
    return text;
}

std::int32_t Board::lineFromText(std::string_view text) const {
    IntegerReader reader(text);
    const auto letter1 = reader.readChar();
    const auto number1 = letter1 ? reader.read() : std::nullopt;
    const bool dash = number1 && reader.readLiteral('-');
    const auto letter2 = dash ? reader.readChar() : std::nullopt;
    const auto number2 = letter2 ? reader.read() : std::nullopt;
    if (!number2)
        return -1;

    // Only the first dot and whether the rows differ decide the line; the second letter is
    // not read. Nothing is compared with the board: play() refuses what lies outside it.
    const std::int64_t index =
        geometry::lineAt(size_, *number1 - 1, *letter1 - 'A', *number1 != *number2);
    if (index < std::numeric_limits<std::int32_t>::min() ||
        index > std::numeric_limits<std::int32_t>::max())
        return -1;
    return std::int32_t(index);
}

} // namespace lattix
