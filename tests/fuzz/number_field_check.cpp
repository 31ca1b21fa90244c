#include <algorithm>
#include <cstdlib>
#include <limits>
#include <string>

#include "tests/fuzz/checks.h"
#include "tests/fuzz/property.h"
#include "ui/decimal_text.h"

namespace lattix::fuzz {

namespace {

// strtoll stops at the first zero byte, which is where the field's text would end anyway, and
// saturates at the ends of its 64-bit range, which lie beyond the 32-bit one.
std::int32_t libraryDecimal(std::string_view text) {
    const std::string terminated(text);
    const long long value = std::strtoll(terminated.c_str(), nullptr, 10);
    return std::int32_t(std::clamp<long long>(value, std::numeric_limits<std::int32_t>::min(),
                                              std::numeric_limits<std::int32_t>::max()));
}

void compare(std::string_view text) {
    const std::int32_t got = parseDecimal(text);
    const std::int32_t expected = libraryDecimal(text);
    if (got != expected)
        fail("parseDecimal(\"" + std::string(text) + "\") gave " + std::to_string(got) +
             ", strtoll " + std::to_string(expected));
}

} // namespace

void checkNumberField(std::string_view text) {
    compare(text);
    compare(text.substr(0, 19));
}

} // namespace lattix::fuzz
