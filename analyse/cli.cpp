/*
 * Runs the program for one command line and turns the outcome into an exit status. run has the
 * arguments parsed, then sends the request down one path: usage, version, benchmark, list of
 * positions or single position. The single path plays the position on a board before it builds the
 * engine, so a bad move or record is reported before its search tables and threads are set up.
 * Results go to out and complaints to err, and an exception from the chosen path ends in run as a
 * message and a status.
 */
#include "analyse/cli.h"

#include <chrono>
#include <cstdio>
#include <exception>
#include <iostream>
#include <new>

#include "analyse/position_list.h"
#include "analyse/report.h"
#include "analyse/review_report.h"
#include "board/failure.h"
#include "game/game_record.h"
#include "yardstick/bench_positions.h"
#include "yardstick/reference_engine.h"

namespace lattix::analyse {

namespace {

constexpr std::string_view kProgram = "lattix-analyse";

// --table-mib's lines of the usage, its sizes the plan's.
std::string tableHelp() {
    const TableSizeRange sizes = defaultTableSizes();
    return "  --table-mib M  the table's size in MiB, " + std::to_string(kMinTableMebibytes) +
           " to " + std::to_string(kMaxTableMebibytes) +
           ", rounded down to a power of\n             two (default: sized for the board and the "
           "threads, " +
           std::to_string(sizes.least) + " to " + std::to_string(sizes.most) +
           "); the exact\n             solver's table grows from " +
           std::to_string(kSolverStartMebibytes) + " MiB as a solve needs it, up to " +
           std::to_string(solverMostMebibytes()) + " MiB here,\n             unless M is given";
}

} // namespace

// Raw string literals print as they stand, line breaks included. tableHelp() is spliced in between
// because its figures come from constants and functions. Figures elsewhere in the text, such as 2
// to 26 dots, 1 to 1024 threads and 3600000 milliseconds, are typed in and must be changed by hand
// along with kMaxSize, kMaxThreads or kDefaultTimeMs.
std::string usage() {
    return R"(Usage: lattix-analyse [--time MS] [--no-table] [--json] [--exact-endgame] SIZE DEPTH [MOVE...]
       lattix-analyse --moves [--time MS] [--no-table] [--json] SIZE DEPTH [MOVE...]
       lattix-analyse --solve [--time MS] [--no-table] [--json] SIZE [MOVE...]
       lattix-analyse --moves | --solve [--time MS] [--no-table] --positions FILE
       lattix-analyse --review [--time MS] [--no-table] [--json] --game FILE
       lattix-analyse --bench [--no-table | --reference]
With --game FILE in place of SIZE and the MOVEs, the position is the last one of a game
record (- reads the record from standard input). Every form takes --threads N and
--table-mib M as well.

Plays the moves on a fresh board of SIZE x SIZE dots, lets the computer take the side
to move and runs one search of at most DEPTH iterations.

  SIZE       dots on each side, 2 to 26
  DEPTH      the depth limit of the search
  MOVE       a free line: its move text as the game writes it (A1-B1, A1-A2) or its
             decimal line index; played in order from the fresh board
  --time MS  the time limit in milliseconds (default 3600000); a negative limit is no
             time at all, the same as 0: no iteration completes
  --no-table search without the transposition table: the same best moves and values,
             and the leaves and nodes of the search as the game first had it
  --moves    the value of every free line at DEPTH (at least 1) instead of one search
  --solve    the same at the depth of every line left: the exact result of the game
  --review   how much each move of the game of --game gave away (see below); --time
             is then the time for each position (default 2000)
  --game F   the position of the game record F; man lattix-analyse describes the
             format
  --positions F  with --moves or --solve, every position of the list F (- reads it
             from standard input), one engine warm across them: each line holds
             what follows the options of a single run (SIZE [DEPTH] MOVE...), blank
             lines and text from a # on skipped; see below
  --json     the same results as one JSON object a line
  --exact-endgame  the exact solver works beside the search, on half the threads, the
             search keeping half its table; when it proves the result in time, the
             move is its first best one in the search's order, and a line before the
             result says so:
               exact=wins by 2 margin=2 move=TEXT
  --threads N  search with N threads, 1 to 1024, at most two for each hardware
             thread it may run on (default: one for each); the others search moves that the main thread shares out, and it takes
             their results in the order of one thread, so the moves and values are
             those of one thread; the leaves and nodes of the result line are the sums
             over all threads (those of the iteration lines, the main thread's). --moves
             and --solve share the moves out among the N threads: the same values
             whatever N is.
)" + tableHelp() +
           R"(
  --help     this text
  --version  the program's version

After each completed iteration one line:
  depth=D best=B move=TEXT value=V last=L leaves=X nodes=Y ms=T
B is the best root move (line index), V the value of the root, L the value of the last
root move, X and Y the leaves and nodes counted since the search began, T milliseconds.
An iteration cut short by the time limit prints nothing. Last, the line returned:
  result=B move=TEXT depth=D leaves=X nodes=Y ms=T
TEXT is "-" when B is not a line of the board. On a full board every iteration is a
single leaf and the result is the search's earlier best move, 0, a drawn line.

--moves searches each free line on its own until its value is certain, so each value is
the exact value of the search to DEPTH for the side to move (100 a quad of lead, plus the
chains count), and prints one line a move, best first, equal values in the order the
search tries them, then the totals:
  move=TEXT line=B value=V [pick]
  analysis depth=D moves=N known=K leaves=X nodes=Y ms=T
pick marks the move that the plain search plays at DEPTH. The time limit holds for all
the searches together; a move whose search it cut short shows value=? and comes last.
--solve first prints the exact result for the side to move, counting the quads won
already, and the moves that keep it:
  solve=loses by 3 margin=-3 keep=A1-B1,B1-C1,...
and then every move's line as --moves does, its value 100 times its margin.

--positions prints one JSON line for each position of its list, in order, as soon as it is
found; lines holds the objects that --json prints for it alone, or error takes its place
for a line that names no position, and the list goes on (the status is then 1):
  {"type":"position","input_line":N,"position":"WORDS","lines":[...]}
--time is then the time for each position.

--review values every move of the record's last game from the position it was played
from, for the player who moved, in boxes with best play to the end, and prints one line a
move, then a summary line for each player:
  ply=3 player=2 move=B1-C1 before=2 after=-1 loss=3 best=A1-A2,C1-C2 exact
  summary player=2 moves=12 errors=1 given=3 estimated=0 unknown=0
before is the margin the mover could have kept, after the margin the move keeps (a capture
keeps the move, so both are the mover's), loss the difference, best the moves that keep
before. The positions are solved from the game's end back with one table, each with three
quarters of its time and what the solves after it left (up to eight times that); from the
first that cannot be solved back to the start, the deepest search that finishes in the last
quarter of a position's time gives an estimate ("estimate depth=D", its margins rounded to
whole boxes); when none does, the numbers are "?", "unknown". The lines come once all the
moves are reviewed.

--bench searches a fixed set of positions (3 to 26 dots: openings, middle games with
chains, quads open for capture) to fixed depths and prints, for each, its nodes, leaves
and milliseconds, then the totals and nodes per second. The total node count is the
signature of the search: with --no-table it is that of the unoptimised engine, which
--reference runs on the same set.

Exit status: 0 done; 2 bad arguments or a bad game record (one line on standard error,
nothing on standard output); 1 a failure while running: the output could not be
written, memory ran out, or the engine failed, or a line of --positions named no
position (one line on standard error).
)";
}

