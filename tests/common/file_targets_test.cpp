#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <future>
#include <string>

#include "common/file_io.h"
#include "support/test_support.h"

namespace sarvel {
namespace {

mode_t kind_of(const std::string& path) {
    struct stat st;
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st.st_mode & S_IFMT;
}

// The special files of a private folder: a character device with the null
// device's numbers, a FIFO, a socket and a link to each. Needs root for the
// device node.
struct SpecialFiles {
    testing::TempDir dir;
    std::string device = dir.file("null_device");
    std::string fifo = dir.file("fifo");
    std::string socket = dir.file("socket");
    int socket_fd = -1;

    SpecialFiles() {
        EXPECT_EQ(::mknod(device.c_str(), S_IFCHR | 0666, ::makedev(1, 3)), 0) << std::strerror(errno);
        EXPECT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
        socket_fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, socket.c_str(), sizeof address.sun_path - 1);
        EXPECT_EQ(::bind(socket_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        for (const std::string* p : {&device, &fifo, &socket}) {
            std::filesystem::create_symlink(*p, *p + "_link");
        }
    }
    ~SpecialFiles() { ::close(socket_fd); }

    // Each special file with its kind, directly and through its link.
    std::vector<std::pair<std::string, mode_t>> all() const {
        std::vector<std::pair<std::string, mode_t>> out;
        for (const auto& [p, kind] : {std::pair{device, S_IFCHR}, {fifo, S_IFIFO}, {socket, S_IFSOCK}}) {
            out.emplace_back(p, kind);
            out.emplace_back(p + "_link", kind);
        }
        return out;
    }
};

// An output refusing special targets fails with one line naming the path and
// leaves the device, the FIFO, the socket and their links as they were, with
// no temporary file beside them.
TEST(FileTargets, SpecialFilesAreRefusedAndStay) {
    if (::geteuid() != 0) GTEST_SKIP() << "a device node needs root";
    SpecialFiles files;
    const std::size_t entries = testing::entries_in(files.dir.path());
    for (const auto& [path, kind] : files.all()) {
        for (const TempFile temp : {TempFile::unnamed_where_possible, TempFile::named}) {
            try {
                OutputFile out = open_output(path, temp, SpecialTarget::refuse);
                write_output(out, "data");
                commit_output(out);
                ADD_FAILURE() << path << " was replaced";
            } catch (const FileError& e) {
                const std::string what = e.what();
                EXPECT_NE(what.find("'" + path + "'"), std::string::npos) << what;
                EXPECT_NE(what.find("nije običan fajl"), std::string::npos) << what;
                EXPECT_EQ(what.find('\n'), std::string::npos) << what;
            }
        }
        EXPECT_THROW(write_file(path, "data"), FileError) << path;
        const bool link = path.ends_with("_link");
        EXPECT_EQ(kind_of(path), link ? S_IFLNK : kind) << path;
        if (link) { EXPECT_EQ(kind_of(path.substr(0, path.size() - 5)), kind); }
    }
    EXPECT_EQ(testing::entries_in(files.dir.path()), entries);
}

// Written through, a device takes the bytes and stays a device; a FIFO hands
// them to its reader; a FIFO without a reader and a socket fail at once
// instead of waiting. Nothing is replaced, nothing left beside them.
TEST(FileTargets, SpecialFilesWrittenThroughStay) {
    if (::geteuid() != 0) GTEST_SKIP() << "a device node needs root";
    SpecialFiles files;
    const std::size_t entries = testing::entries_in(files.dir.path());
    for (const std::string& path : {files.device, files.device + "_link"}) {
        write_file(path, "to the null device", SpecialTarget::write_through);
        EXPECT_EQ(kind_of(files.device), S_IFCHR);
    }
    for (const std::string& path : {files.fifo, files.fifo + "_link"}) {
        auto reader = std::async(std::launch::async, [&] { return testing::slurp(files.fifo); });
        // The writer opens without waiting: try until the reader has opened.
        for (int attempt = 0;; ++attempt) {
            try {
                write_file(path, "through the FIFO", SpecialTarget::write_through);
                break;
            } catch (const FileError&) {
                ASSERT_LT(attempt, 1000);
                ::usleep(2000);
            }
        }
        EXPECT_EQ(reader.get(), "through the FIFO");
        EXPECT_EQ(kind_of(files.fifo), S_IFIFO);
    }
    EXPECT_THROW(write_file(files.fifo, "nobody reads", SpecialTarget::write_through), FileError);
    EXPECT_THROW(write_file(files.socket, "x", SpecialTarget::write_through), FileError);
    EXPECT_EQ(kind_of(files.fifo), S_IFIFO);
    EXPECT_EQ(kind_of(files.socket), S_IFSOCK);
    EXPECT_EQ(testing::entries_in(files.dir.path()), entries);
}

// A link to a regular file is replaced by a new file, never followed: the
// file it pointed to keeps its bytes, and the new file takes the default mode
// rather than the old target's.
TEST(FileTargets, LinkToAFileIsReplacedWithTheDefaultMode) {
    testing::TempDir dir;
    const std::string target = dir.file("target.csv");
    const std::string link = dir.file("link.csv");
    for (const SpecialTarget special : {SpecialTarget::refuse, SpecialTarget::write_through}) {
        testing::spit(target, "old");
        ASSERT_EQ(::chmod(target.c_str(), 0600), 0);
        std::filesystem::remove(link);
        std::filesystem::create_symlink(target, link);
        const mode_t mask = ::umask(022);
        write_file(link, "new", special);
        ::umask(mask);
        EXPECT_EQ(kind_of(link), S_IFREG);
        EXPECT_EQ(testing::slurp(link), "new");
        EXPECT_EQ(testing::slurp(target), "old");
        struct stat st;
        ASSERT_EQ(::stat(link.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0644u);
    }
}

// Reading a table takes only a regular file up to its size limit: a FIFO
// without a writer, a device without end and a folder fail at once.
TEST(FileTargets, ReadingTakesOnlyARegularFileWithinItsLimit) {
    testing::TempDir dir;
    const std::string file = dir.file("t.csv");
    testing::spit(file, std::string(1000, 'x'));
    EXPECT_EQ(read_regular_file(file, 1000), std::string(1000, 'x'));
    EXPECT_THROW(read_regular_file(file, 999), FileError);
    ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0666), 0);
    EXPECT_THROW(read_regular_file(dir.file("fifo"), 1000), FileError);
    EXPECT_THROW(read_regular_file(dir.path().string(), 1000), FileError);
    EXPECT_THROW(read_regular_file(dir.file("none"), 1000), FileError);
    if (::geteuid() != 0) return;
    const std::string zero = dir.file("zero_device");
    ASSERT_EQ(::mknod(zero.c_str(), S_IFCHR | 0666, ::makedev(1, 5)), 0);
    try {
        read_regular_file(zero, 1000);
        ADD_FAILURE();
    } catch (const FileError& e) {
        EXPECT_NE(std::string(e.what()).find("nije običan fajl"), std::string::npos) << e.what();
    }
}

// A link to a process's descriptor (as /dev/stdout is) is never replaced:
// refused, or written into what the descriptor refers to, after what is
// already there.
TEST(FileTargets, ALinkToADescriptorIsWrittenIntoOrRefused) {
    testing::TempDir dir;
    const std::string file = dir.file("stdout.txt");
    const std::string link = dir.file("my_stdout");
    testing::spit(file, "log\n");
    const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND);
    ASSERT_GE(fd, 0);
    std::filesystem::create_symlink("/proc/self/fd/" + std::to_string(fd), link);
    EXPECT_THROW(write_file(link, "table\n"), FileError);
    EXPECT_EQ(kind_of(link), S_IFLNK);
    EXPECT_EQ(testing::slurp(file), "log\n");
    write_file(link, "table\n", SpecialTarget::write_through);
    EXPECT_EQ(kind_of(link), S_IFLNK);
    EXPECT_EQ(testing::slurp(file), "log\ntable\n");
    EXPECT_THROW(write_file("/proc/self/fd/" + std::to_string(fd), "x"), FileError);
    ::close(fd);
    EXPECT_EQ(testing::names_in(dir.path()), (std::vector<std::string>{"my_stdout", "stdout.txt"}));
}

}  // namespace
}  // namespace sarvel
