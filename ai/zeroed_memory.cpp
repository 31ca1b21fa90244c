#include "ai/zeroed_memory.h"

#include <cstdint>
#include <cstdlib>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace lattix {

namespace {

constexpr std::size_t kCacheLine = 64;

// Writes a zero into every page of the block, which is zero already: each write makes the
// system put memory behind its page.
void touchEveryPage(void* data, std::size_t bytes) {
    constexpr std::size_t kSmallestPage = 4096;
    auto* const bytesOf = static_cast<volatile unsigned char*>(data);
    for (std::size_t k = 0; k < bytes; k += kSmallestPage)
        bytesOf[k] = 0;
}

} // namespace

ZeroedMemory::ZeroedMemory(std::size_t bytes, Backing backing) {
#if defined(__linux__)
    // Mapped one large page more than asked, so that the block can start on a page boundary:
    // only whole aligned large pages can be backed by one. The advice is a hint; a system
    // that does not take it still gives zeroed small pages.
    constexpr std::size_t kLargePage = std::size_t(2) << 20;
    if (bytes >= kLargePage) {
        // Memory to be backed at once is reserved at once too: a block larger than the system
        // can back is refused here, instead of the program being killed as it touches the pages.
        mappedBytes_ = bytes + kLargePage;
        const int reserve = backing == Backing::AtOnce ? 0 : MAP_NORESERVE;
        mapping_ = mmap(nullptr, mappedBytes_, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS | reserve, -1, 0);
        if (mapping_ == MAP_FAILED) {
            mapping_ = nullptr;
            throw std::bad_alloc();
        }
        const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(mapping_);
        data_ = reinterpret_cast<void*>((start + kLargePage - 1) & ~(kLargePage - 1));
        madvise(data_, bytes, MADV_HUGEPAGE);
        if (backing == Backing::AtOnce)
            touchEveryPage(data_, bytes);
        return;
    }
#endif
    // calloc: zero pages that cost nothing until they are used, a cache line more than asked,
    // so that the block can start one.
    mapping_ = std::calloc(bytes + kCacheLine, 1);
    if (!mapping_)
        throw std::bad_alloc();
    const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(mapping_);
    data_ = reinterpret_cast<void*>((start + kCacheLine - 1) & ~(kCacheLine - 1));
    if (backing == Backing::AtOnce)
        touchEveryPage(data_, bytes);
}

ZeroedMemory::~ZeroedMemory() {
#if defined(__linux__)
    if (mappedBytes_ != 0) {
        munmap(mapping_, mappedBytes_);
        return;
    }
#endif
    std::free(mapping_);
}

} // namespace lattix
