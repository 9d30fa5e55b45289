#pragma once
// Console lines: UTF-8 text written to standard output (or another stream)
// one whole line at a time. Each line goes out in a single stdio call followed
// by a flush, and stdio locks the stream for the duration of a call, so lines
// of two runs printing at once never interleave within a line.

#include <cstdio>
#include <string_view>

namespace sarvel {

// Writes text followed by "\n" to stream as one piece and flushes it.
void write_line(std::FILE* stream, std::string_view text);

// Writes a console line to standard output.
inline void console_line(std::string_view text) { write_line(stdout, text); }

}  // namespace sarvel
