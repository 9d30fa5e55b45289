#pragma once
// Output names a run may use, and text that is safe to show in a log line.

#include <optional>
#include <string>
#include <string_view>

namespace sarvel {

// The longest final path component a file system here takes (NAME_MAX).
inline constexpr std::size_t MOST_NAME_BYTES = 255;

// What a named temporary file adds to its target's name (".tmp" and up to
// nine digits).
inline constexpr std::size_t TEMPORARY_NAME_EXTRA = 13;

// Takes a path an output will be written at and the longest suffix any file
// derived from it adds; gives why no run may write there, or nothing when it
// may: a NUL byte (the system would see only the text before it), another
// control character, text that is not UTF-8, or a final component that with
// the suffix is longer than MOST_NAME_BYTES. Linear in the path's length.
std::optional<std::string> output_name_fault(std::string_view path, std::size_t longest_suffix);

// Takes any bytes; gives the position of the first byte that does not begin a
// valid UTF-8 sequence, or nothing when all of them are UTF-8. Linear.
std::optional<std::size_t> invalid_utf8_at(std::string_view bytes);

// Takes any bytes; gives them with every control character and every byte
// that is not part of valid UTF-8 written as \xNN, so a log line shows them
// plainly rather than passing them to the terminal. Linear.
std::string printable_text(std::string_view bytes);

}  // namespace sarvel
