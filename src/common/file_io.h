#pragma once
// Whole-file reading and writing with failures that name the path.
//
// Output files are written to a temporary file beside the target and renamed
// over it only once every byte is written, so a failed write (a full disk, a
// run stopped half-way) never leaves a truncated file in place of the one that
// was there before. On Linux the temporary file is unnamed (O_TMPFILE) until
// it is complete, so a process killed while writing leaves nothing behind;
// where the file system refuses unnamed files, a named one is used and removed
// on every failure path and at exit. A file that is replaced keeps its
// permission bits (and its owner and group where the process may set them),
// and a file the user may not write is never replaced.

#include <cstddef>
#include <functional>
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

// Reads a regular file of at most max_bytes as bytes. Throws FileError naming
// the path for anything else: a device, a FIFO (without waiting for a writer),
// a socket, a folder, or a file larger than max_bytes (also one that grows
// past it while read), as well as when it cannot be opened or read.
std::string read_regular_file(const std::string& path, std::size_t max_bytes);

// Reads the file piece by piece, handing each piece (at most piece_bytes, the
// last one possibly shorter) to take in file order, so a large file need not
// be held whole. Throws FileError as read_file does; an exception from take
// ends the reading and is passed on.
void read_file_pieces(const std::string& path, std::size_t piece_bytes,
                      const std::function<void(std::string_view piece)>& take);

// What an output does when its path names an existing device, FIFO or socket
// (directly or through a link): such a target is never replaced by a file.
enum class SpecialTarget {
    refuse,         // fail with one line naming the path; the target stays
    write_through,  // write into it, as the shell's > does (--out /dev/stdout)
};

// Creates or replaces the file with data as one whole. Throws FileError naming
// the path and the reason on any failure; the target is then left as it was.
// A special target is refused or written through as special says.
void write_file(const std::string& path, std::string_view data,
                SpecialTarget special = SpecialTarget::refuse);

// A file written in pieces, for outputs too large to format into one buffer.
// open_output creates the temporary file, write_output appends to it, and
// commit_output puts it in place of path. Dropping an OutputFile that was not
// committed removes the temporary file and leaves path untouched.
struct OutputFile {
    std::string path;       // the target
    std::string temp_path;  // the named temporary file beside it; empty while unnamed
    int fd = -1;
    bool direct = false;    // fd is the special target itself: no temporary, no rename

    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    OutputFile(OutputFile&& other) noexcept;
    OutputFile& operator=(OutputFile&& other) noexcept;
    ~OutputFile();
};

// Which kind of temporary file open_output makes.
enum class TempFile {
    unnamed_where_possible,  // O_TMPFILE, or a named file where the file system refuses it
    named,                   // always a named file (the fallback, chosen directly)
};

// Creates the temporary file for path; throws FileError when the directory
// does not exist or is not writable, when path is a directory, or when path
// exists and the user may not write it (no write permission for the
// process's user, or for root a mode without any write bit). The temporary
// file takes the mode (and owner and group, where allowed) of an existing
// regular target; one replacing a link takes the default mode. A device, FIFO
// or socket is refused (FileError) or opened for writing through, as special
// says; a FIFO without a reader fails at once rather than waiting.
OutputFile open_output(const std::string& path, TempFile temp = TempFile::unnamed_where_possible,
                       SpecialTarget special = SpecialTarget::refuse);

// Removes the named temporary files this process has not yet committed or
// removed, as the exit handler does; for a program about to end at once (a
// second stop signal) without running its exit handlers.
void remove_pending_temporaries();

// Appends data; throws FileError on a failed write.
void write_output(OutputFile& file, std::string_view data);

// Gives an unnamed temporary file a name beside path, closes it and renames it
// over path (so the replacement is atomic); a target written through is only
// closed. Throws FileError.
void commit_output(OutputFile& file);

}  // namespace sarvel
