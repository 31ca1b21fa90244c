#pragma once

#include <QString>

#include <cstdint>

#include "game/refusal.h"

namespace lattix {

// What the window says of a refused input, in a few words: input is the field's text as read
// (the move text for a move), size the board's dots per side. Empty for none and thinking,
// which need no word.
QString refusalWords(Refusal refusal, const QString& input, std::int32_t size);

} // namespace lattix
