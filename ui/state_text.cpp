#include "ui/state_text.h"

#include <cstdlib>

#include "board/text_pieces.h"

namespace lattix {

namespace {

// " (text)", or nothing for no text.
std::string inBrackets(std::string_view text) {
    return text.empty() ? std::string() : join({" (", text, ")"});
}

std::string playerName(std::int32_t player) {
    return join({"P", std::to_string(player + 1)});
}

std::string colourOf(std::int32_t player) {
    return player == 0 ? "amber" : "blue";
}

// "you" or "computer" for a side, when the computer plays one.
std::string sideWord(std::int32_t player, std::int32_t aiPlayer) {
    if (aiPlayer < 0)
        return {};
    return player == aiPlayer ? "computer" : "you";
}

// "P1 wins by 2 (you)", "draw".
std::string resultWords(const ShownGame& game) {
    const std::int32_t lead = game.standing.scores[0] - game.standing.scores[1];
    if (lead == 0)
        return "draw";
    const std::int32_t winner = lead > 0 ? 0 : 1;
    return join({playerName(winner), " wins by ", std::to_string(std::abs(lead)),
                 inBrackets(sideWord(winner, game.aiPlayer))});
}

// "P2 to move (computer, thinking)".
std::string toMoveWords(const ShownGame& game) {
    const std::int32_t mover = game.standing.toMove;
    std::string note = sideWord(mover, game.aiPlayer);
    if (game.thinking)
        note.append(note.empty() ? "thinking" : ", thinking");
    return join({playerName(mover), " to move", inBrackets(note)});
}

bool over(const ShownGame& game) {
    return game.standing.freeLines == 0;
}

} // namespace

std::string scoreLine(const ShownGame& game) {
    return join({"P1 ", std::to_string(game.standing.scores[0]), " · P2 ",
                 std::to_string(game.standing.scores[1]), " — ",
                 over(game) ? resultWords(game) : toMoveWords(game)});
}

std::string titleLine(const ShownGame& game) {
    return join({"Lattix AI — P1 ", std::to_string(game.standing.scores[0]), " : ",
                 std::to_string(game.standing.scores[1]), " P2 — ",
                 over(game) ? resultWords(game) : toMoveWords(game)});
}

std::string sidesLine(std::int32_t aiPlayer) {
    if (aiPlayer < 0)
        return "P1 amber · P2 blue · the computer plays neither (Ai Do Move)";
    const std::int32_t human = 1 - aiPlayer;
    return join({"You: ", playerName(human), ", ", colourOf(human),
                 " · Computer: ", playerName(aiPlayer), ", ", colourOf(aiPlayer)});
}

std::string boardDescription(const ShownGame& game) {
    const std::string dots = std::to_string(game.size);
    return join(
        {"Board of ", dots, " by ", dots, " dots. Score: P1 ",
         std::to_string(game.standing.scores[0]), ", P2 ", std::to_string(game.standing.scores[1]),
         ". ", over(game) ? join({"Game over: ", resultWords(game)}) : toMoveWords(game), ".",
         game.lastMove.empty() ? " No move yet." : join({" Last move ", game.lastMove, "."})});
}

ShownGame shownGame(const Game& game) {
    ShownGame shown;
    game.readDisplay([&](const Display& display) {
        shown.size = display.view.size();
        if (display.lastMove >= 0)
            shown.lastMove = display.view.lineToText(display.lastMove);
    });
    shown.standing = game.standing();
    shown.aiPlayer = game.aiPlayer();
    shown.thinking = game.thinking();
    return shown;
}

std::string hintLine(const Hint& hint, std::int32_t player) {
    if (hint.line < 0)
        return "Hint: no move found in the time";
    const std::string start = join({"Hint for ", playerName(player), ": ", hint.move});
    if (!hint.exact)
        return join({start, " (the choice of a search of depth ", std::to_string(hint.depth), ")"});
    const std::int32_t margin = hint.value / 100;
    const std::string result = margin == 0  ? std::string("draws")
                               : margin > 0 ? join({"wins by ", std::to_string(margin)})
                                            : join({"loses by ", std::to_string(-margin)});
    return join({start, ", ", result, " with best play"});
}

} // namespace lattix
