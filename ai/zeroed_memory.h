#pragma once

#include <cstddef>

namespace lattix {

// When the system puts memory behind the pages of a block. OnFirstTouch costs nothing for the
// pages that are never used; AtOnce takes that cost when the block is made, so that the first
// use of each page does not: a search that touched the pages of a 256 MiB table first spent
// 35–400 ms of its time limit on them (on a virtual machine).
enum class Backing { OnFirstTouch, AtOnce };

// A block of zeroed memory for a large table, aligned to a cache line. Where the system offers
// them (Linux), it is asked for 2 MiB pages: a table probed at random then misses the address
// cache far less often, which measured up to a third of the probe's cost. Throws
// std::bad_alloc when the memory is not there.
class ZeroedMemory {
  public:
    explicit ZeroedMemory(std::size_t bytes, Backing backing = Backing::OnFirstTouch);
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
