#pragma once

#include <cstdint>
#include <memory>

#include "ai/tables/memory_plan.h"
#include "ai/tables/transposition_table.h"

namespace lattix {

// A searcher's own table, as memoryPlan() gives it for the engine's purpose, threads, table
// setting and exact endgame: none, or one of the size that the plan gives each board, taken
// first for the board given. It only grows: a board that
// needs more than it has gets a new table of its size, at the same address, so that the helpers
// that search with it keep it. Backed before a search (Backing::AtOnce or Reserved), its memory is
// reserved when it is taken and backed by prepare(), by the search's threads side by side.
class SizedTable {
  public:
    SizedTable() = default; // none
    SizedTable(MemoryPurpose purpose, std::int32_t setting, std::int32_t threads, bool exactEndgame,
               std::int32_t boardSize, Backing backing);

    // Null when there is none.
    TranspositionTable* table() const { return table_.get(); }

    // Makes the table fit for a search of a board of boardSize dots: taken for it if the board
    // needs more, then backed, if it is to be. Only while no thread uses the table. A table that
    // the system has not the memory to grow stays as it was: the search gives the same results
    // with it, with more work.
    void prepare(std::int32_t boardSize);

  private:
    MemoryPlan plan(std::int32_t boardSize) const {
        return memoryPlan(purpose_, boardSize, threads_, setting_, exactEndgame_);
    }

    std::unique_ptr<TranspositionTable> table_;
    MemoryPurpose purpose_ = MemoryPurpose::Game;
    std::int32_t setting_ = kNoTable;
    std::int32_t threads_ = 1; // the engine's
    bool exactEndgame_ = false;
    std::int32_t searchThreads_ = 1; // the search's, which back the table
    std::int32_t mebibytes_ = 0;     // the size table_ was taken with
    bool backsBeforeSearch_ = false;
    bool backed_ = false; // every page has memory behind it
};

} // namespace lattix
