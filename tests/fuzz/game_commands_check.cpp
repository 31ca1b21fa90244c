// The game under a script of commands, one per line. The first character of a line picks the
// command and the rest of the line is its argument:
//   n<text>  "New Game" with the size field holding text
//   m<text>  "Exec Move" with the move field holding text
//   u        "Undo move"
//   a<text>  "Ai Do Move", with the depth field set to the first number in text mod 4 and the
//            time field to the second mod 21 (milliseconds); a missing number counts as 0,
//            and a 0 refuses the turn
//   d        the debug button
//   x        "Perfect endgame": the exact endgame switched on or off
// Other lines do nothing. After a command the script waits until the computer is idle and
// checks the game; a line that starts with '!' goes on to the next command at once instead, so
// that it may arrive while the computer thinks.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "ai/search/searcher.h"
#include "game/game.h"
#include "tests/fuzz/checks.h"
#include "tests/fuzz/property.h"
#include "tests/fuzz/recording_window.h"
#include "tests/support/board_state.h"
#include "ui/decimal_text.h"

namespace lattix::fuzz {

namespace {

using test::BoardState;
using test::stateOf;

constexpr auto kTurnBound = std::chrono::seconds(60);
constexpr std::size_t kFieldLength = 19; // what the window reads of an edit field

struct Command {
    char kind;
    std::string_view argument;
    bool waits;
};

std::vector<Command> parseScript(std::string_view script) {
    std::vector<Command> commands;
    while (!script.empty()) {
        const std::size_t end = script.find('\n');
        std::string_view line = script.substr(0, end);
        script = end == std::string_view::npos ? std::string_view() : script.substr(end + 1);
        const bool waits = !line.starts_with('!');
        if (!waits)
            line.remove_prefix(1);
        if (!line.empty())
            commands.push_back({line[0], line.substr(1), waits});
    }
    return commands;
}

// The first two runs of digits in text, each kept below a million so that it cannot overflow;
// 0 when absent.
std::pair<std::int32_t, std::int32_t> twoNumbers(std::string_view text) {
    std::int32_t numbers[2] = {0, 0};
    std::size_t i = 0;
    for (std::int32_t& number : numbers) {
        while (i < text.size() && !(text[i] >= '0' && text[i] <= '9'))
            ++i;
        for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
            number = (number * 10 + (text[i] - '0')) % 1'000'000;
    }
    return {numbers[0], numbers[1]};
}

// The result message that the end of the game must show, as the game words it.
std::string expectedResult(const Board& board, std::int32_t aiPlayer) {
    const std::int32_t half = board.quadCount() / 2;
    const bool even = board.quadCount() % 2 == 0;
    if (aiPlayer == -1) {
        if (even && board.score(0) == half)
            return "   Draw   ";
        const std::int32_t winner = board.score(1) > board.score(0) ? 1 : 0;
        return "   P" + std::to_string(winner + 1) + " wins with " +
               std::to_string(board.score(winner)) + " quads   ";
    }
    const std::int32_t mine = board.score(aiPlayer);
    if (mine > half)
        return "   I win >:)   ";
    if (even && mine == half)
        return "   Draw :/   ";
    return "   You win :(   ";
}

bool isResult(std::string_view status) {
    for (const char* result :
         {"   Draw   ", "   I win >:)   ", "   Draw :/   ", "   You win :(   "})
        if (status == result)
            return true;
    return matchesFormat(status, "   P%i wins with %i quads   ");
}

// The whole set of status texts, including those that only show while the computer thinks.
bool isStatusText(std::string_view status) {
    return status.empty() || status == "   Ai thinking !!!!   " || status == "AI-Errored" ||
           isResult(status) || matchesFormat(status, "chains: %i") ||
           matchesFormat(status, "time:%i") ||
           matchesFormat(status, "l:%i\nn:%i\na:%i\nd:%i\nt:%i") ||
           matchesFormat(status, "l:%i\nn:%i\na:%i\nd:%i\nt:%i\nx:%i");
}

// The threads of this process as the kernel lists them, so that a thread counts until it has
// really ended; 0 where there is no such list.
std::size_t threadCount() {
    std::error_code error;
    std::size_t count = 0;
    for (std::filesystem::directory_iterator task("/proc/self/task", error), end;
         !error && task != end; task.increment(error))
        ++count;
    return count;
}

class Session {
  public:
    void run(const Command& command) {
        context_ = "after '" + std::string(1, command.kind) + "' \"" +
                   std::string(command.argument) + "\": ";
        const bool idleBefore = !game_.thinking(); // only this thread can start a turn
        const std::optional<BoardState> before =
            idleBefore ? std::optional<BoardState>(stateOf(game_.board())) : std::nullopt;
        const std::string statusBefore = game_.status();
        const std::size_t movesBefore = window_.moves().size();
        const std::int32_t aiBefore = game_.aiPlayer();

        refusal_ = Refusal::none;
        issue(command);
        const std::string status = game_.status();
        if (!isStatusText(status))
            broken("status \"" + status + "\"");
        if (!command.waits)
            return;
        waitUntilIdle();
        checkIdle();
        if (before)
            checkOutcome(command, *before, statusBefore, movesBefore, aiBefore);
    }

