#include "ai/tables/zeroed_memory.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <thread>
#include <utility>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace lattix {

namespace {

constexpr std::size_t kCacheLine = 64;
constexpr std::size_t kLargePage = std::size_t(2) << 20;

// Writes a zero into every page of the block, which is zero already: each write makes the
// system put memory behind its page.
void touchEveryPage(void* data, std::size_t bytes) {
    constexpr std::size_t kSmallestPage = 4096;
    auto* const bytesOf = static_cast<volatile unsigned char*>(data);
    for (std::size_t k = 0; k < bytes; k += kSmallestPage)
        bytesOf[k] = 0;
}

} // namespace

ZeroedMemory::ZeroedMemory(std::size_t bytes, Backing backing) : bytes_(bytes) {
#if defined(__linux__)
    // Mapped one large page more than asked, so that the block can start on a page boundary:
    // only whole aligned large pages can be backed by one. The advice is a hint; a system
    // that does not take it still gives zeroed small pages.
    if (bytes >= kLargePage) {
        // Memory to be backed before it is used is reserved at once: a block larger than the
        // system can back is refused here, instead of the program being killed as it touches
        // the pages.
        mappedBytes_ = bytes + kLargePage;
        const int reserve = backing == Backing::OnFirstTouch ? MAP_NORESERVE : 0;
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

void ZeroedMemory::back(std::int32_t threads) {
    const std::size_t most = std::max<std::size_t>(1, bytes_ / kBackingPart);
    const std::size_t parts = std::clamp<std::size_t>(std::size_t(std::max(threads, 1)), 1, most);
    // Whole large pages to each part, so that no two threads fault on the same one.
    const std::size_t pages = (bytes_ + kLargePage - 1) / kLargePage;
    const std::size_t step = (pages + parts - 1) / parts * kLargePage;
    const auto backPart = [this, step](std::size_t part) {
        const std::size_t begin = std::min(bytes_, part * step);
        touchEveryPage(static_cast<unsigned char*>(data_) + begin,
                       std::min(bytes_, begin + step) - begin);
    };
    std::vector<std::thread> others;
    std::size_t started = 1; // part 0 is the calling thread's
    try {
        others.reserve(parts - 1);
        for (; started < parts; ++started)
            others.emplace_back(backPart, started);
    } catch (...) {
        // No thread, or no memory for one: the calling thread backs the parts left.
    }
    backPart(0);
    for (std::size_t part = started; part < parts; ++part)
        backPart(part);
    for (std::thread& other : others)
        other.join();
}

void ZeroedMemory::release() {
#if defined(__linux__)
    if (mappedBytes_ != 0 && madvise(data_, bytes_, MADV_DONTNEED) == 0)
        return;
#endif
    std::memset(data_, 0, bytes_);
}

void ZeroedMemory::swap(ZeroedMemory& other) noexcept {
    std::swap(data_, other.data_);
    std::swap(bytes_, other.bytes_);
    std::swap(mapping_, other.mapping_);
    std::swap(mappedBytes_, other.mappedBytes_);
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