namespace {

// Holds the work of one position's search and also the running totals of runBench, which start
// from the zeros here.
struct Counts {
    std::int64_t nodes = 0;
    std::int64_t leaves = 0;
};

// One engine for all positions, its table emptied before each, so that no position
// profits from another and the table's pages are taken from the system only once.
Counts searchShipped(Engine& engine, const bench::Position& position) {
    Board board(position.size, 2);
    for (std::int32_t line : position.moves)
        board.play(line);
    // The limit is an hour, which leaves it to the depth to end the search. A count cut short by
    // the clock would vary from machine to machine and could not serve as a signature.
    const ThinkResult result = engine.think(board, board.current(), position.depth, kDefaultTimeMs);
    return {result.nodeCount, result.leafCount};
}

// Board and searcher are built anew for each position, so neither carries anything over to the
// next, and no time limit is set here.
Counts searchReference(const bench::Position& position) {
    reference::Board board(position.size);
    for (std::int32_t line : position.moves)
        board.play(line);
    reference::Searcher searcher;
    // The searcher gets a pointer to the local board, which must stay alive until deepen returns.
    // current() is read after the moves, since they decide whose turn it is.
    searcher.board = &board;
    searcher.aiPlayer = board.current();
    searcher.deepen(position.depth);
    return {searcher.nodeCount, searcher.leafCount};
}

} // namespace

