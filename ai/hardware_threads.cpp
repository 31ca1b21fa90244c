#include <sched.h>

#include <algorithm>
#include <thread>

#include "ai/engine.h"

namespace lattix {

// The processors that the calling thread may run on, as nproc counts them: a program started
// under taskset or in a container with a set of processors gets only those, while
// hardware_concurrency() counts every processor of the machine.
std::int32_t hardwareThreads() {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0)
        return std::max(1, CPU_COUNT(&allowed));
    return std::max(1, std::int32_t(std::thread::hardware_concurrency()));
}

std::int32_t maxSearchThreads() {
    return kThreadsPerProcessor * hardwareThreads();
}

std::int32_t cappedThreads(std::int32_t threads) {
    return std::min(threads, maxSearchThreads());
}

} // namespace lattix
