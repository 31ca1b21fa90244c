/*
 * Builds per-size tables of lines, quads and symmetries, and uses them to set up positions and
 * give them keys. Each geometry is made once and shared read-only, while a SolverPosition holds
 * the state that changes. key() chooses among the eight images that play() and undo() keep
 * current, after evening out the corners in each. A line number passed through keyLine() or
 * lineOfKey() has meaning only with the symmetry and swaps that key() gave for that same position.
 */
#include "ai/solver/solver_board.h"

#include <algorithm>
#include <numeric>
#include <vector>

#include "board/board.h"
#include "board/geometry.h"

namespace lattix {

namespace {

// Twice the distance of a line's middle from the board's centre, squared: whole numbers.
std::int32_t centreDistance(std::int32_t size, std::int32_t line) {
    const geometry::LineEnds ends = geometry::lineEnds(size, line);
    // Adding both ends gives twice the middle, so halves never arise: with size 3, ends (0,0) and
    // (0,1) give row −2, column −1 and the result 5.
    const std::int32_t row = ends.first.row + ends.second.row - (size - 1);
    const std::int32_t column = ends.first.column + ends.second.column - (size - 1);
    return row * row + column * column;
}

} // namespace

SolverGeometry::SolverGeometry(std::int32_t size)
    : size(size), lineCount(geometry::lineCount(size)), quadCount(geometry::quadCount(size)) {
    // Zero is a real quad index, so the slots must start as kGround for the loop below to tell a
    // free one.
    for (auto& quads : lineQuads)
        quads = {kGround, kGround};
    for (std::int32_t quad = 0; quad < quadCount; ++quad) {
        for (const std::int32_t line : geometry::quadSides(size, quad)) {
            quadLines[std::size_t(quad)] |= std::uint64_t(1) << line;
            auto& quads = lineQuads[std::size_t(line)];
            // A line on the edge meets one quad only and keeps kGround in its second slot.
            quads[quads[0] == kGround ? 0 : 1] = std::int8_t(quad);
        }
    }
    const Board board(size);
    for (std::int32_t line = 0; line < lineCount; ++line) {
        for (int s = 0; s < kSymmetries; ++s) {
            const std::int32_t image = board.lineImage(line, s);
            imageBits[std::size_t(line)][std::size_t(s)] = std::uint64_t(1) << image;
            inverseImages[std::size_t(image)][std::size_t(s)] = std::uint8_t(line);
        }
    }
    // On 2 × 2 dots the one quad is every corner at once: no corner is taken alike there.
    if (size >= 3) {
        const std::int32_t last = size - 2;
        const std::int32_t cornerQuads[4] = {
            geometry::quadAt(size, 0, 0), geometry::quadAt(size, 0, last),
            geometry::quadAt(size, last, 0), geometry::quadAt(size, last, last)};
        for (const std::int32_t quad : cornerQuads) {
            const auto sides = geometry::quadSides(size, quad); // top, left, right, bottom
            // Quads count row by row, size − 1 to a row: on 3 × 3 dots quad 3 has row 3 / 2 = 1
            // and column 3 % 2 = 1, so its edge lines are the bottom and the right.
            const bool top = quad / (size - 1) == 0;
            const bool left = quad % (size - 1) == 0;
            cornerFirst[std::size_t(cornerCount)] = std::uint64_t(1) << sides[top ? 0 : 3];
            cornerSecond[std::size_t(cornerCount)] = std::uint64_t(1) << sides[left ? 1 : 2];
            ++cornerCount;
        }
    }
    std::array<std::int32_t, kMaxLines> order{};
    std::iota(order.begin(), order.begin() + lineCount, 0);
    // Stable, so that lines equally far from the centre stay in index order and the move order is
    // fully determined.
    std::stable_sort(order.begin(), order.begin() + lineCount, [&](std::int32_t a, std::int32_t b) {
        return centreDistance(size, a) < centreDistance(size, b);
    });
    for (std::int32_t k = 0; k < lineCount; ++k)
        centreOrder[std::size_t(k)] = std::uint8_t(order[std::size_t(k)]);
}

const SolverGeometry& solverGeometry(std::int32_t size) {
    // The language makes a local static once even if several threads arrive together; the vector
    // is const afterwards, so references into it stay valid.
    static const std::vector<SolverGeometry> geometries = [] {
        std::vector<SolverGeometry> made;
        for (std::int32_t dots = 2; dots <= SolverGeometry::kMaxSize; ++dots)
            made.emplace_back(dots);
        return made;
    }();
    return geometries[std::size_t(size - 2)];
}

void SolverPosition::setUp(const Board& board) {
    drawn_ = 0;
    images_ = {};
    sides_ = {};
    threeSided_ = 0;
    // Starts from the empty board, whose images are all 0, as play() flips bits and counts down
    // from here.
    quadsLeft_ = geometry_->quadCount;
    for (std::int32_t line = 0; line < geometry_->lineCount; ++line)
        if (!board.isFree(line))
            play(line);
}

// A corner with only its second edge line drawn is taken as one with only its first.
std::uint64_t SolverPosition::corners(std::uint64_t image, std::uint32_t& swapped) const {
    swapped = 0;
    for (std::int32_t k = 0; k < geometry_->cornerCount; ++k) {
        const std::uint64_t first = geometry_->cornerFirst[std::size_t(k)];
        const std::uint64_t second = geometry_->cornerSecond[std::size_t(k)];
        // True only when second is drawn and first is not; flipping both then exchanges them. With
        // first = 1 and second = 2, an image of 2 becomes 1, while 0, 1 and 3 stay.
        if ((image & (first | second)) == second) {
            image ^= first | second;
            swapped |= 1u << k;
        }
    }
    return image;
}

std::uint64_t SolverPosition::key(int& symmetry, std::uint32_t& swapped) const {
    std::uint64_t best = corners(images_[0], swapped);
    symmetry = 0;
    for (int s = 1; s < SolverGeometry::kSymmetries; ++s) {
        std::uint32_t swaps = 0;
        const std::uint64_t image = corners(images_[std::size_t(s)], swaps);
        // On a tie the earlier symmetry stays, which changes the line names but not the key. The
        // swaps must be those of the winning image, or lineOfKey() would name a wrong line.
        if (image < best) {
            best = image;
            symmetry = s;
            swapped = swaps;
        }
    }
    return best;
}

namespace {

// The line that the corner swaps of a key's image make of a line, one way or back.
std::int32_t swapCorners(const SolverGeometry& geometry, std::int32_t line, std::uint32_t swapped) {
    const std::uint64_t bit = std::uint64_t(1) << line;
    for (std::int32_t k = 0; k < geometry.cornerCount; ++k) {
        if ((swapped >> k & 1) == 0)
            continue;
        const std::uint64_t first = geometry.cornerFirst[std::size_t(k)];
        const std::uint64_t second = geometry.cornerSecond[std::size_t(k)];
        // An exchange is its own inverse, so the same code serves both directions. Corners share
        // no edge line, so the first match is the only one.
        if (bit == first)
            return std::countr_zero(second);
        if (bit == second)
            return std::countr_zero(first);
    }
    return line;
}

} // namespace

std::int32_t SolverPosition::keyLine(std::int32_t line, int symmetry, std::uint32_t swapped) const {
    // The symmetry comes first and the swaps second, since the swaps are recorded in terms of the
    // image's lines.
    const std::int32_t image =
        std::countr_zero(geometry_->imageBits[std::size_t(line)][std::size_t(symmetry)]);
    return swapCorners(*geometry_, image, swapped);
}

std::int32_t SolverPosition::lineOfKey(std::int32_t line, int symmetry,
                                       std::uint32_t swapped) const {
    // Undoes keyLine() in reverse order: swaps first, then the symmetry.
    const std::int32_t image = swapCorners(*geometry_, line, swapped);
    return geometry_->inverseImages[std::size_t(image)][std::size_t(symmetry)];
}

} // namespace lattix
