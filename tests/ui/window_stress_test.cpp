// Thousands of random commands on the real window while the computer thinks with short limits:
// button presses, taps and double taps, and typing into the four fields, all as real events.
// Nothing may crash or hang, and whenever the computer is idle the move list, the board and the
// painted view must agree.
//
// The commands come from a seeded generator. The seed is printed with every failure, together
// with the last commands; LATTIX_STRESS_SEED=<seed> runs the same commands again (the
// computer's timing can still differ from run to run). LATTIX_STRESS_ACTIONS=<count> sets the
// number of commands; the default is smaller in a sanitizer build, which runs several times
// slower.
#include "ui/main_window.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <functional>
#include <iostream>
#include <memory>
#include <random>
#include <regex>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "game/game.h"
#include "tests/ui/window_colours.h"
#include "ui/board_geometry.h"
#include "ui/decimal_text.h"
#include "ui/local_text.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define LATTIX_STRESS_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define LATTIX_STRESS_SANITIZED 1
#endif
#endif

namespace lattix {
namespace {

#ifdef LATTIX_STRESS_SANITIZED
constexpr int kDefaultActions = 1500;
#else
constexpr int kDefaultActions = 4000;
#endif
constexpr std::uint32_t kDefaultSeed = 20240611;
constexpr int kIdleBound = 60000;    // ms; generous, so that only a hang fails
constexpr int kIdleEvery = 150;      // commands between waits for the computer to finish
constexpr int kRenderEvery = 8;      // idle checks between checks of the painted pixels
constexpr std::size_t kLogSize = 40; // commands shown with a failure

std::uint32_t environmentNumber(const char* name, std::uint32_t fallback) {
    const char* text = std::getenv(name);
    if (text == nullptr || *text == '\0')
        return fallback;
    return std::uint32_t(std::strtoul(text, nullptr, 10));
}

// Runs the window's events until done() holds or boundMs have passed; false on timeout. The
// loop wakes for every event posted to it, so the computer's thread, which waits for this
// thread at each call into the window, is served at once.
bool runEventsUntil(const std::function<bool()>& done, int boundMs) {
    if (done())
        return true;
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    QTimer poll;
    bool reached = false;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done()) {
            reached = true;
            loop.quit();
        } else if (clock.elapsed() >= boundMs) {
            loop.quit();
        }
    });
    poll.start(1);
    loop.exec();
    return reached;
}

// Move texts that break the notation: parts missing, stray characters, numbers off the board
// or beyond 32 bits. The last one reads as its first five characters.
const char* const kGarbageMoves[] = {"",
                                     "-",
                                     "A",
                                     "A1",
                                     "A1-",
                                     "A1-B",
                                     "1A-1B",
                                     "A0-B0",
                                     "Z99-Z99",
                                     "A-1-B-1",
                                     " A1-B1",
                                     "A99999999999-B1",
                                     "A1B1",
                                     "--",
                                     "A1--B1",
                                     "AAAAAAAAAAAAAAAAAAAAAAAAA",
                                     "A2147483647-B1",
                                     "@1-A1",
                                     "A1-B1-C1-D1-E1-F1"};

// Size field texts: numbers in and out of 2..26, and texts with no number.
const char* const kInvalidSizes[] = {"0", "1", "27", "-3", "", "abc", "99999999999", "  ", "x4"};

class WindowStressTest : public testing::Test {
  protected:
    void SetUp() override {
        seed_ = environmentNumber("LATTIX_STRESS_SEED", kDefaultSeed);
        actions_ = int(environmentNumber("LATTIX_STRESS_ACTIONS", kDefaultActions));
        random_.seed(seed_);
        game_ = std::make_unique<Game>(window_);
        window_.create(*game_);
        window_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
    }

    void TearDown() override {
        if (HasFailure()) {
            std::cerr << "Replay with LATTIX_STRESS_SEED=" << seed_
                      << " LATTIX_STRESS_ACTIONS=" << actions_ << "\n"
                      << recentCommands();
        }
        window_.shutDown();
        game_.reset();
    }

    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
    bool chance(int percent) { return below(100) < percent; }

