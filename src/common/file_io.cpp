#include "common/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <random>
#include <utility>
#include <vector>

#include "common/system_error_text.h"

namespace sarvel {
namespace {

[[noreturn]] void fail(const char* what, const std::string& path, int err) {
    throw FileError(std::string(what) + " '" + path + "': " + system_error_text(err));
}

// The named temporary files of this process that are not yet committed or
// removed, removed by an exit handler when the process exits with outputs
// still open (a window closed mid-write, std::exit from anywhere). This is the
// one piece of process-wide state here: an exit handler has nothing else to
// reach the files through. It is never destroyed, so an output dropped during
// exit still finds it. Each file is listed with the process that made it: a
// forked child that exits leaves its parent's files alone.
struct PendingTemps {
    std::mutex mutex;
    std::vector<std::pair<std::string, pid_t>> paths;
};

PendingTemps& pending_temps() {
    static PendingTemps* const pending = [] {
        auto* p = new PendingTemps;
        std::atexit(remove_pending_temporaries);
        return p;
    }();
    return *pending;
}

void add_pending(const std::string& temp) {
    PendingTemps& all = pending_temps();
    const std::lock_guard lock(all.mutex);
    all.paths.emplace_back(temp, ::getpid());
}

void drop_pending(const std::string& temp) {
    PendingTemps& all = pending_temps();
    const std::lock_guard lock(all.mutex);
    const auto it = std::find_if(all.paths.begin(), all.paths.end(), [&](const auto& p) { return p.first == temp; });
    if (it != all.paths.end()) all.paths.erase(it);
}

// Removes the temporary file of an output that was not committed.
void discard(OutputFile& file) {
    if (file.fd >= 0) {
        ::close(file.fd);
        file.fd = -1;
    }
    file.direct = false;
    if (!file.temp_path.empty()) {
        ::unlink(file.temp_path.c_str());
        drop_pending(file.temp_path);
        file.temp_path.clear();
    }
}

// The folder of path, for the unnamed temporary file: "." for a bare name.
std::string folder_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// A fresh temporary name beside path.
std::string temp_name(const std::string& path, std::random_device& random) {
    return path + ".tmp" + std::to_string(random() % 1000000000u);
}

// Creates a named temporary file beside path with mode 0666 less the umask,
// as for any new file; gives its descriptor and sets temp.
int create_named(const std::string& path, std::string& temp) {
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = temp_name(path, random);
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            temp = name;
            return fd;
        }
        if (errno != EEXIST) fail("ne mogu da napravim fajl", path, errno);
    }
    fail("ne mogu da napravim fajl", path, EEXIST);
}

// Gives the unnamed file open as fd the name of a fresh temporary file
// beside path; sets temp. Linking the descriptor itself needs a capability
// that root has; anyone may link it through its /proc entry.
void link_unnamed(int fd, const std::string& path, std::string& temp) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = temp_name(path, random);
        if (::linkat(fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0 ||
            (errno != EEXIST && ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0)) {
            temp = name;
            return;
        }
        if (errno != EEXIST) fail("ne mogu da upišem fajl", path, errno);
    }
    fail("ne mogu da upišem fajl", path, EEXIST);
}

// True for what exists but is neither a regular file nor a folder: a device,
// a FIFO, a socket.
bool is_special(const struct stat& st) { return !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode); }

[[noreturn]] void refuse_special(const std::string& path) {
    throw FileError("ne mogu da upišem fajl '" + path + "': nije običan fajl (uređaj, FIFO ili soket), ne menja se");
}

// True when path, or a link it leads through, lies in /proc: a descriptor of
// a process (/dev/stdout, /proc/self/fd/1), which is written into whatever
// it refers to, and never replaced by a file.
bool names_a_descriptor(std::string path) {
    for (int depth = 0; depth < 40; ++depth) {
        char* folder = ::realpath(folder_of(path).c_str(), nullptr);
        if (folder == nullptr) return false;
        const bool in_proc = std::string_view(folder).starts_with("/proc/");
        std::free(folder);
        if (in_proc) return true;
        struct stat entry;
        if (::lstat(path.c_str(), &entry) != 0 || !S_ISLNK(entry.st_mode)) return false;
        std::string to(static_cast<std::size_t>(entry.st_size) + 256, '\0');
        const ssize_t got = ::readlink(path.c_str(), to.data(), to.size());
        if (got <= 0 || static_cast<std::size_t>(got) >= to.size()) return false;
        to.resize(static_cast<std::size_t>(got));
        path = to.front() == '/' ? to : folder_of(path) + "/" + to;
    }
    return false;
}

