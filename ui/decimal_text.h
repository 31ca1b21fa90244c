#pragma once

#include <cstdint>
#include <string_view>

namespace lattix {

// Reads a number the way the standard decimal conversion does: leading white space, an
// optional sign, then digits up to the first other character; 0 when no digit follows. A value
// beyond the 32-bit range gives the nearest end of that range.
std::int32_t parseDecimal(std::string_view text);

} // namespace lattix