    void log(const std::string& text) {
        std::ostringstream entry;
        entry << "#" << step_ << " " << text;
        commands_.push_back(entry.str());
        if (commands_.size() > kLogSize)
            commands_.pop_front();
    }

    std::string recentCommands() const {
        std::string text = "last commands:\n";
        for (const std::string& c : commands_)
            text += "  " + c + "\n";
        return text;
    }

    void press(QPushButton* button) {
        if (game_->thinking())
            ++pressesWhileThinking_;
        QTest::mouseClick(button, Qt::LeftButton);
        if (game_->thinking())
            thinkingSeen_ = true;
    }

    // Replaces a field's text by typing: select all, then the keys of the text.
    void type(QLineEdit* field, const std::string& text) {
        field->setFocus();
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        if (text.empty())
            QTest::keyClick(field, Qt::Key_Backspace);
        else
            QTest::keyClicks(field, QString::fromStdString(text));
        ASSERT_EQ(field->text().toStdString(), text) << "typing did not reach the field";
    }

    // The view's lines as the painter sees them now, drawn or not.
    std::vector<std::string> viewLineTexts(bool drawn) {
        std::vector<std::string> texts;
        game_->readDisplay([&](const Display& display) {
            for (const Line& line : display.view.lines())
                if (line.isDrawn() == drawn)
                    texts.push_back(display.view.lineToText(line.index));
        });
        return texts;
    }

    std::string validMoveText() {
        std::vector<std::string> free = viewLineTexts(false);
        if (free.empty())
            return "A1-B1";
        std::string text = free[std::size_t(below(int(free.size())))];
        // Spellings that name the same line: the two dots in the other order, and blanks
        // before and after the move.
        const std::size_t dash = text.find('-');
        switch (below(4)) {
        case 0:
            text = text.substr(dash + 1) + "-" + text.substr(0, dash);
            break;
        case 1:
            text = (below(2) == 0 ? "  " : "") + text + (below(2) == 0 ? "   " : "");
            break;
        default:
            break;
        }
        return text;
    }

    std::string drawnMoveText() {
        std::vector<std::string> drawn = viewLineTexts(true);
        if (drawn.empty())
            return "A1-B1";
        return drawn[std::size_t(below(int(drawn.size())))];
    }

    std::string garbageMoveText() {
        if (chance(70))
            return kGarbageMoves[below(int(std::size(kGarbageMoves)))];
        std::string text;
        const int length = below(26);
        for (int i = 0; i < length; ++i)
            text += char(' ' + below(95)); // printable ASCII
        return text;
    }

    std::string sizeText() {
        if (chance(25))
            return kInvalidSizes[below(int(std::size(kInvalidSizes)))];
        // Mostly small boards, so that games run to their end.
        static const int sizes[] = {2, 2, 3, 3, 3, 4, 4, 4, 5, 5, 6, 7, 8, 10, 26};
        const int size = sizes[below(int(std::size(sizes)))];
        return chance(15) ? " " + std::to_string(size) + " dots" : std::to_string(size);
    }

    QPoint boardPoint() { return {86 + below(240 - 86), below(320)}; }