// Opens a special target for writing into it, as the shell's > does; the
// file is never created here. Opening does not wait for a FIFO's reader: with
// none the open fails. Writes then wait as usual. A process's descriptor may
// lead to a regular file: it is appended to, so nothing already written there
// is lost. Gives -1 when path has turned into a regular file since it was
// looked at (the caller replaces it then).
int open_through(const std::string& path, bool descriptor) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC | (descriptor ? O_APPEND : 0));
    if (fd < 0) fail("ne mogu da otvorim fajl", path, errno);
    struct stat st;
    if (::fstat(fd, &st) != 0 || (!descriptor && !is_special(st))) {
        ::close(fd);
        return -1;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        const int err = errno;
        ::close(fd);
        fail("ne mogu da otvorim fajl", path, err);
    }
    return fd;
}

}  // namespace

void remove_pending_temporaries() {
    PendingTemps& all = pending_temps();
    const std::lock_guard lock(all.mutex);
    for (const auto& [path, owner] : all.paths) {
        if (owner == ::getpid()) ::unlink(path.c_str());
    }
    all.paths.clear();
}

std::string read_file(const std::string& path) {
    std::string data;
    read_file_pieces(path, std::size_t{1} << 16, [&data](std::string_view piece) { data.append(piece); });
    return data;
}

std::string read_regular_file(const std::string& path, std::size_t max_bytes) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) fail("ne mogu da otvorim fajl", path, errno);
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } const closer{fd};
    struct stat st;
    if (::fstat(fd, &st) != 0) fail("ne mogu da pročitam fajl", path, errno);
    if (S_ISDIR(st.st_mode)) fail("ne mogu da pročitam fajl", path, EISDIR);
    if (!S_ISREG(st.st_mode)) {
        throw FileError("ne mogu da pročitam fajl '" + path + "': nije običan fajl (uređaj, FIFO ili soket)");
    }
    const auto too_large = [&] {
        throw FileError("ne mogu da pročitam fajl '" + path + "': veći je od " + std::to_string(max_bytes) + " bajtova");
    };
    if (static_cast<std::uint64_t>(st.st_size) > max_bytes) too_large();
    std::string data(static_cast<std::size_t>(st.st_size), '\0');
    std::size_t have = 0;
    for (;;) {
        if (have == data.size()) data.resize(std::min(max_bytes + 1, std::max<std::size_t>(data.size() * 2, 4096)));
        if (have == data.size()) too_large();
        const ssize_t got = ::read(fd, data.data() + have, data.size() - have);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) fail("ne mogu da pročitam fajl", path, errno);
        if (got == 0) break;
        have += static_cast<std::size_t>(got);
        if (have > max_bytes) too_large();
    }
    data.resize(have);
    return data;
}

void read_file_pieces(const std::string& path, std::size_t piece_bytes,
                      const std::function<void(std::string_view piece)>& take) {
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!f) fail("ne mogu da otvorim fajl", path, errno);
    std::string buf(std::max<std::size_t>(piece_bytes, 1), '\0');
    std::size_t got;
    while ((got = std::fread(buf.data(), 1, buf.size(), f.get())) > 0) take(std::string_view(buf.data(), got));
    if (std::ferror(f.get()) != 0) {
        const int err = errno;
        fail("ne mogu da pročitam fajl", path, err == 0 ? EIO : err);
    }
}

OutputFile::OutputFile(OutputFile&& other) noexcept
    : path(std::move(other.path)),
      temp_path(std::move(other.temp_path)),
      fd(std::exchange(other.fd, -1)),
      direct(std::exchange(other.direct, false)) {
    other.temp_path.clear();
}

OutputFile& OutputFile::operator=(OutputFile&& other) noexcept {
    if (this != &other) {
        discard(*this);
        path = std::move(other.path);
        temp_path = std::move(other.temp_path);
        other.temp_path.clear();
        fd = std::exchange(other.fd, -1);
        direct = std::exchange(other.direct, false);
    }
    return *this;
}

