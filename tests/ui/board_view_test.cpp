#include "ui/board_view.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "ui/board_geometry.h"

namespace lattix {
namespace {

struct Drawn {
    enum Kind { Fill, Segment, Text } kind;
    int index = 0; // brush or pen
    std::int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    std::string text;
};

class RecordingCanvas final : public BoardCanvas {
  public:
    void fillQuad(int brushIndex, std::int32_t x, std::int32_t y, std::int32_t width,
                  std::int32_t height) override {
        drawn.push_back({Drawn::Fill, brushIndex, x, y, x + width, y + height, {}});
    }
    void drawSegment(int penIndex, std::int32_t x1, std::int32_t y1, std::int32_t x2,
                     std::int32_t y2) override {
        drawn.push_back({Drawn::Segment, penIndex, x1, y1, x2, y2, {}});
    }
    void drawText(std::string_view text, std::int32_t x, std::int32_t y) override {
        drawn.push_back({Drawn::Text, 0, x, y, 0, 0, std::string(text)});
    }

    std::vector<Drawn> drawn;
};

using Segment = std::tuple<std::int32_t, std::int32_t, std::int32_t, std::int32_t>;

// Where a line lies by the board's numbering: each dot row's horizontal lines, then the
// vertical lines going down from it.
Segment segmentOf(std::int32_t line, std::int32_t size, const BoardGeometry& g) {
    const std::int32_t w = 2 * size - 1;
    const std::int32_t row = line / w;
    const std::int32_t k = line % w;
    if (k < size - 1) {
        const Point from = dotAt(g, k, row);
        return {from.x, from.y, from.x + g.cellWidth, from.y};
    }
    const Point from = dotAt(g, k - (size - 1), row);
    return {from.x, from.y, from.x, from.y + g.cellHeight};
}

void playAll(Board& board, std::initializer_list<std::int32_t> lines) {
    for (const std::int32_t line : lines)
        board.play(line);
}

// Ordering keys that no line has, each its own: the labels show those that the display gives.
std::int32_t keyGiven(std::int32_t line) {
    return 1000 + 7 * line;
}

class BoardView : public testing::Test {
  protected:
    std::vector<Drawn> paintBoard(const Board& board, bool debug, const char* status = "") {
        RecordingCanvas canvas;
        std::vector<std::int32_t> keys;
        for (std::int32_t line = 0; line < board.lineCount(); ++line)
            keys.push_back(keyGiven(line));
        const Display display{board, status, board.lastMove(), keys};
        paint(display, debug, 240, 320, canvas);
        return canvas.drawn;
    }

    // The pen of each line's segment, keyed by line index; fails on a segment that is no line
    // or a line drawn twice.
    std::map<std::int32_t, int> pensByLine(const Board& board, const std::vector<Drawn>& drawn) {
        const BoardGeometry g = boardGeometry(board.size(), 240, 320);
        std::map<Segment, std::int32_t> lineAt;
        for (std::int32_t line = 0; line < board.lineCount(); ++line)
            lineAt[segmentOf(line, board.size(), g)] = line;
        std::map<std::int32_t, int> pens;
        for (const Drawn& d : drawn) {
            if (d.kind != Drawn::Segment)
                continue;
            const auto found = lineAt.find({d.x1, d.y1, d.x2, d.y2});
            EXPECT_NE(found, lineAt.end()) << d.x1 << "," << d.y1 << " " << d.x2 << "," << d.y2;
            if (found == lineAt.end())
                continue;
            EXPECT_TRUE(pens.emplace(found->second, d.index).second)
                << "line " << found->second << " drawn twice";
        }
        return pens;
    }
};

TEST_F(BoardView, FreshBoardDrawsLabelsEveryLineGreyOnceAndTheStatusLast) {
    const Board board(4, 2);
    const std::vector<Drawn> drawn = paintBoard(board, false, "   Ai thinking !!!!   ");

    ASSERT_GE(drawn.size(), 8u);
    const char* labels[] = {"A", "1", "B", "2", "C", "3", "D", "4"};
    const Point at[] = {{105, 25}, {95, 44},  {145, 25}, {95, 117},
                        {185, 25}, {95, 190}, {225, 25}, {95, 263}};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(drawn[i].kind, Drawn::Text);
        EXPECT_EQ(drawn[i].text, labels[i]);
        EXPECT_EQ((Point{drawn[i].x1, drawn[i].y1}), at[i]) << labels[i];
    }

    const std::map<std::int32_t, int> pens = pensByLine(board, drawn);
    EXPECT_EQ(pens.size(), 24u);
    for (const auto& [line, pen] : pens)
        EXPECT_EQ(pen, 0) << "line " << line;