  private:
    void issue(const Command& command) {
        switch (command.kind) {
        case 'n':
            refusal_ = game_.newGame(fieldNumber(command.argument));
            break;
        case 'm':
            window_.expectTyped(command.argument);
            refusal_ = game_.humanMove(command.argument);
            break;
        case 'u':
            game_.undoMove();
            break;
        case 'a': {
            const auto [depth, time] = twoNumbers(command.argument);
            window_.setLimits(depth % 4, time % 21);
            refusal_ = game_.startAi();
            break;
        }
        case 'd':
            game_.debug = !game_.debug;
            break;
        case 'x':
            switchExactEndgame();
            break;
        }
    }

    // Between turns the switch takes; while the computer thinks it is refused, and the engine
    // stays as it was.
    void switchExactEndgame() {
        const bool was = game_.exactEndgame();
        const bool idle = !game_.thinking(); // only this thread can start a turn
        const bool switched = game_.useExactEndgame(!was);
        expect(game_.exactEndgame() == (switched ? !was : was), "the switch said otherwise");
        expect(switched || !idle, "the switch was refused between turns");
    }

    static std::int32_t fieldNumber(std::string_view text) {
        return parseDecimal(text.substr(0, kFieldLength));
    }

    [[noreturn]] void broken(const std::string& what) const { fail(context_ + what); }
    void expect(bool holds, const char* what) const {
        if (!holds)
            broken(what);
    }

