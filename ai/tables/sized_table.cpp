#include "ai/tables/sized_table.h"

#include <new>

namespace lattix {

SizedTable::SizedTable(MemoryPurpose purpose, std::int32_t setting, std::int32_t threads,
                       bool exactEndgame, std::int32_t boardSize, Backing backing)
    : purpose_(purpose), setting_(setting), threads_(threads), exactEndgame_(exactEndgame),
      searchThreads_(plan(boardSize).searchThreads), mebibytes_(plan(boardSize).searchMebibytes),
      backsBeforeSearch_(backing != Backing::OnFirstTouch) {
    if (mebibytes_ != kNoTable)
        table_ = std::make_unique<TranspositionTable>(
            mebibytes_, backsBeforeSearch_ ? Backing::Reserved : Backing::OnFirstTouch);
}

void SizedTable::prepare(std::int32_t boardSize) {
    if (!table_)
        return;
    const std::int32_t wanted = plan(boardSize).searchMebibytes;
    if (wanted > mebibytes_) {
        try {
            table_->replace(wanted, backsBeforeSearch_ ? Backing::Reserved : Backing::OnFirstTouch);
            mebibytes_ = wanted;
            backed_ = false;
        } catch (const std::bad_alloc&) {
            // The smaller table serves.
        }
    }
    if (backsBeforeSearch_ && !backed_) {
        table_->back(searchThreads_);
        backed_ = true;
    }
}

} // namespace lattix
