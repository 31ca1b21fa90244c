#pragma once

#include <array>
#include <bit>
#include <cstdint>

// The exact solver's view of a position: the drawn lines as the bits of one word, with each
// quad's drawn sides beside them. Only the lines matter to the solver: the quads still to win
// are worth the same to whoever is to move, whatever the score and whoever it is.
namespace lattix {

class Board;

// The lines and quads of a board of up to 6 × 6 dots (60 lines, 25 quads), as bit masks.
struct SolverGeometry {
    static constexpr std::int32_t kMaxSize = 6;
    static constexpr std::int32_t kMaxLines = 64;
    static constexpr std::int32_t kMaxQuads = 36;
    static constexpr std::int32_t kSymmetries = 8;
    static constexpr std::int8_t kGround = -1; // the board's edge: no quad there

    explicit SolverGeometry(std::int32_t size);

    static bool fits(std::int32_t size) { return size >= 2 && size <= kMaxSize; }

    std::int32_t size;
    std::int32_t lineCount;
    std::int32_t quadCount;
    std::array<std::array<std::int8_t, 2>, kMaxLines> lineQuads{}; // kGround when absent
    std::array<std::uint64_t, kMaxQuads> quadLines{};
    // Per line the bit of its image under each rotation or reflection of the board, and that
    // symmetry's inverse image of each line.
    std::array<std::array<std::uint64_t, kSymmetries>, kMaxLines> imageBits{};
    std::array<std::array<std::uint8_t, kSymmetries>, kMaxLines> inverseImages{};
    // Each corner quad's two lines on the edge. A corner with one of them drawn is the same
    // position, in every line of play, as with the other drawn instead: the quad keeps one
    // side to the edge either way. So the key takes the first drawn for both.
    std::int32_t cornerCount = 0;
    std::array<std::uint64_t, 4> cornerFirst{};
    std::array<std::uint64_t, 4> cornerSecond{};
    // The lines nearest the centre first: the order of quiet moves, ahead of the rest.
    std::array<std::uint8_t, kMaxLines> centreOrder{};

    // The other quad of line beside quad, or kGround.
    std::int32_t across(std::int32_t line, std::int32_t quad) const {
        const auto& quads = lineQuads[std::size_t(line)];
        return quads[0] == quad ? quads[1] : quads[0];
    }
};

// The geometry of size × size dots, made once for the whole program; SolverGeometry::fits(size).
const SolverGeometry& solverGeometry(std::int32_t size);

// A position for the solver: the drawn lines, each quad's drawn sides, the quads with three
// sides, and the drawn lines under each symmetry, kept in step by play() and undo().
class SolverPosition {
  public:
    explicit SolverPosition(const SolverGeometry& geometry) : geometry_(&geometry) {}

    // Sets the position to the lines drawn on board, which has the geometry's size.
    void setUp(const Board& board);

    const SolverGeometry& geometry() const { return *geometry_; }
    std::uint64_t drawn() const { return drawn_; }
    std::uint64_t undrawn() const { return allLines() & ~drawn_; }
    std::uint64_t allLines() const {
        return geometry_->lineCount == 64 ? ~std::uint64_t(0)
                                          : (std::uint64_t(1) << geometry_->lineCount) - 1;
    }
    std::int32_t sides(std::int32_t quad) const { return sides_[std::size_t(quad)]; }
    // The quads open for capture, as a mask of quad indices.
    std::uint64_t threeSided() const { return threeSided_; }
    std::int32_t quadsLeft() const { return quadsLeft_; }
    // The one undrawn side of a three-sided quad.
    std::int32_t missingSide(std::int32_t quad) const {
        return std::countr_zero(geometry_->quadLines[std::size_t(quad)] & ~drawn_);
    }
    // Drawn sides of the quad across line from quad; an absent one counts as none.
    std::int32_t sidesAcross(std::int32_t line, std::int32_t quad) const {
        const std::int32_t other = geometry_->across(line, quad);
        return other == SolverGeometry::kGround ? -1 : sides_[std::size_t(other)];
    }

    // Draws an undrawn line; returns the quads it completes, 0 to 2.
    std::int32_t play(std::int32_t line) {
        drawn_ |= std::uint64_t(1) << line;
        moveImages(line);
        std::int32_t won = 0;
        for (const std::int8_t quad : geometry_->lineQuads[std::size_t(line)])
            if (quad != SolverGeometry::kGround)
                won += addSide(quad);
        quadsLeft_ -= won;
        return won;
    }
    void undo(std::int32_t line) {
        drawn_ &= ~(std::uint64_t(1) << line);
        moveImages(line);
        for (const std::int8_t quad : geometry_->lineQuads[std::size_t(line)])
            if (quad != SolverGeometry::kGround)
                quadsLeft_ += removeSide(quad);
    }

    // The key of the position: the least of its images under the board's symmetries, each
    // with its corners taken alike. symmetry and swapped tell how the key's image came about,
    // for keyLine() and lineOfKey().
    std::uint64_t key(int& symmetry, std::uint32_t& swapped) const;
    std::uint64_t key() const {
        int symmetry = 0;
        std::uint32_t swapped = 0;
        return key(symmetry, swapped);
    }
    // A line of the position as the key's image names it, and back.
    std::int32_t keyLine(std::int32_t line, int symmetry, std::uint32_t swapped) const;
    std::int32_t lineOfKey(std::int32_t line, int symmetry, std::uint32_t swapped) const;

  private:
    std::int32_t addSide(std::int32_t quad) {
        const std::int32_t sides = ++sides_[std::size_t(quad)];
        threeSided_ ^= std::uint64_t(sides >= 3) << quad;
        return sides == 4;
    }
    std::int32_t removeSide(std::int32_t quad) {
        const std::int32_t sides = sides_[std::size_t(quad)]--;
        threeSided_ ^= std::uint64_t(sides >= 3) << quad;
        return sides == 4;
    }
    void moveImages(std::int32_t line) {
        const auto& bits = geometry_->imageBits[std::size_t(line)];
        for (int s = 0; s < SolverGeometry::kSymmetries; ++s)
            images_[std::size_t(s)] ^= bits[std::size_t(s)];
    }
    std::uint64_t corners(std::uint64_t image, std::uint32_t& swapped) const;

    const SolverGeometry* geometry_;
    std::uint64_t drawn_ = 0;
    std::array<std::uint64_t, SolverGeometry::kSymmetries> images_{};
    std::array<std::uint8_t, SolverGeometry::kMaxQuads> sides_{};
    std::uint64_t threeSided_ = 0;
    std::int32_t quadsLeft_ = 0;
};

} // namespace lattix