OutputFile::~OutputFile() { discard(*this); }

OutputFile open_output(const std::string& path, TempFile temp, SpecialTarget special) {
    struct stat target;
    const bool exists = ::stat(path.c_str(), &target) == 0;
    // A path naming a directory can never be replaced by a file.
    if (exists && S_ISDIR(target.st_mode)) fail("ne mogu da napravim fajl", path, EISDIR);
    // Nor a device, a FIFO or a socket, even through a link: those are
    // written into or left alone.
    const bool descriptor = names_a_descriptor(path);
    if (exists && (is_special(target) || descriptor)) {
        if (special == SpecialTarget::refuse) refuse_special(path);
        OutputFile through;
        through.path = path;
        through.fd = open_through(path, descriptor);
        if (through.fd >= 0) {
            through.direct = true;
            return through;
        }
        return open_output(path, temp, SpecialTarget::refuse);
    }
    // A link is replaced by the new file, not followed: the new file takes
    // the default mode, not that of the file the link names.
    struct stat entry;
    const bool link = exists && ::lstat(path.c_str(), &entry) == 0 && S_ISLNK(entry.st_mode);
    if (exists) {
        // Replacing goes through the folder, which would let a file be
        // replaced that may not be written: ask as the file system would
        // for the process's user. Root may write any file, but a mode
        // without a single write bit says the file is meant to stay.
        if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) {
            fail("fajl nije dozvoljeno menjati", path, errno);
        }
        if ((target.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) fail("fajl nije dozvoljeno menjati", path, EACCES);
    }

    OutputFile file;
    file.path = path;
    if (temp == TempFile::unnamed_where_possible) {
        // Mode 0666 lets the process's umask decide, as for any new file.
        file.fd = ::open(folder_of(path).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    }
    if (file.fd < 0) {
        // No unnamed files here (or not asked for): a named one, which the
        // exit handler removes if the process exits before it is committed.
        file.fd = create_named(path, file.temp_path);
        add_pending(file.temp_path);
    }
    if (exists && !link) {
        // The replacement keeps the rights of the file it replaces. Changing
        // the owner is allowed only to some; the group may be; neither is an
        // error. The mode goes last, as a change of owner clears set-id bits.
        if (::fchown(file.fd, target.st_uid, target.st_gid) != 0) {
            [[maybe_unused]] const int ignored = ::fchown(file.fd, static_cast<uid_t>(-1), target.st_gid);
        }
        if (::fchmod(file.fd, target.st_mode & 07777) != 0) {
            const int err = errno;
            discard(file);
            fail("ne mogu da napravim fajl", path, err);
        }
    }
    return file;
}

void write_output(OutputFile& file, std::string_view data) {
    while (!data.empty()) {
        const ssize_t put = ::write(file.fd, data.data(), data.size());
        if (put < 0) {
            if (errno == EINTR) continue;
            const int err = errno;
            discard(file);
            fail("ne mogu da upišem fajl", file.path, err);
        }
        data.remove_prefix(static_cast<std::size_t>(put));
    }
}

void commit_output(OutputFile& file) {
    if (file.direct) {
        file.direct = false;
        if (::close(std::exchange(file.fd, -1)) != 0) fail("ne mogu da upišem fajl", file.path, errno);
        return;
    }
    if (file.temp_path.empty()) {
        // The complete unnamed file gets a name beside the target first: the
        // rename below then replaces the target in one step.
        try {
            link_unnamed(file.fd, file.path, file.temp_path);
        } catch (const FileError&) {
            discard(file);
            throw;
        }
    }
    const int fd = std::exchange(file.fd, -1);
    if (::close(fd) != 0) {
        const int err = errno;
        discard(file);
        fail("ne mogu da upišem fajl", file.path, err);
    }
    if (::rename(file.temp_path.c_str(), file.path.c_str()) != 0) {
        const int err = errno;
        discard(file);
        fail("ne mogu da upišem fajl", file.path, err);
    }
    drop_pending(file.temp_path);
    file.temp_path.clear();
}

void write_file(const std::string& path, std::string_view data, SpecialTarget special) {
    OutputFile file = open_output(path, TempFile::unnamed_where_possible, special);
    write_output(file, data);
    commit_output(file);
}

}  // namespace sarvel
