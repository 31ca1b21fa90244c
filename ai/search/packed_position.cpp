/*
 * Gives each quad beside a free line a 2-bit field, numbered as the quads are first met, and
 * gathers side counts, steps and chains by field in one pass. What stays fixed during the packed
 * search goes into the caller's lines, what moves change into the returned position. The map
 * fieldOfQuad must hold −1 throughout on entry and is left that way.
 */
#include "ai/search/packed_position.h"

#include <cassert>

namespace lattix {

PackedPosition packPosition(const Board& board, std::int32_t aiPlayer, PackedLines& lines) {
    constexpr std::int32_t kUntouchedField = PackedLines::kUntouchedShift / PackedLines::kFieldBits;
    const std::span<const std::uint16_t> free = board.freeIndices();
    const std::int32_t n = std::int32_t(free.size());
    assert(n <= PackedLines::kMaxLines && board.playerCount() == 2);
    assert(board.quadCount() < std::int32_t(lines.fieldOfQuad.size()));

    // The board's quads that have fields so far, in field order. The absent quad, whose side
    // count stays 0, has the untouched field.
    std::array<std::int32_t, 2 * PackedLines::kMaxLines> quads;
    std::int32_t quadCount = 0;
    std::uint64_t sides = 0;
    std::int32_t chains = 0;
    lines.fieldOfQuad[board.quadCount()] = kUntouchedField;
    lines.quadLines = {};
    PackedPosition position{};
    for (std::int32_t k = 0; k < n; ++k) {
        std::uint64_t step = 0;
        std::int32_t shifts[2];
        for (int end = 0; end < 2; ++end) {
            const std::int32_t quad = board.quadsOf(free[k])[end];
            std::int8_t& field = lines.fieldOfQuad[quad];
            const bool added = field < 0;
            // Written even for a known quad; the entry counts only once quadCount moves past it.
            quads[quadCount] = quad;
            field = added ? std::int8_t(quadCount) : field;
            quadCount += added;
            chains += added && board.sidesOf(quad) == 2;
            shifts[end] = field * PackedLines::kFieldBits;
            // Lines sharing a quad OR in the same count, where adding would double it.
            sides |= std::uint64_t(board.sidesOf(quad)) << shifts[end];
            step |= std::uint64_t(quad != board.quadCount()) << shifts[end];
            lines.quadLines[field] |= std::uint16_t(1 << k);
        }
        lines.firstShift[k] = std::uint8_t(shifts[0]);
        lines.secondShift[k] = std::uint8_t(shifts[1]);
        lines.step[k] = step;
        // Slot k starts with line k: three lines give 0x210.
        position.free |= std::uint64_t(k) << 4 * k;
    }
    for (std::int32_t field = 0; field < quadCount; ++field)
        lines.fieldOfQuad[quads[field]] = -1;
    // The absent quad got its field before the loop, so it never entered quads and is reset
    // separately.
    lines.fieldOfQuad[board.quadCount()] = -1;

    position.sides = sides;
    position.count = n;
    // For n = 16 the int shift gives 65536 − 1, which just fills the 16 bits.
    position.undrawn = std::uint16_t((1 << n) - 1);
    position.chains = chains;
    position.lead = board.score(aiPlayer) - board.score(1 - aiPlayer);
    position.aiToMove = board.current() == aiPlayer;
    // Every quad with two sides drawn borders an undrawn line, so it has a field.
    assert(chains == board.chainCount());
    return position;
}

} // namespace lattix
