#include "ui/board_view.h"

#include "ui/board_geometry.h"

namespace lattix {

namespace {

class LinePainter {
  public:
    LinePainter(const Display& display, bool debug, BoardCanvas& canvas)
        : display_(display), debug_(debug), canvas_(canvas) {}

    // Draws the line from (x, y) to the right or downwards, with its ordering key at its
    // midpoint when debugging.
    void drawLine(const Line& line, bool vertical, std::int32_t x, std::int32_t y,
                  std::int32_t length) const {
        int pen = line.owner == 1 ? 1 : line.owner == 2 ? 2 : 0;
        if (line.index == display_.lastMove)
            pen = 3;
        const std::int32_t endX = vertical ? x : x + length;
        const std::int32_t endY = vertical ? y + length : y;
        canvas_.drawSegment(pen, x, y, endX, endY);
        if (!debug_)
            return;
        const std::string key = std::to_string(display_.orderKeys[std::size_t(line.index)]);
        if (vertical)
            canvas_.drawText(key, x, y + length / 2);
        else
            canvas_.drawText(key, x + length / 2, y);
    }

  private:
    const Display& display_;
    bool debug_;
    BoardCanvas& canvas_;
};

} // namespace

void paint(const Display& display, bool debug, std::int32_t clientWidth, std::int32_t clientHeight,
           BoardCanvas& canvas) {
    const Board& view = display.view;
    const std::int32_t n = view.size();
    const BoardGeometry geometry = boardGeometry(n, clientWidth, clientHeight);
    const std::int32_t m = geometry.quadsPerSide;
    const std::int32_t cw = geometry.cellWidth;
    const std::int32_t ch = geometry.cellHeight;

    for (std::int32_t i = 0; i < n; ++i) {
        const Point column = columnLabelAt(geometry, i);
        canvas.drawText(std::string(1, char('A' + i)), column.x, column.y);
        const Point row = rowLabelAt(geometry, i);
        canvas.drawText(std::to_string(i + 1), row.x, row.y);
    }

    const LinePainter lines(display, debug, canvas);
    for (std::int32_t q = 0; q < view.quadCount(); ++q) {
        std::int32_t column = 0;
        std::int32_t row = 0;
        const Quad& quad = view.quadAt(q, column, row);
        const Point corner = dotAt(geometry, column, row);
        if (quad.owner != 0)
            canvas.fillQuad(quad.owner == 1 ? 0 : 1, corner.x, corner.y, cw, ch);
        lines.drawLine(*quad.sides[Quad::Top], false, corner.x, corner.y, cw);
        lines.drawLine(*quad.sides[Quad::Left], true, corner.x, corner.y, ch);
        if (column == m - 1)
            lines.drawLine(*quad.sides[Quad::Right], true, corner.x + cw, corner.y, ch);
        if (row == m - 1)
            lines.drawLine(*quad.sides[Quad::Bottom], false, corner.x, corner.y + ch, cw);
    }

    const Point status = statusAt(clientWidth, clientHeight);
    canvas.drawText(display.status, status.x, status.y);
}

std::string pickMoveText(const Board& view, std::int32_t clientWidth, std::int32_t clientHeight,
                         std::int32_t x, std::int32_t y) {
    const PickedSide picked = pick(view.size(), clientWidth, clientHeight, x, y);
    const Line& line = *view.quads()[picked.quad].sides[picked.side];
    return view.lineToText(line.index);
}

} // namespace lattix
