#include "ai/sized_table.h"

#include <new>

namespace lattix {

SizedTable::SizedTable(const SearchSettings& settings)
    : settings_(settings), threads_(memoryPlan(settings, settings.boardSize).searchThreads),
      mebibytes_(memoryPlan(settings, settings.boardSize).searchMebibytes),
      backsBeforeSearch_(settings.tableBacking != Backing::OnFirstTouch) {
    if (mebibytes_ != kNoTable)
        table_ = std::make_unique<TranspositionTable>(
            mebibytes_, backsBeforeSearch_ ? Backing::Reserved : Backing::OnFirstTouch);
}

void SizedTable::prepare(std::int32_t boardSize) {
    if (!table_)
        return;
    const std::int32_t wanted = memoryPlan(settings_, boardSize).searchMebibytes;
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
        table_->back(threads_);
        backed_ = true;
    }
}

} // namespace lattix
