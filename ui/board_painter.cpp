#include "ui/board_painter.h"

#include <QImage>
#include <QPainter>

#include <algorithm>

#include "ui/board_geometry.h"
#include "ui/local_text.h"

namespace lattix {

namespace {

// The drawing rules name pixels, and a line runs through their centres, half a pixel in. Drawn
// there, a line w pixels wide covers whole pixels at every device pixel ratio: at ratio 2 each
// one a square of 2 × 2 device pixels, where a line on the pixels' corners would straddle
// them.
constexpr qreal kCentre = 0.5;

QPen widePen(const QColor& colour) {
    return QPen(colour, 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

QBrush patternBrush(const QString& resource) {
    return QBrush(QImage(resource).convertToFormat(QImage::Format_RGB32));
}

// The mark is 3 pixels wide, inside a player's 5-pixel line, and stops this far from each dot.
constexpr int kMarkWidth = 3;
constexpr int kMarkGap = 3;

} // namespace

std::array<QPen, 4> makePens() {
    // The thin pen leaves out its end point, so a segment covers exactly its length.
    return {QPen(QColor(180, 180, 180), 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin),
            widePen(QColor(240, 200, 0)), widePen(QColor(95, 150, 220)),
            widePen(QColor(200, 230, 30))};
}

std::array<QBrush, 2> makePatternBrushes() {
    return {patternBrush(QStringLiteral(":/lattix/bitmaps/105.bmp")),
            patternBrush(QStringLiteral(":/lattix/bitmaps/104.bmp"))};
}

BoardPainter::BoardPainter(QPainter& painter, const std::array<QPen, 4>& pens,
                           const std::array<QBrush, 2>& brushes)
    : painter_(painter), pens_(pens), brushes_(brushes) {
    painter_.setRenderHint(QPainter::Antialiasing, false);
    painter_.setRenderHint(QPainter::TextAntialiasing, false);
    QFont font = painter_.font();
    font.setStyleStrategy(QFont::NoAntialias);
    painter_.setFont(font);
}

void BoardPainter::fillQuad(int brushIndex, std::int32_t x, std::int32_t y, std::int32_t width,
                            std::int32_t height) {
    if (width <= 0 || height <= 0)
        return;
    // The pattern fills the quad's pixels, tiled from the client area's corner; the 1-pixel
    // outline then covers the outer ones, columns x and x + width − 1, rows y and
    // y + height − 1.
    painter_.fillRect(QRect(x, y, width, height), brushes_[brushIndex]);
    painter_.setPen(pens_[0]);
    painter_.setBrush(Qt::NoBrush);
    painter_.drawRect(QRectF(x + kCentre, y + kCentre, width - 1, height - 1));
}

void BoardPainter::drawSegment(int penIndex, std::int32_t x1, std::int32_t y1, std::int32_t x2,
                               std::int32_t y2) {
    painter_.setPen(pens_[penIndex]);
    painter_.drawLine(QLineF(x1 + kCentre, y1 + kCentre, x2 + kCentre, y2 + kCentre));
}

void BoardPainter::drawMark(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
    const std::int32_t length = std::max(x2 - x1, y2 - y1);
    if (length > 2 * kMarkGap) {
        const std::int32_t dx = x2 > x1 ? kMarkGap : 0;
        const std::int32_t dy = y2 > y1 ? kMarkGap : 0;
        x1 += dx;
        y1 += dy;
        x2 -= dx;
        y2 -= dy;
    }
    painter_.setPen(QPen(QColor(kMarkColour), kMarkWidth, Qt::SolidLine, Qt::FlatCap));
    painter_.drawLine(QLineF(x1 + kCentre, y1 + kCentre, x2 + kCentre, y2 + kCentre));
}

void BoardPainter::drawText(std::string_view text, std::int32_t x, std::int32_t y) {
    if (text.empty())
        return;
    const TextBox box = textBoxAt(x, y, std::int32_t(text.size()));
    const QRect rect(box.x, box.y, box.width, box.height);
    painter_.save();
    painter_.setClipRect(rect);
    painter_.setPen(QColor(0, 180, 0));
    painter_.setBackgroundMode(Qt::OpaqueMode);
    painter_.setBackground(QColor(240, 240, 240));
    painter_.drawText(rect, Qt::AlignLeft | Qt::AlignTop, toWideText(text));
    painter_.restore();
}

} // namespace lattix