    void randomCommand() {
        const int roll = below(100);
        if (roll < 10) {
            const QPoint p = boardPoint();
            log("tap " + std::to_string(p.x()) + "," + std::to_string(p.y()));
            tap(p);
        } else if (roll < 22) {
            const QPoint p = boardPoint();
            log("double tap " + std::to_string(p.x()) + "," + std::to_string(p.y()));
            doubleTap(p);
        } else if (roll < 37) {
            const int kind = below(10);
            const std::string text = kind < 6   ? validMoveText()
                                     : kind < 8 ? drawnMoveText()
                                                : garbageMoveText();
            log("exec \"" + text + "\"");
            type(window_.moveEdit, text);
            submitExecMove();
        } else if (roll < 41) {
            log("exec again \"" + window_.moveEdit->text().toStdString() + "\"");
            submitExecMove();
        } else if (roll < 49) {
            log("undo");
            undo();
        } else if (roll < 52) {
            if (chance(70)) {
                const std::string size = sizeText();
                log("size \"" + size + "\"");
                type(window_.sizeEdit, size);
            }
            log("new game");
            newGame();
        } else if (roll < 62) {
            log("ai do move");
            press(window_.aiMoveButton);
        } else if (roll < 66) {
            log("debug");
            press(window_.debugButton);
        } else if (roll < 71) {
            // Now and then no time at all or no number.
            const std::string time = chance(5) ? "none" : std::to_string(below(31));
            log("time \"" + time + "\"");
            type(window_.timeEdit, time);
        } else if (roll < 76) {
            // Now and then depth 0, with which the computer picks line 0, drawn or not.
            const std::string depth = chance(4) ? "0" : std::to_string(1 + below(6));
            log("depth \"" + depth + "\"");
            type(window_.depthEdit, depth);
        } else {
            const int ms = below(4) == 0 ? 0 : 1 + below(12);
            log("wait " + std::to_string(ms) + " ms");
            QElapsedTimer clock;
            clock.start();
            runEventsUntil([&] { return clock.elapsed() >= ms; }, kIdleBound);
        }
        QCoreApplication::processEvents();
    }

    // While the computer is idle a command has one outcome, which is checked at once; while it
    // thinks the outcome depends on when its turn ends, and only the later idle checks judge.
    // The move list belongs to this thread and may be read at any time, the board only while
    // the computer is idle.

    void submitExecMove() {
        // What "Exec Move" sends: the first 19 characters of the field.
        const std::string text = window_.moveEdit->text().left(19).toStdString();
        submitted_.insert(text);
        if (game_->thinking()) {
            press(window_.execMoveButton);
            return;
        }
        const std::int32_t line = game_->board().lineFromText(text);
        const std::int32_t before = game_->board().historyCount();
        const bool playable = isFree(line);
        press(window_.execMoveButton);
        expectPlayed(playable, before, text);
    }

    // A double tap picks the line nearest to the point three times and plays it once.
    void doubleTap(QPoint p) {
        if (game_->thinking()) {
            QTest::mouseDClick(&window_, Qt::LeftButton, {}, p);
            submitted_.insert(window_.moveEdit->text().toStdString());
            return;
        }
        const std::int32_t line = pickedLine(p);
        const std::string text = game_->board().lineToText(line);
        const std::int32_t before = game_->board().historyCount();
        const bool playable = isFree(line);
        QTest::mouseDClick(&window_, Qt::LeftButton, {}, p);
        submitted_.insert(text);
        ASSERT_EQ(window_.moveEdit->text().toStdString(), text) << "picked line";
        expectPlayed(playable, before, text);
    }

    void tap(QPoint p) {
        const bool idle = !game_->thinking();
        const std::int32_t line = idle ? pickedLine(p) : -1;
        const int before = window_.moveList->count();
        QTest::mouseClick(&window_, Qt::LeftButton, {}, p);
        if (!idle)
            return;
        ++idleCommands_;
        ASSERT_EQ(window_.moveEdit->text().toStdString(), game_->board().lineToText(line))
            << "picked line";
        ASSERT_EQ(window_.moveList->count(), before) << "a tap played a move";
    }

    void undo() {
        if (game_->thinking()) {
            press(window_.undoButton);
            return;
        }
        const std::int32_t before = game_->board().historyCount();
        press(window_.undoButton);
        ++idleCommands_;
        ASSERT_FALSE(game_->thinking()) << "an undo started the computer";
        ASSERT_EQ(game_->board().historyCount(), std::max(before - 1, 0));
        ASSERT_EQ(window_.moveList->count(), game_->board().historyCount());
    }

