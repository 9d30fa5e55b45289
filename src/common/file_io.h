#pragma once
// Whole-file reading and writing with failures that name the path.

#include <stdexcept>
#include <string>
#include <string_view>

namespace sarvel {

struct FileError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Reads the whole file as bytes. Throws FileError naming the path and the
// reason when it cannot be opened or read.
std::string read_file(const std::string& path);

// Creates or replaces the file with data, written in one piece and closed.
// Throws FileError naming the path and the reason on any failure.
void write_file(const std::string& path, std::string_view data);

}  // namespace sarvel
