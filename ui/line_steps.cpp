#include "ui/line_steps.h"

#include <algorithm>

namespace lattix {

namespace {

// A line's band (even: horizontal lines of dot row band / 2, odd: vertical lines below dot row
// band / 2) and its column in the band.
struct BandPlace {
    std::int32_t band;
    std::int32_t column;
};

BandPlace placeOf(std::int32_t size, std::int32_t line) {
    const std::int32_t w = 2 * size - 1;
    const std::int32_t row = line / w;
    const std::int32_t k = line % w;
    if (k < size - 1)
        return {2 * row, k};
    return {2 * row + 1, k - (size - 1)};
}

std::int32_t lineOf(std::int32_t size, BandPlace place) {
    const std::int32_t row = place.band / 2;
    return row * (2 * size - 1) + (place.band % 2 == 1 ? size - 1 : 0) + place.column;
}

// The last column of a band: a row has one vertical line more than horizontal ones.
std::int32_t lastColumn(std::int32_t size, std::int32_t band) {
    return band % 2 == 1 ? size - 1 : size - 2;
}

} // namespace

std::int32_t stepLine(std::int32_t size, std::int32_t line, Step step) {
    BandPlace place = placeOf(size, line);
    const std::int32_t lastBand = 2 * (size - 1);
    switch (step) {
    case Step::Left:
        place.column = std::max(place.column - 1, 0);
        break;
    case Step::Right:
        place.column = std::min(place.column + 1, lastColumn(size, place.band));
        break;
    case Step::Up:
        if (place.band == 0)
            return line;
        --place.band;
        break;
    case Step::Down:
        if (place.band == lastBand)
            return line;
        ++place.band;
        break;
    }
    // A horizontal line starts at the dot of its column, and so does the vertical line of the
    // same column: the column carries over, but for the vertical line at the right edge.
    place.column = std::min(place.column, lastColumn(size, place.band));
    return lineOf(size, place);
}

} // namespace lattix
