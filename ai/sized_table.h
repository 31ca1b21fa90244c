#pragma once

#include <cstdint>
#include <memory>

#include "ai/engine.h"
#include "ai/transposition_table.h"

namespace lattix {

// A searcher's own table, as memoryPlan() gives it for its settings: none, or one of the size
// that the plan gives each board, taken first for the settings' board. It only grows: a board that
// needs more than it has gets a new table of its size, at the same address, so that the helpers
// that search with it keep it. Backed before a search (Backing::AtOnce or Reserved), its memory is
// reserved when it is taken and backed by prepare(), by the search's threads side by side.
class SizedTable {
  public:
    SizedTable() = default; // none
    explicit SizedTable(const SearchSettings& settings);

    // Null when there is none.
    TranspositionTable* table() const { return table_.get(); }

    // Makes the table fit for a search of a board of boardSize dots: taken for it if the board
    // needs more, then backed, if it is to be. Only while no thread uses the table. A table that
    // the system has not the memory to grow stays as it was: the search gives the same results
    // with it, with more work.
    void prepare(std::int32_t boardSize);

  private:
    std::unique_ptr<TranspositionTable> table_;
    SearchSettings settings_;
    std::int32_t threads_ = 1;   // the search's, which back the table
    std::int32_t mebibytes_ = 0; // the size table_ was taken with
    bool backsBeforeSearch_ = false;
    bool backed_ = false; // every page has memory behind it
};

} // namespace lattix
