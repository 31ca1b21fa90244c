#include "analyse/report.h"

#include <cstdlib>
#include <string_view>

#include "analyse/json_object.h"
#include "board/text_pieces.h"

namespace lattix::analyse {

std::string moveText(const Board& board, std::int32_t line) {
    if (line < 0 || line >= board.lineCount())
        return "-";
    return board.lineToText(line);
}

std::string formatIteration(const Board& board, const Iteration& iteration) {
    return join(
        {"depth=", std::to_string(iteration.depth), " best=", std::to_string(iteration.bestMove),
         " move=", moveText(board, iteration.bestMove), " value=", std::to_string(iteration.value),
         " last=", std::to_string(iteration.lastValue), " leaves=",
         std::to_string(iteration.leafCount), " nodes=", std::to_string(iteration.nodeCount),
         " ms=", std::to_string(iteration.elapsed)});
}

std::string formatResult(const Board& board, const ThinkResult& result) {
    return join(
        {"result=", std::to_string(result.bestMove), " move=", moveText(board, result.bestMove),
         " depth=", std::to_string(result.depth), " leaves=", std::to_string(result.leafCount),
         " nodes=", std::to_string(result.nodeCount), " ms=", std::to_string(result.elapsed)});
}

std::string marginWords(std::int32_t margin) {
    if (margin == 0)
        return "draw";
    return join({margin > 0 ? "wins by " : "loses by ", std::to_string(std::abs(margin))});
}

void Report::write(const std::string& line) {
    out_ << line << std::endl;
}

void Report::iteration(const Board& board, const Iteration& iteration) {
    if (!json_) {
        write(formatIteration(board, iteration));
        return;
    }
    write(JsonObject("iteration")
              .number("depth", iteration.depth)
              .number("best", iteration.bestMove)
              .text("move", moveText(board, iteration.bestMove))
              .number("value", iteration.value)
              .number("last", iteration.lastValue)
              .number("leaves", iteration.leafCount)
              .number("nodes", iteration.nodeCount)
              .number("ms", iteration.elapsed)
              .str());
}

void Report::result(const Board& board, const ThinkResult& result) {
    if (result.solved)
        exact(board, result);
    if (!json_) {
        write(formatResult(board, result));
        return;
    }
    write(JsonObject("result")
              .number("result", result.bestMove)
              .text("move", moveText(board, result.bestMove))
              .number("depth", result.depth)
              .number("leaves", result.leafCount)
              .number("nodes", result.nodeCount)
              .number("ms", result.elapsed)
              .str());
}

void Report::exact(const Board& board, const ThinkResult& result) {
    const std::string text = moveText(board, result.bestMove);
    if (!json_) {
        write(join({"exact=", marginWords(result.margin), " margin=", std::to_string(result.margin),
                    " move=", text}));
        return;
    }
    write(JsonObject("exact")
              .text("result", marginWords(result.margin))
              .number("margin", result.margin)
              .text("move", text)
              .str());
}

void Report::moveValues(const Board& board, const MoveValues& values, bool solved) {
    if (solved)
        solve(board, values);
    // The first is the plain search's choice only when every value is known.
    for (std::size_t k = 0; k < values.moves.size(); ++k)
        move(board, values.moves[k], k == 0 && values.complete());
    totals(values);
}

// At the depth of every free line each leaf is the end of the game, where the value is
// 100 times the lead; without a move the position's own score is the margin.
void Report::solve(const Board& board, const MoveValues& values) {
    const bool known = values.complete();
    std::int32_t margin = 0;
    if (values.moves.empty()) {
        const std::int32_t mover = board.current();
        margin = board.score(mover) - board.score(1 - mover);
    } else if (known) {
        margin = values.moves.front().value / 100;
    }
    std::string keep;
    std::string keepJson = "[";
    for (std::int32_t k = 0; known && k < values.bestCount(); ++k) {
        const std::string text = moveText(board, values.moves[std::size_t(k)].line);
        // Appended piece by piece: GCC 12 at -O3 warns of an overlap in "," + text.
        const char* comma = k == 0 ? "" : ",";
        keep.append(comma).append(text);
        keepJson.append(comma).append(JsonObject::quoted(text));
    }
    keepJson += "]";
    if (!json_) {
        write(known ? join({"solve=", marginWords(margin), " margin=", std::to_string(margin),
                            " keep=", keep})
                    : std::string("solve=unknown: the time ran out"));
        return;
    }
    JsonObject line("solve");
    line.text("result", known ? marginWords(margin) : "unknown");
    if (known)
        line.number("margin", margin);
    else
        line.null("margin");
    write(line.raw("keep", keepJson).str());
}

void Report::move(const Board& board, const MoveValue& move, bool pick) {
    const std::string text = moveText(board, move.line);
    if (!json_) {
        write(join({"move=", text, " line=", std::to_string(move.line), " value=",
                    move.known ? std::to_string(move.value) : "?", pick ? " pick" : ""}));
        return;
    }
    JsonObject line("move");
    line.text("move", text).number("line", move.line);
    if (move.known)
        line.number("value", move.value);
    else
        line.null("value");
    write(line.flag("pick", pick).str());
}

void Report::totals(const MoveValues& values) {
    std::int32_t known = 0;
    for (const MoveValue& move : values.moves)
        known += move.known;
    const std::int32_t count = std::int32_t(values.moves.size());
    if (!json_) {
        write(join(
            {"analysis depth=", std::to_string(values.depth), " moves=", std::to_string(count),
             " known=", std::to_string(known), " leaves=", std::to_string(values.leafCount),
             " nodes=", std::to_string(values.nodeCount), " ms=", std::to_string(values.elapsed)}));
        return;
    }
    write(JsonObject("analysis")
              .number("depth", values.depth)
              .number("moves", count)
              .number("known", known)
              .number("leaves", values.leafCount)
              .number("nodes", values.nodeCount)
              .number("ms", values.elapsed)
              .str());
}

} // namespace lattix::analyse