    void newGame() {
        if (game_->thinking()) {
            press(window_.newGameButton);
            return;
        }
        const std::int32_t size = parseDecimal(window_.sizeEdit->text().left(19).toStdString());
        const bool valid = size >= 2 && size <= 26;
        const std::int32_t oldSize = game_->board().size();
        const std::int32_t oldCount = game_->board().historyCount();
        press(window_.newGameButton);
        ++idleCommands_;
        ASSERT_FALSE(game_->thinking()) << "a new game started the computer";
        ASSERT_EQ(game_->board().size(), valid ? size : oldSize);
        ASSERT_EQ(game_->board().historyCount(), valid ? 0 : oldCount);
        ASSERT_EQ(window_.moveList->count(), game_->board().historyCount());
        ASSERT_EQ(game_->status(), "");
    }

    bool isFree(std::int32_t line) const {
        const Board& board = game_->board();
        return line >= 0 && line < board.lineCount() && !board.lines()[std::size_t(line)].isDrawn();
    }

    std::int32_t pickedLine(QPoint p) const {
        const Board& board = game_->board();
        const PickedSide side =
            pick(board.size(), window_.clientWidth, window_.clientHeight, p.x(), p.y());
        return board.quads()[std::size_t(side.quad)].sides[side.side]->index;
    }

    // After a human move with the computer idle before it: a playable move is the list entry
    // for history position before, with the text as it was sent, whatever the computer has
    // added above it since; a refused one changes nothing.
    void expectPlayed(bool playable, std::int32_t before, const std::string& text) {
        ++idleCommands_;
        const int count = window_.moveList->count();
        if (!playable) {
            ASSERT_EQ(count, before) << "refused move \"" << text << "\" changed the list";
            ASSERT_FALSE(game_->thinking()) << "a refused move started the computer";
            return;
        }
        ASSERT_GT(count, before) << "move \"" << text << "\" was not played";
        ASSERT_EQ(window_.moveList->item(count - 1 - before)->text().toStdString(), text)
            << "the list does not show the move as it was sent";
    }

    bool waitUntilIdle() {
        return runEventsUntil([&] { return !game_->thinking(); }, kIdleBound);
    }

    // With the computer idle: the list holds the history newest first, each entry the text
    // typed for a human move or the line's own text; the board is whole; the view and its
    // highlight are those of the board; the status is one that a finished command leaves.
    void checkAgreement(bool checkPixels) {
        ASSERT_FALSE(game_->thinking());
        ++idleChecks_;
        const Board& board = game_->board();
        const std::span<const std::int32_t> history = board.history();
        const int count = window_.moveList->count();
        ASSERT_EQ(count, board.historyCount()) << "move list and history differ in length";
        for (int i = 0; i < count; ++i) {
            const std::string entry = toNarrowText(window_.moveList->item(i)->text());
            const std::int32_t line = history[std::size_t(count - 1 - i)];
            ASSERT_EQ(board.lineFromText(entry), line)
                << "list entry " << i << " \"" << entry << "\" is not history line "
                << board.lineToText(line);
            ASSERT_TRUE(entry == board.lineToText(line) || submitted_.count(entry) == 1)
                << "list entry " << i << " \"" << entry << "\" was never typed nor played";
        }

        std::int32_t drawn = 0;
        for (const Line& line : board.lines())
            drawn += line.isDrawn();
        ASSERT_EQ(drawn, board.historyCount()) << "drawn lines and history differ";
        ASSERT_EQ(board.freeCount(), board.lineCount() - drawn);
        for (const std::int32_t line : history)
            ASSERT_TRUE(board.lines()[std::size_t(line)].isDrawn()) << line;
        std::int32_t owned[3] = {0, 0, 0};
        for (const Quad& quad : board.quads()) {
            ASSERT_EQ(quad.owner != 0, quad.sideCount() == 4);
            ++owned[quad.owner];
        }
        ASSERT_EQ(owned[1], board.score(0));
        ASSERT_EQ(owned[2], board.score(1));
        maxHistory_ = std::max(maxHistory_, board.historyCount());
        finishedSeen_ = finishedSeen_ || board.freeCount() == 0;

        std::string status;
        game_->readDisplay([&](const Display& display) {
            status = std::string(display.status);
            ASSERT_EQ(display.view.size(), board.size());
            for (std::size_t i = 0; i < board.lines().size(); ++i) {
                ASSERT_EQ(display.view.lines()[i].owner, board.lines()[i].owner)
                    << "view line " << board.lineToText(std::int32_t(i));
                ASSERT_EQ(display.view.lines()[i].base, board.lines()[i].base);
            }
            for (std::size_t q = 0; q < board.quads().size(); ++q)
                ASSERT_EQ(display.view.quads()[q].owner, board.quads()[q].owner)
                    << "view quad " << q;
            ASSERT_EQ(display.lastMove, board.lastMove()) << "highlighted line";
        });
        if (HasFatalFailure())
            return;
        static const std::regex idleStatus("|chains: \\d+|AI-Errored|   Draw   |   Draw :/   |"
                                           "   I win >:\\)   |   You win :\\(   |"
                                           "   P[12] wins with \\d+ quads   ");
        ASSERT_TRUE(std::regex_match(status, idleStatus)) << "status \"" << status << "\"";
        erroredSeen_ = erroredSeen_ || status == "AI-Errored";
        ASSERT_EQ(window_.debugButton->text(), game_->debug ? "DBG OFF" : "DBG ON");

        if (checkPixels)
            checkPaintedBoard(status);
    }

