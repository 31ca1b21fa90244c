#include "ai/threads/shared_nodes.h"

#include <algorithm>
#include <cassert>

namespace lattix {

SharedNodes::SharedNodes(std::vector<StopFlag*> helperStates) {
    helpers_.reserve(helperStates.size());
    for (StopFlag* state : helperStates) {
        helpers_.push_back(Helper{state, 0, 0, {}});
        helpers_.back().path.reserve(entries_.size());
    }
    path_.reserve(entries_.size());
}

void SharedNodes::open(const Board& board) {
    std::lock_guard lock(mutex_);
    startHistory_ = board.historyCount();
    shared_ = 0;
    running_ = true;
}

void SharedNodes::stopHelpers() {
    running_ = false;
    shared_ = 0;
    for (Helper& helper : helpers_)
        helper.state->store(SearchState::Stopped);
}

void SharedNodes::finish() {
    std::unique_lock lock(mutex_);
    stopHelpers();
    wake_.notify_all();
    idle_.wait(lock, [&] { return busy_ == 0; });
}

void SharedNodes::share(const Board& board, std::int32_t depth, std::int32_t beta,
                        std::span<const std::int32_t> entries, std::span<const std::uint64_t> keys,
                        std::int32_t firstPlace, const SharedMove& first, StopFlag& mainState) {
    {
        std::lock_guard lock(mutex_);
        assert(running_ && shared_ == 0 && entries.size() <= entries_.size());
        const auto history = board.history();
        path_.assign(history.begin() + startHistory_, history.end());
        depth_ = depth;
        beta_ = beta;
        count_ = std::int32_t(entries.size());
        std::copy(entries.begin(), entries.end(), entries_.begin());
        std::copy(keys.begin(), keys.end(), keys_.begin());
        std::fill_n(results_.begin(), count_, MoveResult{});
        MoveResult& firstResult = results_[std::size_t(firstPlace)];
        static_cast<SharedMove&>(firstResult) = first;
        firstResult.taken = firstResult.done = true;
        next_ = 0;
        givenCount_ = 1;
        alpha_ = first.alpha;
        mainState_ = &mainState;
        mainPlace_ = -1;
        shared_ = ++sharedCount_;
    }
    wake_.notify_all();
}

// The alpha for the move at place from the exact results so far (see Searcher::shareMoves()).
// Below the root the best value known: only the node's value counts there. At the root, whose
// best move is the first in order with the best value, below every value known after it and at
// most the best known before it.
SharedAlpha SharedNodes::alphaFor(std::int32_t place) const {
    SharedAlpha alpha{alpha_, false};
    for (std::int32_t k = 0; k < count_; ++k) {
        const MoveResult& result = results_[std::size_t(k)];
        if (!result.done || result.value <= result.alpha)
            continue;
        const bool later = k > place && atRoot();
        const std::int32_t bound = later ? result.value - 1 : result.value;
        if (bound > alpha.alpha)
            alpha = {bound, later};
    }
    return alpha;
}

// A move to search: the first one not taken whose position no thread is searching now (a
// move into the same position up to the board's symmetries waits for the table to answer
// it), or else one being searched (pickJoined()). At the root, one being searched first.
// With mutex_ held.
bool SharedNodes::pick(std::int32_t& place) {
    if (shared_ == 0)
        return false;
    if (atRoot() && pickJoined(place))
        return true;
    while (next_ < count_ && results_[std::size_t(next_)].taken)
        ++next_;
    for (std::int32_t k = next_; k < count_; ++k)
        if (!results_[std::size_t(k)].taken && !searchedNow(keys_[std::size_t(k)])) {
            place = k;
            results_[std::size_t(k)].taken = true;
            return true;
        }
    return pickJoined(place);
}

// The move taken and still without a result that the fewest threads search, the earliest
// among those. With mutex_ held.
bool SharedNodes::pickJoined(std::int32_t& place) const {
    std::int32_t best = -1;
    for (std::int32_t k = 0; k < count_; ++k)
        if (results_[k].taken && !results_[k].done &&
            (best < 0 || results_[k].workers < results_[best].workers))
            best = k;
    if (best < 0)
        return false;
    place = best;
    return true;
}

// Whether a thread that takes the move at place marks the positions it is inside, for the
// others on the move to spread from: when others search it already, and at the root, where
// they join it. A helper marks too whenever there are other helpers. The only other thread
// beside a single helper is the main thread, which reads the marks only when it joins the
// helper's move: marking then costs the helper more than it spreads (docs/engine.md). With
// mutex_ held.
bool SharedNodes::spreads(std::int32_t place, bool helper) const {
    return results_[place].workers > 0 || atRoot() || (helper && helpers_.size() > 1);
}

// Whether a thread searches a move into the position of key now. With mutex_ held.
bool SharedNodes::searchedNow(std::uint64_t key) const {
    const auto on = [&](std::int32_t place) {
        return !results_[std::size_t(place)].done && keys_[std::size_t(place)] == key;
    };
    if (mainPlace_ >= 0 && on(mainPlace_))
        return true;
    for (const Helper& helper : helpers_)
        if (helper.shared == shared_ && on(helper.place))
            return true;
    return false;
}

bool SharedNodes::take(std::int32_t& place, SharedAlpha& alpha, bool& spread) {
    std::lock_guard lock(mutex_);
    if (!pick(place))
        return false;
    spread = spreads(place, false);
    ++results_[place].workers;
    alpha = alphaFor(place);
    mainPlace_ = place;
    return true;
}

void SharedNodes::give(std::int32_t place, std::int32_t alpha, std::int32_t value,
                       std::int32_t settled) {
    std::lock_guard lock(mutex_);
    mainPlace_ = -1;
    --results_[place].workers;
    SearchState state = SearchState::Abandoned;
    if (mainState_->compare_exchange_strong(state, mainStateSaved_))
        return; // a helper gave it first
    if (!stops(state))
        record(place, alpha, value, settled, nullptr);
}

// The first result of a move: every other thread on it is stopped, its search abandoned.
void SharedNodes::record(std::int32_t place, std::int32_t alpha, std::int32_t value,
                         std::int32_t settled, Helper* self) {
    MoveResult& result = results_[place];
    if (result.done)
        return;
    result.alpha = alpha;
    result.value = value;
    result.settled = settled;
    result.done = true;
    ++givenCount_;
    for (Helper& helper : helpers_)
        if (&helper != self && helper.shared == shared_ && helper.place == place)
            helper.state->store(SearchState::Stopped);
    if (self != nullptr && mainPlace_ == place) {
        SearchState state = mainState_->load();
        if (!stops(state) && mainState_->compare_exchange_strong(state, SearchState::Abandoned))
            mainStateSaved_ = state;
    }
}

void SharedNodes::close() {
    std::lock_guard lock(mutex_);
    for (Helper& helper : helpers_)
        if (helper.shared == shared_)
            helper.state->store(SearchState::Stopped);
    shared_ = 0;
}

// A helper's state is Searching while it searches a move. It is set only here, under the
// mutex, and cleared by the main thread or by the thread that gives the move's result first,
// also under it.
void SharedNodes::serve(std::int32_t index, const MoveSearch& search) {
    Helper& helper = helpers_[std::size_t(index)];
    std::unique_lock lock(mutex_);
    for (;;) {
        std::int32_t place = 0;
        wake_.wait(lock, [&] { return !running_ || pick(place); });
        if (!running_)
            return;
        const std::uint64_t shared = shared_;
        const SharedAlpha alpha = alphaFor(place);
        const std::int32_t entry = entries_[place];
        const std::int32_t depth = depth_;
        const std::int32_t beta = beta_;
        helper.shared = shared;
        helper.place = place;
        helper.path.assign(path_.begin(), path_.end());
        const bool spread = spreads(place, true);
        ++results_[place].workers;
        ++busy_;
        helper.state->store(SearchState::Searching);
        lock.unlock();
        std::int32_t settled = 0;
        std::int32_t value = 0;
        bool searched = true;
        try {
            value = search(helper.path, depth, entry, alpha, beta, spread, settled);
        } catch (...) {
            searched = false; // none is known: its move stack was sized before the task
        }
        lock.lock();
        const bool given =
            searched && helper.state->load() != SearchState::Stopped && shared_ == shared;
        if (shared_ == shared)
            --results_[place].workers;
        if (given)
            record(place, alpha.alpha, value, settled, &helper);
        helper.state->store(SearchState::Stopped);
        helper.shared = 0;
        --busy_;
        idle_.notify_all();
    }
}

} // namespace lattix
