#pragma once

#include <cstddef>

namespace lattix {

// A block of zeroed memory for a large table, aligned to a cache line, whose pages the system
// hands out only as they are first touched. Where the system offers them (Linux), it is asked
// for 2 MiB pages: a table probed at random then misses the address cache far less often, which
// measured up to a third of the probe's cost. Throws std::bad_alloc when the memory is not there.
class ZeroedMemory {
  public:
    explicit ZeroedMemory(std::size_t bytes);
    ~ZeroedMemory();
    ZeroedMemory(const ZeroedMemory&) = delete;
    ZeroedMemory& operator=(const ZeroedMemory&) = delete;

    void* data() const { return data_; }

  private:
    void* data_ = nullptr;
    void* mapping_ = nullptr; // what the system handed out, when it was mapped
    std::size_t mappedBytes_ = 0;
};

} // namespace lattix
