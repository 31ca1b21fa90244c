#include "analyse/review_report.h"

#include <string_view>
#include <vector>

#include "analyse/json_object.h"
#include "board/text_pieces.h"

namespace lattix::analyse {

namespace {

std::string joined(std::span<const std::string> texts, std::string_view comma) {
    std::string result;
    for (const std::string& text : texts)
        result.append(result.empty() ? "" : comma).append(text);
    return result;
}

std::string reviewJson(const MoveReview& review) {
    JsonObject line("review");
    line.number("ply", review.ply).number("player", review.player).text("move", review.move);
    if (review.known()) {
        line.number("before", review.boxesBefore())
            .number("after", review.boxesAfter())
            .number("loss", review.boxesLost());
    } else {
        line.null("before").null("after").null("loss");
    }
    std::vector<std::string> best;
    for (const std::string& move : review.best)
        best.push_back(JsonObject::quoted(move));
    line.raw("best", join({"[", joined(best, ","), "]"}))
        .flag("exact", review.certainty == Certainty::exact);
    if (review.known())
        line.number("depth", review.depth);
    else
        line.null("depth");
    return line.str();
}

std::string summaryJson(const PlayerSummary& summary) {
    return JsonObject("summary")
        .number("player", summary.player)
        .number("moves", summary.moves)
        .number("errors", summary.errors)
        .number("given", summary.givenAway)
        .number("estimated", summary.estimated)
        .number("unknown", summary.unknown)
        .str();
}

} // namespace

std::string formatReview(const MoveReview& review) {
    const std::string start =
        join({"ply=", std::to_string(review.ply), " player=", std::to_string(review.player),
              " move=", review.move});
    if (!review.known())
        return join({start, " before=? after=? loss=? best=? unknown"});
    const bool estimate = review.certainty == Certainty::estimate;
    return join({start, " before=", std::to_string(review.boxesBefore()), " after=",
                 std::to_string(review.boxesAfter()), " loss=", std::to_string(review.boxesLost()),
                 " best=", joined(review.best, ","), " ", certaintyWord(review.certainty),
                 estimate ? " depth=" : "", estimate ? std::to_string(review.depth) : ""});
}

std::string formatSummary(const PlayerSummary& summary) {
    return join({"summary player=", std::to_string(summary.player), " moves=",
                 std::to_string(summary.moves), " errors=", std::to_string(summary.errors),
                 " given=", std::to_string(summary.givenAway), " estimated=",
                 std::to_string(summary.estimated), " unknown=", std::to_string(summary.unknown)});
}

void reviewRecord(Engine& engine, const GameRecord& record, std::int32_t timeMs, bool json,
                  std::ostream& out) {
    // The review solves from the game's end back: its moves are printed once all are reviewed.
    const std::vector<MoveReview> reviews = reviewGame(engine, record, timeMs);
    for (const MoveReview& review : reviews)
        out << (json ? reviewJson(review) : formatReview(review)) << '\n';
    for (const PlayerSummary& summary : summarise(reviews))
        out << (json ? summaryJson(summary) : formatSummary(summary)) << std::endl;
}

} // namespace lattix::analyse
