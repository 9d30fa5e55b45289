#pragma once
// Where a stage's console lines and finished files go.
//
// A stage writer given no hold prints each console line at once and puts each
// file in place as soon as it is complete. A run that works on several stages
// side by side gives each stage an OutputHold instead: the stage's lines and
// its complete (but not yet committed) files wait there, in the order they
// came, until the run releases them in stage order, or drops them. A dropped
// hold leaves every target exactly as it was.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/file_io.h"

namespace sarvel {

struct OutputHold {
    // One console line, or one complete file waiting for its commit.
    struct Entry {
        std::optional<OutputFile> file;
        std::string line;
    };
    std::vector<Entry> entries;
};

// Prints line to standard output, or keeps it in hold.
void report_line(OutputHold* hold, std::string_view line);

// Commits file (commit_output), or keeps it, uncommitted, in hold.
void finish_output(OutputFile& file, OutputHold* hold);

// write_file(path, data), or the same bytes in a temporary file kept in hold.
// Throws FileError as write_file does.
void write_whole_output(const std::string& path, std::string_view data, OutputHold* hold);

// Commits the kept files and prints the kept lines, in the order they came,
// and empties hold. Throws FileError at the first file that cannot be put in
// place: the entries before it stay released, the rest are dropped.
void release_held(OutputHold& hold);

}  // namespace sarvel
