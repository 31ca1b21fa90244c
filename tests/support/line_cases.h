#pragma once

// What drawing one line does to its quads, as tables of cases shared by the tests of the
// board's own update and of the reference engine's line rules: the same rule, two
// implementations.

#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace lattix::test {

// The line shared by two quads side by side, drawn after some of each quad's three other
// sides: its change to the number of quads with two sides drawn, and the quads it wins.
struct SharedLineCase {
    const char* name;
    int leftOthers;
    int rightOthers;
    int chainsChange;
    int won;
    friend void PrintTo(const SharedLineCase& c, std::ostream* out) { *out << c.name; }
};

// Side counts in the names include the shared line itself.
inline const std::vector<SharedLineCase> kSharedLineCases = {
    {"Sides1And1", 0, 0, 0, 0}, {"Sides1And2", 0, 1, 1, 0},  {"Sides2And1", 1, 0, 1, 0},
    {"Sides2And2", 1, 1, 2, 0}, {"Sides1And3", 0, 2, -1, 0}, {"Sides2And3", 1, 2, 0, 0},
    {"Sides3And2", 2, 1, 0, 0}, {"Sides3And3", 2, 2, -2, 0}, {"Sides1And4", 0, 3, 0, 1},
    {"Sides4And1", 3, 0, 0, 1}, {"Sides2And4", 1, 3, 1, 1},  {"Sides3And4", 2, 3, -1, 1},
    {"Sides4And4", 3, 3, 0, 2},
};

// A border line of a quad, drawn after some of the quad's other sides: the quad that is not
// there counts as an empty one.
struct BorderLineCase {
    const char* name;
    int others;
    int chainsChange;
    int won;
    friend void PrintTo(const BorderLineCase& c, std::ostream* out) { *out << c.name; }
};

inline const std::vector<BorderLineCase> kBorderLineCases = {
    {"Sides1", 0, 0, 0},
    {"Sides2", 1, 1, 0},
    {"Sides3", 2, -1, 0},
    {"Sides4", 3, 0, 1},
};

template <class Case> std::string caseName(const ::testing::TestParamInfo<Case>& info) {
    return info.param.name;
}

} // namespace lattix::test