    // At any moment, the computer thinking or not: what a paint shows is one whole position,
    // with the line played last drawn in it. A highlight taken from the board that the search
    // plays on would mark a line that the snapshot does not have.
    void checkDisplay() {
        game_->readDisplay([&](const Display& display) {
            const Board& view = display.view;
            bool anyDrawn = false;
            for (const Line& line : view.lines())
                anyDrawn = anyDrawn || line.isDrawn();
            if (display.lastMove < 0) {
                ASSERT_FALSE(anyDrawn) << "lines drawn but none highlighted";
            } else {
                ASSERT_LT(display.lastMove, view.lineCount());
                ASSERT_TRUE(view.lines()[std::size_t(display.lastMove)].isDrawn())
                    << "highlighted line " << view.lineToText(display.lastMove)
                    << " is not drawn in the view";
            }
            for (const Quad& quad : view.quads())
                ASSERT_EQ(quad.owner != 0, quad.sideCount() == 4) << "view quad";
        });
    }

    // The window's painting of the board: each line in its owner's or the highlight's colour,
    // each won quad in its owner's pattern. Lines are sampled a third along, clear of their
    // neighbours, which needs cells at least 20 pixels wide; with debug on the ordering keys
    // cover the lines, so only boards of up to 7 dots with debug off are looked at.
    void checkPaintedBoard(const std::string& status) {
        const Board& board = game_->board();
        if (game_->debug || board.size() > 7)
            return;
        ++pixelChecks_;
        QImage image(240, 320, QImage::Format_RGB32);
        image.fill(QColor(255, 0, 255));
        window_.render(&image);

        const BoardGeometry g = boardGeometry(board.size(), 240, 320);
        const Point statusPoint = statusAt(240, 320);
        const TextBox box = textBoxAt(statusPoint.x, statusPoint.y, std::int32_t(status.size()));
        const auto underStatus = [&](std::int32_t x, std::int32_t y) {
            return !status.empty() && x >= box.x && x < box.x + box.width && y >= box.y &&
                   y < box.y + box.height;
        };
        // The line under the pointer carries the preview's light mark over its pen.
        const std::int32_t previewed = window_.previewLine();
        const auto lineColour = [&](const Line& line) {
            if (line.index == previewed)
                return kMark;
            if (line.index == board.lastMove())
                return kYellowGreen;
            return line.owner == 1 ? kAmber : line.owner == 2 ? kBlue : kGrey;
        };
        const auto expectPixel = [&](std::int32_t x, std::int32_t y, QRgb expected,
                                     const std::string& what) {
            if (underStatus(x, y))
                return;
            EXPECT_EQ(image.pixel(x, y), expected) << what << " at " << x << "," << y;
        };
        for (std::int32_t q = 0; q < board.quadCount(); ++q) {
            std::int32_t column = 0;
            std::int32_t row = 0;
            const Quad& quad = board.quadAt(q, column, row);
            const Point c = dotAt(g, column, row);
            const auto side = [&](Quad::Side s) { return *quad.sides[s]; };
            const auto name = [&](Quad::Side s) { return board.lineToText(side(s).index); };
            expectPixel(c.x + g.cellWidth / 3, c.y, lineColour(side(Quad::Top)), name(Quad::Top));
            expectPixel(c.x, c.y + g.cellHeight / 3, lineColour(side(Quad::Left)),
                        name(Quad::Left));
            expectPixel(c.x + g.cellWidth, c.y + g.cellHeight / 3, lineColour(side(Quad::Right)),
                        name(Quad::Right));
            expectPixel(c.x + g.cellWidth / 3, c.y + g.cellHeight, lineColour(side(Quad::Bottom)),
                        name(Quad::Bottom));
            // A pixel column of the pattern's grid (x mod 5 = 2) inside the quad.
            std::int32_t x = c.x + g.cellWidth / 2;
            while (x % 5 != 2)
                ++x;
            const QRgb fill = quad.owner == 1   ? kYellowPattern
                              : quad.owner == 2 ? kBluePattern
                                                : kWhite;
            expectPixel(x, c.y + g.cellHeight / 2, fill, "quad " + std::to_string(q));
        }
    }

