#include "common/file_io.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace sarvel {
namespace {

[[noreturn]] void fail(const char* what, const std::string& path, int err) {
    throw FileError(std::string(what) + " '" + path + "': " + std::strerror(err));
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

void write_file(const std::string& path, std::string_view data) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) fail("ne mogu da napravim fajl", path, errno);
    const std::size_t put = data.empty() ? 0 : std::fwrite(data.data(), 1, data.size(), f);
    int err = put == data.size() ? 0 : (errno ? errno : EIO);
    if (std::fclose(f) != 0 && err == 0) err = errno ? errno : EIO;
    if (err != 0) fail("ne mogu da upišem fajl", path, err);
}

}  // namespace sarvel
