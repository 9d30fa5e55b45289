#pragma once
// Whole-file reading and writing with failures that name the path.
//
// Output files are written to a temporary file beside the target and renamed
// over it only once every byte is written, so a failed write (a full disk, a
// run stopped half-way) never leaves a truncated file in place of the one that
// was there before.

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

// Creates or replaces the file with data as one whole. Throws FileError naming
// the path and the reason on any failure; the target is then left as it was.
void write_file(const std::string& path, std::string_view data);

// A file written in pieces, for outputs too large to format into one buffer.
// open_output creates the temporary file, write_output appends to it, and
// commit_output puts it in place of path. Dropping an OutputFile that was not
// committed removes the temporary file and leaves path untouched.
struct OutputFile {
    std::string path;       // the target
    std::string temp_path;  // the temporary file beside it
    int fd = -1;

    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    OutputFile(OutputFile&& other) noexcept;
    OutputFile& operator=(OutputFile&& other) noexcept;
    ~OutputFile();
};

// Creates the temporary file for path; throws FileError when the directory
// does not exist or is not writable.
OutputFile open_output(const std::string& path);

// Appends data; throws FileError on a failed write.
void write_output(OutputFile& file, std::string_view data);

// Closes the temporary file and renames it over path; throws FileError.
void commit_output(OutputFile& file);

}  // namespace sarvel
