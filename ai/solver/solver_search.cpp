#include "ai/solver/solver_search.h"

#include <algorithm>
#include <bit>

#include "ai/solver/solver_rules.h"

namespace lattix {

namespace {

constexpr std::int32_t kStopInterval = 1024; // nodes between two looks at the stop
// Positions with fewer lines left are searched without the table, which costs more there
// than it saves (docs/solver.md); a helper varies its order down to nodes with this many.
constexpr std::int32_t kTableLines = 6;
constexpr std::int32_t kVariedLines = 26;

std::uint64_t bitOf(std::int32_t line) {
    return std::uint64_t(1) << line;
}

} // namespace

SolverSearch::SolverSearch(const SolverGeometry& geometry, SolverTable& table)
    : position_(geometry), table_(table) {}

void SolverSearch::countTurnedAway() {
    table_.noteTurnedAway(turnedAway_);
    turnedAway_ = 0;
}

bool SolverSearch::pollStop() {
    countTurnedAway();
    if (growth_ != nullptr && table_.full())
        growth_->pause();
    for (const StopFlag* flag : watched_)
        if (flag != nullptr && stops(flag->load(std::memory_order_relaxed)))
            stopped_ = true;
    if (done_ != nullptr && done_->load(std::memory_order_relaxed))
        stopped_ = true;
    return stopped_;
}

// A value has the parity of the quads left: the mover's quads less the others'. So the window
// of width two about a guess of that parity gives the value when the guess is right, and a
// bound beyond it that the next guess moves to when it is not (MTD(f), in steps of two).
std::int32_t SolverSearch::possibleValue(std::int32_t guess) const {
    const std::int32_t left = position_.quadsLeft();
    const std::int32_t value = std::clamp(guess, -left, left);
    return value - (value - left) % 2; // toward zero, to the parity of left
}

std::optional<std::int32_t> SolverSearch::exactValue(std::int32_t guess) {
    const std::int32_t left = position_.quadsLeft();
    std::int32_t lower = -left;
    std::int32_t upper = left;
    std::int32_t value = possibleValue(guess);
    while (lower < upper) {
        const std::int32_t result = search(value - 1, value + 1);
        if (stopped_)
            return std::nullopt;
        if (result == value)
            return value;
        if (result < value)
            upper = result;
        else
            lower = result;
        value = result;
    }
    return lower;
}

// Step 1 takes the safe captures (rule 2) and every capture that is the only move worth
// trying; they keep the move, so the rest is searched for the same side.
std::int32_t SolverSearch::search(std::int32_t alpha, std::int32_t beta) {
    const std::int32_t base = takenCount_;
    const std::int32_t won = takeSafeCaptures();
    const std::int32_t value =
        won + (position_.quadsLeft() == 0 ? 0 : searchChoices(alpha - won, beta - won));
    while (takenCount_ > base)
        position_.undo(taken_[std::size_t(--takenCount_)]);
    return value;
}

std::int32_t SolverSearch::takeSafeCaptures() {
    std::int32_t won = 0;
    for (std::int32_t line = safeCapture(); line >= 0; line = safeCapture()) {
        won += position_.play(line);
        taken_[std::size_t(takenCount_++)] = std::uint8_t(line);
    }
    return won;
}

// A capture that is as good as any move (rules 2 and 4), or −1.
std::int32_t SolverSearch::safeCapture() const {
    for (std::uint64_t open = position_.threeSided(); open != 0; open &= open - 1) {
        const std::int32_t quad = std::countr_zero(open);
        if (solver_rules::safeCapture(position_, quad) >= 0 ||
            solver_rules::declineMove(position_, quad) < 0)
            return position_.missingSide(quad);
    }
    return -1;
}

// Step 2 bounds the value by the quads left and by the table; step 3 tries the moves worth
// trying: the captures, or else the table's move and the lines that give nothing away, and
// only when none of them cuts the node off, the lines that hand quads over; step 4 stores
// what the search found.
std::int32_t SolverSearch::searchChoices(std::int32_t alpha, std::int32_t beta) {
    ++nodes_;
    if (stopped_ || (nodes_ % kStopInterval == 0 && pollStop()))
        return 0;
    const std::int32_t left = position_.quadsLeft();
    if (alpha >= left)
        return left;
    if (beta <= -left)
        return -left;

    const std::int32_t lines = std::popcount(position_.undrawn());
    const bool tabled = lines >= kTableLines;
    int symmetry = 0;
    std::uint32_t swapped = 0;
    const std::uint64_t key = tabled ? position_.key(symmetry, swapped) : 0;
    SolverTable::Entry entry{-left, left, -1};
    std::int32_t tableMove = -1;
    if (tabled && table_.find(key, entry)) {
        if (entry.lower >= beta || entry.lower == entry.upper)
            return entry.lower;
        if (entry.upper <= alpha)
            return entry.upper;
        alpha = std::max(alpha, entry.lower);
        beta = std::min(beta, entry.upper);
        if (entry.move >= 0)
            tableMove = position_.lineOfKey(entry.move, symmetry, swapped);
    }

    const std::int64_t nodesBefore = nodes_;
    MoveLoop loop{alpha, beta, -left - 1, -1};
    std::array<std::uint8_t, SolverGeometry::kMaxLines> moves;
    if (position_.threeSided() != 0) {
        searchMoves(moves.data(), captureChoices(moves.data()), loop);
    } else {
        searchMoves(moves.data(), safeMoves(moves.data(), tableMove), loop);
        if (loop.low < beta && !stopped_)
            searchSacrifices(moves.data(), tableMove, loop);
    }
    if (stopped_ || !tabled)
        return loop.best;

    if (loop.best <= alpha)
        entry.upper = std::min<std::int32_t>(entry.upper, loop.best);
    else if (loop.best >= beta)
        entry.lower = std::max<std::int32_t>(entry.lower, loop.best);
    else
        entry.lower = entry.upper = loop.best;
    // A node whose every move a bound settled keeps the move it had.
    if (loop.bestMove >= 0)
        entry.move = position_.keyLine(loop.bestMove, symmetry, swapped);
    turnedAway_ += table_.store(key, entry, nodes_ - nodesBefore) ? 1 : 0;
    return loop.best;
}

// Each move in turn until one reaches beta: a capture keeps the move, any other hands the
// negated window to the other side.
void SolverSearch::searchMoves(const std::uint8_t* moves, std::int32_t count, MoveLoop& loop) {
    for (std::int32_t k = 0; k < count && loop.low < loop.beta; ++k) {
        const std::int32_t line = moves[k];
        const std::int32_t won = position_.play(line);
        const std::int32_t value = won > 0 ? won + search(loop.low - won, loop.beta - won)
                                           : -search(-loop.beta, -loop.low);
        position_.undo(line);
        if (stopped_)
            return;
        if (value > loop.best) {
            loop.best = value;
            loop.bestMove = line;
            loop.low = std::max(loop.low, value);
        }
    }
}

// The sacrifices, the fewest quads first. A line that hands over k quads is worth at most
// left − 2k, the other side taking them all and the rest going either way: once that is no
// more than alpha, this and every later one fails low, and the node's bound takes it in.
void SolverSearch::searchSacrifices(std::uint8_t* moves, std::int32_t tableMove, MoveLoop& loop) {
    std::array<std::uint8_t, SolverGeometry::kMaxLines> handed;
    const std::int32_t count = sacrifices(moves, handed.data(), tableMove);
    const std::int32_t left = position_.quadsLeft();
    for (std::int32_t k = 0; k < count && loop.low < loop.beta; ++k) {
        const std::int32_t most = left - 2 * handed[std::size_t(k)];
        if (most <= loop.low) {
            loop.best = std::max(loop.best, most);
            return;
        }
        searchMoves(moves + k, 1, loop);
        if (stopped_)
            return;
    }
}

// With quads open for capture: every capture, and the one quiet move that rule 3 leaves for
// each of them, if it is the same for all.
std::int32_t SolverSearch::captureChoices(std::uint8_t* moves) const {
    std::int32_t count = 0;
    std::int32_t decline = -2; // −2: none seen yet; −1: none left
    for (std::uint64_t open = position_.threeSided(); open != 0; open &= open - 1) {
        const std::int32_t quad = std::countr_zero(open);
        moves[count++] = std::uint8_t(position_.missingSide(quad));
        const std::int32_t own = solver_rules::declineMove(position_, quad);
        decline = decline == -2 || decline == own ? own : -1;
    }
    if (decline >= 0)
        moves[count++] = std::uint8_t(decline);
    return count;
}

// The lines of the quads with two sides drawn: those that hand quads over.
std::uint64_t SolverSearch::handingLines() const {
    const SolverGeometry& geometry = position_.geometry();
    std::uint64_t lines = 0;
    for (std::int32_t quad = 0; quad < geometry.quadCount; ++quad)
        if (position_.sides(quad) == 2)
            lines |= geometry.quadLines[std::size_t(quad)];
    return lines & position_.undrawn();
}

// The table's move, then the lines that give nothing away, nearest the centre first.
std::int32_t SolverSearch::safeMoves(std::uint8_t* moves, std::int32_t tableMove) const {
    const SolverGeometry& geometry = position_.geometry();
    const std::uint64_t undrawn = position_.undrawn();
    std::int32_t count = 0;
    if (tableMove >= 0 && (undrawn & bitOf(tableMove)) != 0)
        moves[count++] = std::uint8_t(tableMove);
    const std::uint64_t safe = undrawn & ~handingLines() & ~(tableMove >= 0 ? bitOf(tableMove) : 0);
    const std::int32_t first = count;
    for (std::int32_t k = 0; k < geometry.lineCount; ++k) {
        const std::int32_t line = geometry.centreOrder[std::size_t(k)];
        if ((safe & bitOf(line)) != 0)
            moves[count++] = std::uint8_t(line);
    }
    // A helper starts further down the list, where the nodes are big enough to share.
    if (variant_ > 0 && count - first > 1 && std::popcount(undrawn) >= kVariedLines)
        std::rotate(moves + first, moves + first + variant_ % (count - first), moves + count);
    return count;
}

// The quads that drawing line hands over along the chain beyond quad (two sides drawn): quad
// and each quad with two sides drawn that follows it, up to the ground, a quad with fewer
// sides or one counted already (round a loop). Each is the other side's to capture in turn.
std::int32_t SolverSearch::chainBeyond(std::int32_t line, std::int32_t quad,
                                       std::uint64_t& counted) const {
    const SolverGeometry& geometry = position_.geometry();
    std::int32_t count = 0;
    std::uint64_t used = bitOf(line);
    while (quad != SolverGeometry::kGround && position_.sides(quad) == 2 &&
           (counted >> quad & 1) == 0) {
        ++count;
        counted |= std::uint64_t(1) << quad;
        const std::uint64_t rest =
            geometry.quadLines[std::size_t(quad)] & position_.undrawn() & ~used;
        if (rest == 0)
            break; // round a loop back to line
        const std::int32_t next = std::countr_zero(rest);
        used |= bitOf(next);
        quad = geometry.across(next, quad);
    }
    return count;
}

// The lines that hand quads over, the fewest first, but for the table's move (tried already).
std::int32_t SolverSearch::sacrifices(std::uint8_t* moves, std::uint8_t* handed,
                                      std::int32_t tableMove) const {
    const SolverGeometry& geometry = position_.geometry();
    const std::uint64_t handing = handingLines() & ~(tableMove >= 0 ? bitOf(tableMove) : 0);
    std::array<std::uint16_t, SolverGeometry::kMaxLines> given; // quads handed over, line
    std::int32_t count = 0;
    for (std::uint64_t rest = handing; rest != 0; rest &= rest - 1) {
        const std::int32_t line = std::countr_zero(rest);
        std::int32_t quads = 0;
        std::uint64_t counted = 0;
        for (const std::int8_t quad : geometry.lineQuads[std::size_t(line)])
            quads += chainBeyond(line, quad, counted);
        const std::uint16_t entry = std::uint16_t(quads << 8 | line);
        std::int32_t place = count++;
        for (; place > 0 && given[std::size_t(place - 1)] >> 8 > quads; --place)
            given[std::size_t(place)] = given[std::size_t(place - 1)];
        given[std::size_t(place)] = entry;
    }
    for (std::int32_t k = 0; k < count; ++k) {
        moves[k] = std::uint8_t(given[std::size_t(k)] & 0xFF);
        handed[k] = std::uint8_t(given[std::size_t(k)] >> 8);
    }
    return count;
}

} // namespace lattix
