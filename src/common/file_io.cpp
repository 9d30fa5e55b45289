#include "common/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <utility>

#include "common/system_error_text.h"

namespace sarvel {
namespace {

[[noreturn]] void fail(const char* what, const std::string& path, int err) {
    throw FileError(std::string(what) + " '" + path + "': " + system_error_text(err));
}

// Removes the temporary file of an output that was not committed.
void discard(OutputFile& file) {
    if (file.fd >= 0) {
        ::close(file.fd);
        file.fd = -1;
    }
    if (!file.temp_path.empty()) {
        ::unlink(file.temp_path.c_str());
        file.temp_path.clear();
    }
}

}  // namespace

std::string read_file(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) fail("ne mogu da otvorim fajl", path, errno);
    std::string data;
    char buf[1 << 16];
    std::size_t got;
    while ((got = std::fread(buf, 1, sizeof buf, f)) > 0) data.append(buf, got);
    const bool bad = std::ferror(f) != 0;
    const int err = errno;
    std::fclose(f);
    if (bad) fail("ne mogu da pročitam fajl", path, err == 0 ? EIO : err);
    return data;
}

OutputFile::OutputFile(OutputFile&& other) noexcept
    : path(std::move(other.path)), temp_path(std::move(other.temp_path)), fd(std::exchange(other.fd, -1)) {
    other.temp_path.clear();
}

OutputFile& OutputFile::operator=(OutputFile&& other) noexcept {
    if (this != &other) {
        discard(*this);
        path = std::move(other.path);
        temp_path = std::move(other.temp_path);
        other.temp_path.clear();
        fd = std::exchange(other.fd, -1);
    }
    return *this;
}

OutputFile::~OutputFile() { discard(*this); }

OutputFile open_output(const std::string& path) {
    // A path naming a directory can never be replaced by a file.
    struct stat st;
    if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) fail("ne mogu da napravim fajl", path, EISDIR);
    OutputFile file;
    file.path = path;
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string temp = path + ".tmp" + std::to_string(random() % 1000000000u);
        // Mode 0666 lets the process's umask decide, as for any new file.
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            file.fd = fd;
            file.temp_path = temp;
            return file;
        }
        if (errno != EEXIST) fail("ne mogu da napravim fajl", path, errno);
    }
    fail("ne mogu da napravim fajl", path, EEXIST);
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
    file.temp_path.clear();
}

void write_file(const std::string& path, std::string_view data) {
    OutputFile file = open_output(path);
    write_output(file, data);
    commit_output(file);
}

}  // namespace sarvel
