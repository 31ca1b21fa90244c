/*
 * Turns a board near its end into the few words that the search plays on. One pass over the
 * undrawn lines, in the board's free order, numbers the quads as it meets them and fills the line
 * tables and the position together. The quad numbering is undone before returning, so the same
 * SmallLines can be packed again.
 */
#include "ai/small_position.h"

#include <cassert>

namespace lattix {

namespace {

constexpr std::int32_t kFieldBits = SmallLines::kFieldBits;
constexpr std::int32_t kUntouchedShift = SmallLines::kUntouchedShift;

std::uint64_t stepAt(std::int32_t shift) {
    return shift == kUntouchedShift ? 0 : std::uint64_t(1) << shift;
}

} // namespace

SmallPosition packSmall(const Board& board, std::int32_t aiPlayer, SmallLines& lines) {
    const std::span<const std::uint16_t> free = board.freeIndices();
    const std::int32_t n = std::int32_t(free.size());
    assert(n <= SmallLines::kMaxLines && board.playerCount() == 2);

    // The board's quads that have fields so far, in field order, and the way back.
    std::array<std::int32_t, 2 * SmallLines::kMaxLines> quads;
    std::int32_t quadCount = 0;
    std::uint64_t sides = 0;
    std::int32_t chains = 0;
    assert(board.quadCount() <= std::int32_t(lines.fieldOfQuad.size()));
    // A quad's sides and chain are counted only when it first gets its field, so a quad shared by
    // several lines counts once. The third quad met gets field 2: with 3-bit fields, its two drawn
    // sides add 2 << 6 = 128.
    auto shiftOf = [&](std::int32_t quad) {
        if (quad == board.quadCount())
            return kUntouchedShift;
        std::int8_t& field = lines.fieldOfQuad[quad];
        if (field < 0) {
            field = std::int8_t(quadCount);
            quads[quadCount++] = quad;
            sides |= std::uint64_t(board.sidesOf(quad)) << field * kFieldBits;
            chains += board.sidesOf(quad) == 2;
        }
        return field * kFieldBits;
    };

    SmallPosition position{};
    // Filled by OR below, so bits of an earlier packing must go first.
    lines.quadLines = {};
    for (std::int32_t k = 0; k < n; ++k) {
        const std::array<std::uint16_t, 2>& around = board.quadsOf(free[k]);
        const std::int32_t first = shiftOf(around[0]);
        const std::int32_t second = shiftOf(around[1]);
        lines.firstShift[k] = std::uint8_t(first);
        lines.secondShift[k] = std::uint8_t(second);
        lines.step[k] = stepAt(first) | stepAt(second);
        for (const std::int32_t shift : {first, second})
            if (shift != kUntouchedShift)
                lines.quadLines[shift / kFieldBits] |= std::uint16_t(1 << k);
        // Slot k starts with line k: three lines give 0x210.
        position.free |= std::uint64_t(k) << 4 * k;
    }
    // A field left set here would make the next packing skip that quad's sides and chain.
    for (std::int32_t field = 0; field < quadCount; ++field)
        lines.fieldOfQuad[quads[field]] = -1;
    position.sides = sides;
    position.count = n;
    position.undrawn = std::uint16_t((1 << n) - 1);
    position.chains = chains;
    position.lead = board.score(aiPlayer) - board.score(1 - aiPlayer);
    position.aiToMove = board.current() == aiPlayer;
    // Every quad with two sides drawn borders an undrawn line, so it has a field.
    assert(chains == board.chainCount());
    return position;
}

} // namespace lattix
