#pragma once

#include <istream>
#include <ostream>

#include "analyse/arguments.h"

namespace lattix::analyse {

// --solve or --moves of every position of request's --positions list ("-": in), one engine for
// them all so that its tables stay warm from one to the next. Each line of the list is the words
// that follow the options of a single run; blank lines and text from a '#' on are skipped. For
// each position one JSON line, flushed at once, in the order of the list:
//   {"type":"position","input_line":N,"position":"WORDS","lines":[...]}
// lines holding the objects that a single run with --json prints, or, for a line that names no
// position, "error" in place of lines. Returns kSuccess; kFailed when a line was bad (one line on
// err at the end says how many); kBadInput when the list cannot be read (one line on err,
// nothing on out).
int analyseList(const Request& request, std::istream& in, std::ostream& out, std::ostream& err);

} // namespace lattix::analyse
