#include "ai/tables/sized_table.h"

#include <new>

#include "board/geometry.h"

namespace lattix {

SizedTable::SizedTable(std::int32_t mebibytes, std::int32_t threads, Backing backing)
    : setting_(mebibytes), threads_(threads),
      mebibytes_(tableMebibytesFor(mebibytes, geometry::kMinSize, threads)),
      backsBeforeSearch_(backing != Backing::OnFirstTouch) {
    if (setting_ != kNoTable)
        table_ = std::make_unique<TranspositionTable>(
            mebibytes_, backsBeforeSearch_ ? Backing::Reserved : Backing::OnFirstTouch);
}

void SizedTable::prepare(std::int32_t boardSize) {
    if (!table_)
        return;
    const std::int32_t wanted = tableMebibytesFor(setting_, boardSize, threads_);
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
