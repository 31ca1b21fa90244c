#pragma once

#include <cstdint>
#include <vector>

#include "ai/search/search_types.h"
#include "ai/search/searcher.h"

namespace lattix {

// Every free line of the searcher's board, each searched on its own until its value is
// certain, so that each value is the exact value of the search to depth (≥ 1), what a search
// with the whole window returns: after a capture the same player goes on at depth, otherwise
// the reply is searched at depth − 1 and negated.
// The first move of the result is the plain search's choice at depth: the first of the best
// in the search's order. Uses the searcher's board, aiPlayer and table as they are (the table
// fitted for the board first, as think() does: Searcher::prepareTable()), with its
// threadCount() threads (Searcher::runTask()): the calling thread searches on the searcher and
// its board, which it plays on and leaves as they were; each helper on its own searcher and
// copy of the board, with the same table. Each thread takes the next move not yet taken, so
// the values, their order and the first move are the same whatever the number of threads;
// only the leaves and nodes vary. All searches together get timeMs milliseconds (a negative
// limit is no time at all); a move left unsearched when the time is up is not known. The time
// limit stops every thread at once; so does a stop() of the searcher from another thread, and
// a stop already pending leaves every value searched from then on unknown. Like think(), it
// returns with the searcher idle (no stop pending, unless halted), so that the next search
// runs.
// The exact solver gives the same values at a depth of at least the lines left
// (Solver::valueEveryMove()), found much faster: Engine::valueEveryMove() takes it there.
MoveValues valueEveryMove(Searcher& searcher, std::int32_t depth, std::int32_t timeMs);

// Known values first, best first, equal values in their order as given; then the unknown.
void orderByValue(std::vector<MoveValue>& moves);

} // namespace lattix
