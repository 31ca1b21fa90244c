#pragma once

#include <cstddef>
#include <cstdint>

namespace lattix {

// When the system puts memory behind the pages of a block. OnFirstTouch costs nothing for the
// pages that are never used; AtOnce takes that cost when the block is made, so that the first
// use of each page does not, so a search's time limit is not spent on them (docs/engine.md,
// "When the table is taken and backed"). Reserved takes the memory as AtOnce
// does, so that a block larger than the system can back is refused when it is made, and leaves
// the pages to back(), which several threads share.
enum class Backing { OnFirstTouch, AtOnce, Reserved };

// A block of zeroed memory for a large table, aligned to a cache line. Where the system offers
// them (Linux), it is asked for 2 MiB pages: a table probed at random then misses the address
// cache far less often (docs/engine.md, "The table"). Throws
// std::bad_alloc when the memory is not there.
class ZeroedMemory {
  public:
    explicit ZeroedMemory(std::size_t bytes, Backing backing = Backing::OnFirstTouch);
    ~ZeroedMemory();
    ZeroedMemory(const ZeroedMemory&) = delete;
    ZeroedMemory& operator=(const ZeroedMemory&) = delete;

    void* data() const { return data_; }
    std::size_t size() const { return bytes_; }

    // Has the system put memory behind every page, with up to threads threads side by side,
    // the calling thread one of them: each takes a part of whole 2 MiB pages, of at least
    // kBackingPart bytes. Every thread it starts is joined before it returns; where one cannot
    // be started, the calling thread backs its part. Only while no other thread uses the block.
    void back(std::int32_t threads);
    // Below it, starting another thread costs more than it gains (docs/engine.md, "When the
    // table is taken and backed").
    static constexpr std::size_t kBackingPart = std::size_t(16) << 20;

    // Gives the system back the memory behind every page, which reads as zeros again and is
    // backed anew as it is touched. Only while no other thread uses the block.
    void release();

    // Exchanges the blocks of two owners.
    void swap(ZeroedMemory& other) noexcept;

  private:
    void* data_ = nullptr;
    std::size_t bytes_ = 0;
    void* mapping_ = nullptr; // what the system handed out, when it was mapped
    std::size_t mappedBytes_ = 0;
};

} // namespace lattix
