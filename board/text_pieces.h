#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

// The pieces that messages and output lines are made of, for every layer above the board.
namespace lattix {

// The pieces of one text, appended one by one: GCC 12 at -O3 warns of an overlap in a chain
// of +.
inline std::string join(std::initializer_list<std::string_view> parts) {
    std::string result;
    for (const std::string_view part : parts)
        result.append(part);
    return result;
}

// text in single quotes, as a message names what it takes or refuses.
inline std::string quoted(std::string_view text) {
    return join({"'", text, "'"});
}

} // namespace lattix
