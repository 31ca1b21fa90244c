#include <cstddef>
#include <cstdint>

#include "tests/fuzz/checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    lattix::fuzz::checkMoveText({reinterpret_cast<const char*>(data), size});
    return 0;
}