    void waitUntilIdle() {
        const auto deadline = std::chrono::steady_clock::now() + kTurnBound;
        while (game_.thinking()) {
            expect(std::chrono::steady_clock::now() < deadline, "the turn never ended");
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    // What holds whenever the computer is idle, whatever came before.
    void checkIdle() {
        for (const std::string& fault : window_.takeFaults())
            broken(fault);
        const Board& board = game_.board();
        requireConsistent(board);
        checkMoveList(board);

        expect(game_.engine().searcher().moveTop == 0, "the search left its move stack in use");
        const std::int32_t aiPlayer = game_.aiPlayer();
        expect(aiPlayer >= -1 && aiPlayer <= 1, "aiPlayer out of range");

        const std::string status = game_.status();
        if (isResult(status))
            expect(board.freeCount() == 0 && status == expectedResult(board, aiPlayer),
                   "a result that is not this board's");
        else if (status == "AI-Errored")
            expect(board.freeCount() > 0, "AI-Errored on a finished game");
        else if (!status.empty() &&
                 !(matchesFormat(status, "chains: %i") && !status.starts_with("chains: -")))
            broken("idle status \"" + status + "\"");

        game_.readDisplay([&](const Display& display) {
            const BoardState view = stateOf(display.view);
            const BoardState shown = stateOf(board);
            expect(view.lineOwners == shown.lineOwners && view.quadOwners == shown.quadOwners,
                   "the view is not the board");
            for (std::int32_t i = 0; i < board.lineCount(); ++i)
                expect(display.view.lines()[i].base == board.lines()[i].base,
                       "the view's ordering bases are not the board's");
            expect(display.lastMove == board.lastMove(), "the shown last move is not the board's");
            expect(display.status == status, "the shown status is not the status");
        });
    }

    // One entry per move, oldest first: the human's text as typed, the computer's as written.
    void checkMoveList(const Board& board) {
        const std::vector<RecordingWindow::Move> moves = window_.moves();
        if (std::int32_t(moves.size()) != board.historyCount())
            broken("the move list has " + std::to_string(moves.size()) + " entries for " +
                   std::to_string(board.historyCount()) + " moves");
        for (std::size_t k = 0; k < moves.size(); ++k) {
            const std::int32_t line = board.history()[k];
            const bool names = moves[k].typed ? board.lineFromText(moves[k].text) == line
                                              : moves[k].text == board.lineToText(line);
            if (!names)
                broken("move list entry \"" + moves[k].text + "\" for line " +
                       std::to_string(line));
        }
    }

    // What the command itself must have done, when it was given while the computer was idle.
    void checkOutcome(const Command& command, const BoardState& before,
                      const std::string& statusBefore, std::size_t movesBefore,
                      std::int32_t aiBefore) {
        const Board& board = game_.board();
        const BoardState after = stateOf(board);
        const std::int32_t aiPlayer = game_.aiPlayer();
        const std::string status = game_.status();
        const auto kept = [](const std::vector<std::int32_t>& older,
                             const std::vector<std::int32_t>& newer) {
            return older.size() <= newer.size() &&
                   std::equal(older.begin(), older.end(), newer.begin());
        };
        switch (command.kind) {
        case 'n': {
            const std::int32_t size = fieldNumber(command.argument);
            if (size >= 2 && size <= 26)
                expect(board.size() == size && board.historyCount() == 0 && aiPlayer == -1 &&
                           refusal_ == Refusal::none,
                       "no new game of the size asked for");
            else
                expect(after == before && refusal_ == Refusal::badSize,
                       "a size off the range changed the board or was not refused");
            expect(status.empty(), "New Game left a status");
            break;
        }
        case 'm': {
            Board replay(before.size);
            for (const std::int32_t line : before.history)
                replay.play(line);
            const std::int32_t line = replay.lineFromText(command.argument);
            if (line < 0 || line >= replay.lineCount() || replay.lines()[line].isDrawn()) {
                expect(after == before && status == statusBefore &&
                           window_.moves().size() == movesBefore,
                       "a move that names no free line changed the game");
                expect(refusal_ == (line < 0 ? Refusal::noLine : Refusal::drawnLine),
                       "a move that names no free line was refused for another reason");
                break;
            }
            const std::size_t played = before.history.size();
            expect(kept(before.history, after.history) && after.history.size() > played &&
                       after.history[played] == line && window_.moves()[played].typed,
                   "the free line was not played as typed");
            replay.play(line);
            if (replay.current() == aiPlayer)
                break; // the computer's turn followed
            expect(after.history.size() == played + 1, "the computer moved out of turn");
            if (board.freeCount() == 0)
                expect(status == expectedResult(board, aiPlayer), "the last move shows no result");
            else if (game_.debug)
                expect(status == "chains: " + std::to_string(board.chainCount()),
                       "a move with debug on does not show the chains");
            else
                expect(status == statusBefore, "a move with debug off changed the status");
            break;
        }
        case 'u':
            if (before.history.empty())
                expect(after == before && status == statusBefore, "an undo with no move");
            else
                expect(after.history.size() + 1 == before.history.size() &&
                           kept(after.history, before.history) && status.empty(),
                       "the undo did not take back exactly the newest line");
            break;
        case 'a': {
            const auto [depth, time] = twoNumbers(command.argument);
            const Refusal limits = searchLimitsRefusal(depth % 4, time % 21);
            expect(refusal_ == limits, "the turn was refused for another reason");
            if (limits != Refusal::none) {
                expect(after == before && status == statusBefore && aiPlayer == aiBefore &&
                           window_.moves().size() == movesBefore,
                       "a turn with no search limits changed the game");
                break;
            }
            expect(aiPlayer == before.current, "the computer took the wrong side");
            expect(kept(before.history, after.history), "the turn changed earlier moves");
            expect(board.current() != aiPlayer || isResult(status) || status == "AI-Errored",
                   "the turn ended with the computer to move and no reason shown");
            break;
        }
        }
    }

    RecordingWindow window_; // constructed first: the game calls it while it is built
    Game game_{window_};
    std::string context_;
    Refusal refusal_ = Refusal::none; // what the last command gave
};

} // namespace

void checkGameCommands(std::string_view script) {
    const std::vector<Command> commands = parseScript(script);
    // Some runtimes, ThreadSanitizer's among them, start a helper thread of their own along with
    // the first thread of the process: one thread started and joined first puts it in the count.
    static std::once_flag helpersStarted;
    std::call_once(helpersStarted, [] { std::thread([] {}).join(); });
    const std::size_t threadsBefore = threadCount();
    {
        Session session;
        for (const Command& command : commands)
            session.run(command);
        // A last command that did not wait leaves the game to be destroyed while it may think.
    }
    // Every thread that the game started, the detached search timers included, must end once
    // the game is gone. Waiting for them also keeps a timer that is still on its way out from
    // looking like a leak to the fuzzer's leak check after the input.
    const auto deadline = std::chrono::steady_clock::now() + kTurnBound;
    while (threadCount() > threadsBefore) {
        if (std::chrono::steady_clock::now() >= deadline)
            fail("a thread of the game outlived it");
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

} // namespace lattix::fuzz
