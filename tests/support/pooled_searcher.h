#pragma once

#include "ai/search/searcher.h"
#include "ai/threads/search_pool.h"

namespace lattix::test {

// A searcher on a pool of its own, built as the engine builds them: the pool declared first,
// so that it outlives the searcher that runs on it.
struct PooledSearcher {
    explicit PooledSearcher(const SearchSettings& settings = {})
        : pool(Searcher::poolThreads(settings)), searcher(pool, settings) {
        pool.start();
        searcher.fitPool();
    }

    SearchPool pool;
    Searcher searcher;
};

} // namespace lattix::test
