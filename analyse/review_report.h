#pragma once

#include <cstdint>
#include <ostream>
#include <span>
#include <string>

#include "ai/engine.h"
#include "game/game_record.h"
#include "game/review.h"

namespace lattix::analyse {

// The text line of a reviewed move, without its line break:
//   ply=3 player=2 move=B1-C1 before=2 after=-1 loss=3 best=A1-A2,C1-C2 exact
// the numbers are whole boxes, an estimate's rounded; it ends "estimate depth=D". An unknown
// move shows ? for each number, best=? and "unknown".
std::string formatReview(const MoveReview& review);
// summary player=P moves=N errors=E given=G estimated=S unknown=U
std::string formatSummary(const PlayerSummary& summary);

// Reviews every move of the record's game with engine, timeMs for each position, and writes
// one line per move as soon as it is reviewed, then each player's summary: as text, or as one
// JSON object a line. Every line is flushed as it is written.
void reviewRecord(Engine& engine, const GameRecord& record, std::int32_t timeMs, bool json,
                  std::ostream& out);

} // namespace lattix::analyse