    EXPECT_EQ(drawn.back().kind, Drawn::Text);
    EXPECT_EQ(drawn.back().text, "   Ai thinking !!!!   ");
    EXPECT_EQ((Point{drawn.back().x1, drawn.back().y1}), (Point{120, 160}));
    EXPECT_EQ(drawn.size(), 8u + 24u + 1u);
}

// On 3 × 3 dots: player 2 wins quad 0 with line 5, then player 1 wins quad 1 with line 6.
TEST_F(BoardView, PensFollowTheOwnersAndTheLastMoveWhoeverDrewIt) {
    Board board(3, 2);
    playAll(board, {0, 2, 3, 5, 1, 4, 10, 6});
    ASSERT_EQ(board.quads()[0].owner, 2);
    ASSERT_EQ(board.quads()[1].owner, 1);

    const std::map<std::int32_t, int> pens = pensByLine(board, paintBoard(board, false));
    ASSERT_EQ(pens.size(), 12u);
    for (const auto& [line, pen] : pens) {
        const int owner = board.lines()[line].owner;
        const int expected = line == 6 ? 3 : owner;
        EXPECT_EQ(pen, expected) << "line " << line << " owner " << owner;
    }
}

TEST_F(BoardView, NoHighlightBeforeTheFirstMove) {
    const Board board(5, 2);
    for (const auto& [line, pen] : pensByLine(board, paintBoard(board, false)))
        EXPECT_NE(pen, 3) << "line " << line;
}

TEST_F(BoardView, QuadsAreFilledInIndexOrderBeforeTheirSides) {
    Board board(3, 2);
    playAll(board, {0, 2, 3, 5, 1, 4, 10, 6});
    const BoardGeometry g = boardGeometry(3, 240, 320);
    const std::vector<Drawn> drawn = paintBoard(board, false);

    std::vector<std::size_t> fills;
    for (std::size_t i = 0; i < drawn.size(); ++i)
        if (drawn[i].kind == Drawn::Fill)
            fills.push_back(i);
    ASSERT_EQ(fills.size(), 2u);

    for (std::size_t f = 0; f < 2; ++f) {
        const Drawn& fill = drawn[fills[f]];
        const Quad& quad = board.quads()[f];
        std::int32_t column = 0;
        std::int32_t row = 0;
        board.quadAt(std::int32_t(f), column, row);
        EXPECT_EQ(fill.index, quad.owner == 1 ? 0 : 1);
        const Point corner = dotAt(g, column, row);
        EXPECT_EQ((Point{fill.x1, fill.y1}), corner);
        EXPECT_EQ((Point{fill.x2, fill.y2}),
                  (Point{corner.x + g.cellWidth, corner.y + g.cellHeight}));
        for (const Line* side : quad.sides) {
            const Segment s = segmentOf(side->index, 3, g);
            for (std::size_t i = 0; i < fills[f]; ++i) {
                const Drawn& d = drawn[i];
                const bool isSide =
                    d.kind == Drawn::Segment && Segment(d.x1, d.y1, d.x2, d.y2) == s;
                EXPECT_FALSE(isSide)
                    << "side " << side->index << " of quad " << f << " drawn before its fill";
            }
        }
    }
}

// The keys come with the display (Game::readDisplay gives the lines' ordering keys).
TEST_F(BoardView, DebugLabelsEveryLineWithTheDisplaysOrderingKeyAtItsMidpoint) {
    Board board(4, 2);
    playAll(board, {0, 3, 4});
    const BoardGeometry g = boardGeometry(4, 240, 320);
    const std::vector<Drawn> drawn = paintBoard(board, true);

    std::map<std::int32_t, std::int32_t> lineAt;
    std::size_t labelled = 0;
    for (std::size_t i = 0; i + 1 < drawn.size(); ++i) {
        if (drawn[i].kind != Drawn::Segment)
            continue;
        const Drawn& segment = drawn[i];
        const Drawn& label = drawn[i + 1];
        ASSERT_EQ(label.kind, Drawn::Text);
        const Point mid = segment.y1 == segment.y2
                              ? Point{segment.x1 + g.cellWidth / 2, segment.y1}
                              : Point{segment.x1, segment.y1 + g.cellHeight / 2};
        EXPECT_EQ((Point{label.x1, label.y1}), mid);
        for (std::int32_t line = 0; line < board.lineCount(); ++line) {
            if (segmentOf(line, 4, g) == Segment(segment.x1, segment.y1, segment.x2, segment.y2)) {
                EXPECT_EQ(label.text, std::to_string(keyGiven(line)));
            }
        }
        ++labelled;
    }
    EXPECT_EQ(labelled, 24u);
}

TEST_F(BoardView, WithoutDebugOnlyLabelsAndStatusAreTexts) {
    Board board(4, 2);
    playAll(board, {0, 3, 4});
    std::size_t texts = 0;
    for (const Drawn& d : paintBoard(board, false))
        texts += d.kind == Drawn::Text;
    EXPECT_EQ(texts, 8u + 1u);
}

TEST_F(BoardView, TwoDotsDrawAllFourSidesFromTheOneQuad) {
    Board board(2, 2);
    playAll(board, {0, 1, 2, 3});
    ASSERT_NE(board.quads()[0].owner, 0);
    const std::vector<Drawn> drawn = paintBoard(board, false);
    EXPECT_EQ(pensByLine(board, drawn).size(), 4u);
    std::size_t fills = 0;
    for (const Drawn& d : drawn)
        fills += d.kind == Drawn::Fill;
    EXPECT_EQ(fills, 1u);
}

TEST_F(BoardView, TwentySixDotsLabelAToZAndOneToTwentySix) {
    const Board board(26, 2);
    const std::vector<Drawn> drawn = paintBoard(board, false);
    for (int i = 0; i < 26; ++i) {
        EXPECT_EQ(drawn[2 * i].text, std::string(1, char('A' + i)));
        EXPECT_EQ(drawn[2 * i + 1].text, std::to_string(i + 1));
    }
    EXPECT_EQ(pensByLine(board, drawn).size(), 2u * 26 * 26 - 2 * 26);
}

} // namespace
} // namespace lattix