    MainWindow window_;
    std::unique_ptr<Game> game_;
    std::mt19937 random_;
    std::uint32_t seed_ = kDefaultSeed;
    int actions_ = kDefaultActions;
    int step_ = 0;
    std::deque<std::string> commands_;
    std::set<std::string> submitted_; // every text that "Exec Move" may have sent

    int idleChecks_ = 0;
    int idleCommands_ = 0;
    int pixelChecks_ = 0;
    int pressesWhileThinking_ = 0;
    bool thinkingSeen_ = false;
    bool finishedSeen_ = false;
    bool erroredSeen_ = false;
    std::int32_t maxHistory_ = 0;
};

TEST_F(WindowStressTest, RandomCommandsWhileTheComputerThinksKeepListBoardAndViewInStep) {
    SCOPED_TRACE("seed " + std::to_string(seed_));
    type(window_.timeEdit, "10");
    type(window_.depthEdit, "3");
    for (step_ = 1; step_ <= actions_; ++step_) {
        randomCommand();
        if (HasFatalFailure())
            return;
        checkDisplay();
        if (HasFatalFailure())
            return;
        if (game_->thinking() && step_ % 10 == 0) {
            // Painting while the computer's thread plays and refreshes.
            QImage image(240, 320, QImage::Format_RGB32);
            window_.render(&image);
        }
        const bool waitHere = step_ % kIdleEvery == 0;
        if (waitHere) {
            ASSERT_TRUE(waitUntilIdle()) << "the computer's turn did not end";
        }
        if (!game_->thinking())
            checkAgreement(waitHere || idleChecks_ % kRenderEvery == 0);
        if (HasFatalFailure())
            return;
    }
    ASSERT_TRUE(waitUntilIdle()) << "the computer's turn did not end";
    checkAgreement(true);

    std::cout << "commands " << actions_ << ", checked at once " << idleCommands_
              << ", idle checks " << idleChecks_ << ", pixel checks " << pixelChecks_
              << ", presses while thinking " << pressesWhileThinking_ << ", longest history "
              << maxHistory_ << "\n";
    // A run of the usual length reached what it is meant to stress; a short one, asked for
    // with LATTIX_STRESS_ACTIONS, need not have.
    if (actions_ < 1000)
        return;
    EXPECT_TRUE(thinkingSeen_);
    EXPECT_GT(pressesWhileThinking_, 0);
    EXPECT_TRUE(finishedSeen_);
    EXPECT_TRUE(erroredSeen_);
    EXPECT_GT(pixelChecks_, 0);
    EXPECT_GT(idleCommands_, 0);
}

} // namespace
} // namespace lattix
