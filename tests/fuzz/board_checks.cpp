#include "tests/fuzz/board_checks.h"

#include <string>

#include "tests/fuzz/property.h"

namespace lattix::fuzz {

BoardSnapshot::BoardSnapshot(const Board& board)
    : size(board.size()), lineOwners(board.lines().size()), quadOwners(board.quads().size()),
      history(board.history().begin(), board.history().end()),
      freeOrder(board.freeIndices().begin(), board.freeIndices().end()),
      scores(size_t(board.playerCount())), current(board.current()), chains(board.chains()) {
    for (std::size_t i = 0; i < lineOwners.size(); ++i)
        lineOwners[i] = board.lines()[i].owner;
    for (std::size_t q = 0; q < quadOwners.size(); ++q)
        quadOwners[q] = board.quads()[q].owner;
    for (std::int32_t player = 0; player < board.playerCount(); ++player)
        scores[player] = board.score(player);
}

void checkInvariants(const Board& board) {
    if (const char* fault = board.inconsistency())
        fail(std::string("inconsistent board: ") + fault);
}

} // namespace lattix::fuzz