void reportThreads(const Engine& engine, std::ostream& err) {
    // Nothing is said when no thread is missing. With 6 threads running and 2 missing the line
    // reads "6 of 8 search threads could be started".
    if (const std::int32_t missing = engine.threadsNotStarted())
        err << kProgram << ": " << engine.threadCount() << " of " << engine.threadCount() + missing
            << " search threads could be started\n";
}

SearchSettings searchSettings(const Request& request) {
    // --no-table wins over --table-mib: kNoTable takes the place of whatever size was asked for.
    SearchSettings settings = programSearchSettings(
        request.threads, request.useTable ? request.tableMebibytes : kNoTable);
    settings.exactEndgame = request.exactEndgame;
    return settings;
}

SearchSettings boardSettings(const Request& request, std::int32_t size, bool solves) {
    // Adds what is known about a single board to the general settings. runBench gets its settings
    // without this step, since its one engine meets boards of several sizes.
    SearchSettings settings = searchSettings(request);
    settings.purpose = solves ? MemoryPurpose::AnalysisSolve : MemoryPurpose::Analysis;
    // One board: its table is taken for it at once, before the helpers' threads start.
    settings.boardSize = size;
    return settings;
}

void runBench(bool reference, bool useTable, const SearchSettings& settings, std::ostream& out,
              std::ostream& err) {
    using Clock = std::chrono::steady_clock;
    Counts total;
    double totalMs = 0;
    char text[160];
    // The engine is built for a reference run too, although searchReference does not use it. Its
    // start-up and the thread report lie outside the timed part.
    Engine engine(settings);
    reportThreads(engine, err);
    engine.useTable(useTable);
    for (const bench::Position& position : bench::analysePositions()) {
        // Comes before the clock starts, so that emptying the table does not count as search time.
        if (useTable)
            engine.clearTable();
        // The timed span covers setting up the board and replaying the moves as well as the search
        // itself.
        const Clock::time_point start = Clock::now();
        const Counts counts =
            reference ? searchReference(position) : searchShipped(engine, position);
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        total.nodes += counts.nodes;
        total.leaves += counts.leaves;
        // Sums the unrounded time, so the printed total can differ a little from the sum of the
        // printed lines.
        totalMs += ms;
        // snprintf cuts a line at 159 characters and does not write past text. The casts make the
        // arguments match %d and %lld whatever types the fixed-width integers stand for on the
        // platform.
        std::snprintf(
            text, sizeof text, "%-12s size=%-2d depth=%-2d nodes=%lld leaves=%lld ms=%.1f",
            position.name.c_str(), int(position.size), int(position.depth),
            static_cast<long long>(counts.nodes), static_cast<long long>(counts.leaves), ms);
        out << text << std::endl;
    }
    // Nodes per second is nodes times 1000 over milliseconds: 3000000 nodes in 1500 ms give
    // 2000000. A total time of 0 prints 0 and avoids the division.
    std::snprintf(text, sizeof text, "total nodes=%lld leaves=%lld ms=%.1f nodes/s=%.0f",
                  static_cast<long long>(total.nodes), static_cast<long long>(total.leaves),
                  totalMs, totalMs > 0 ? double(total.nodes) * 1000.0 / totalMs : 0.0);
    out << text << std::endl;
}

