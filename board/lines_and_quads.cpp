#include "board/lines_and_quads.h"

#include "board/failure.h"

namespace lattix {

namespace {

// An empty neighbour slot counts as a quad with no side drawn.
int sidesOf(const Quad* quad) {
    return quad ? quad->sideCount() : 0;
}
bool closed(const Quad* quad) {
    return quad && quad->isClosed();
}

} // namespace

void Line::attachQuad(Quad& quad) {
    if (shareCount >= 2)
        throw Failure(kLineSharedTwice);
    neighbours[shareCount] = &quad;
    ++shareCount;
}

int Line::settleOwners() {
    if (owner == 0) {
        for (Quad* quad : neighbours)
            if (quad)
                quad->owner = 0;
        return 0;
    }
    // This line was undrawn a moment ago, so every neighbour closed now was closed by it.
    int won = 0;
    for (Quad* quad : neighbours) {
        if (closed(quad)) {
            quad->owner = owner;
            ++won;
        }
    }
    return won;
}

int Line::closedCount() const {
    return closed(neighbours[0]) + closed(neighbours[1]);
}

int Line::chainDelta() const {
    const int a = sidesOf(neighbours[0]);
    const int b = sidesOf(neighbours[1]);
    return (a == 2) + (b == 2) - (a == 3) - (b == 3);
}

void Quad::setSides(Line& top, Line& left, Line& right, Line& bottom) {
    sides[Top] = &top;
    sides[Left] = &left;
    sides[Right] = &right;
    sides[Bottom] = &bottom;
    for (Line* side : sides)
        side->attachQuad(*this);
}

int Quad::sideCount() const {
    int drawn = 0;
    for (const Line* side : sides)
        drawn += side->isDrawn();
    return drawn;
}

bool Quad::isClosed() const {
    for (const Line* side : sides)
        if (!side->isDrawn())
            return false;
    return true;
}

} // namespace lattix