namespace {

// The record named by --game, its lines checked as it is read. On failure error says why,
// naming the record and the line at fault.
std::optional<GameRecord> readGame(const std::string& name, std::istream& in, std::string& error) {
    // The tool waits for a pipe as it does for its standard input.
    return name == "-" ? readRecord(in, "standard input", error)
                       : readRecordFile(name, error, Waiting::allowed);
}

// Plays the request's position on board: the moves of the arguments, each checked, or those
// of a record, which reading has checked. On failure error says why.
bool playMoves(const Request& request, const std::vector<std::int32_t>& recorded, Board& board,
               std::string& error) {
    // At most one of the two sources holds moves, because readPosition refuses move words beside
    // --game.
    for (const std::int32_t line : recorded)
        board.play(line);
    for (const std::string& text : request.moves) {
        // Each move is checked on the board as the earlier ones left it, so naming the same line
        // twice fails at the second. The moves before a failure stay on the board, which analyse
        // then gives up.
        const auto line = parseMove(board, text, error);
        if (!line)
            return false;
        board.play(*line);
    }
    return true;
}

int analyse(const Request& request, std::istream& in, std::ostream& out, std::ostream& err) {
    // With --game request.size is still 0, and the record's size replaces it below. Later steps
    // must therefore use this variable and not the request's field.
    std::int32_t size = request.size;
    std::vector<std::int32_t> recorded;
    std::string error;
    if (request.game) {
        const std::optional<GameRecord> record = readGame(*request.game, in, error);
        if (!record) {
            err << kProgram << ": " << error << '\n';
            return kBadInput;
        }
        size = record->size;
        recorded = record->moves;
    }
    Board board(size, 2);
    if (!playMoves(request, recorded, board, error)) {
        err << kProgram << ": " << error << '\n';
        return kBadInput;
    }

    // Deep enough for every line left: each leaf is then the end of the game.
    const std::int32_t depth = request.solve ? board.freeCount() : request.depth;
    // --moves counts as a solve once its depth reaches the end of the game: with 8 free lines,
    // depth 8 or 10 does and depth 7 does not. For --solve depth equals freeCount(), so the test
    // holds.
    const bool solves = (request.everyMove || request.solve) && depth >= board.freeCount();
    // Has to wait until the moves are played, since solves depends on how many lines are still
    // free.
    Engine engine(boardSettings(request, size, solves));
    reportThreads(engine, err);
    engine.useTable(request.useTable);
    // The review is given the record's moves and not the board played above. parseArguments has
    // made sure that --review comes with --game, so recorded was filled from a record.
    if (request.review) {
        reviewRecord(engine, GameRecord{size, recorded}, request.timeMs, request.json, out);
        return kSuccess;
    }
    Report report(out, request.json);
    if (request.everyMove || request.solve) {
        // Both options take this one call, so request.solve tells the report which of them was
        // asked for.
        report.moveValues(board,
                          engine.valueEveryMove(board, board.current(), depth, request.timeMs),
                          request.solve);
    } else {
        // think returns before report.result is entered, so the iteration lines, which the
        // callback writes during the search, come out ahead of the result line. The callback
        // borrows report and board by reference, and both outlive the search.
        report.result(board, engine.think(board, board.current(), request.depth, request.timeMs,
                                          [&](const Iteration& iteration) {
                                              report.iteration(board, iteration);
                                          }));
    }
    return kSuccess;
}

} // namespace

int run(std::span<const std::string_view> args, std::istream& in, std::ostream& out,
        std::ostream& err) {
    const Parsed parsed = parseArguments(args);
    if (!parsed.request) {
        err << kProgram << ": " << parsed.error << '\n';
        return kBadInput;
    }
    const Request& request = *parsed.request;
    int status = kSuccess;
    try {
        // Help and version are tested first because parseArguments returns them with the other
        // options unchecked: "--bench --help" sets both bench and help, and must print the usage.
        if (request.help)
            out << usage();
        else if (request.version)
            out << kProgram << " (Lattix AI) " LATTIX_VERSION "\n";
        else if (request.bench)
            runBench(request.reference, request.useTable, searchSettings(request), out, err);
        else if (request.positions)
            status = analyseList(request, in, out, err);
        else
            status = analyse(request, in, out, err);
    } catch (const std::bad_alloc&) {
        // std::bad_alloc derives from std::exception, so its handler has to stand first, or the
        // general message below would take its place.
        err << kProgram << ": out of memory\n";
        return kFailed;
    } catch (const std::exception& failure) {
        err << kProgram << ": the analysis failed: " << failure.what() << '\n';
        return kFailed;
    } catch (...) {
        // Takes thrown values that do not derive from std::exception, which would otherwise leave
        // run without a message or a status.
        err << kProgram << ": the analysis failed\n";
        return kFailed;
    }
    // Every line is flushed as it is written; this catches a failure at any of them.
    if (!out.flush()) {
        // A stream keeps its error state after a failed write, so one test at the end covers the
        // earlier lines. It outranks status: lost output gives kFailed even when the analysis
        // itself went well.
        err << kProgram << ": the output could not be written\n";
        return kFailed;
    }
    // This can still be other than kSuccess: analyse returns kBadInput for a bad record or move,
    // and analyseList gives a status of its own.
    return status;
}

// Passes std::cin along; the work and the error handling stay in the overload above.
int run(std::span<const std::string_view> args, std::ostream& out, std::ostream& err) {
    return run(args, std::cin, out, err);
}

} // namespace lattix::analyse
