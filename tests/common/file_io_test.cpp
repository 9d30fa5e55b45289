#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "common/file_io.h"
#include "common/system_error_text.h"
#include "support/test_support.h"

namespace sarvel {
namespace {

TEST(FileIo, WritesAndReadsBackWholeFiles) {
    testing::TempDir dir;
    const std::string path = dir.file("x.bin");
    write_file(path, std::string("a\0b\r\n", 5));
    EXPECT_EQ(read_file(path), std::string("a\0b\r\n", 5));
    write_file(path, "");
    EXPECT_EQ(read_file(path), "");
}

TEST(FileIo, FailuresNameThePath) {
    testing::TempDir dir;
    const std::string missing = dir.file("nope/x.obj");
    try {
        read_file(missing);
        FAIL();
    } catch (const FileError& e) {
        EXPECT_NE(std::string(e.what()).find(missing), std::string::npos);
    }
    EXPECT_THROW(write_file(missing, "x"), FileError);
    EXPECT_THROW(read_file(dir.path().string()), FileError);  // a directory is not a file
}

TEST(FileIo, SystemFailuresReadInSerbian) {
    const std::pair<int, const char*> cases[] = {
        {ENOENT, "nema takvog fajla ili foldera"}, {EACCES, "nema dozvole"}, {EPERM, "nema dozvole"},
        {ENOSPC, "disk je pun"}, {EROFS, "sistem fajlova je samo za čitanje"}, {EISDIR, "to je folder, a ne fajl"},
    };
    for (const auto& [err, text] : cases) EXPECT_EQ(system_error_text(err), text) << err;
    // Anything rarer keeps the system's own words.
    EXPECT_EQ(system_error_text(EBADF), std::strerror(EBADF));

    testing::TempDir dir;
    const std::string missing = dir.file("nema/x.obj");
    try {
        write_file(missing, "x");
        FAIL();
    } catch (const FileError& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find(missing), std::string::npos) << what;
        EXPECT_NE(what.find("nema takvog fajla ili foldera"), std::string::npos) << what;
    }
}

}  // namespace
}  // namespace sarvel

namespace sarvel {
namespace {

TEST(FileIo, AFailedOutputLeavesTheOldFileAndNoTemporary) {
    testing::TempDir dir;
    const std::string path = dir.file("out.ply");
    testing::spit(path, "old");
    {
        OutputFile out = open_output(path);
        write_output(out, "new, but never committed");
    }
    EXPECT_EQ(testing::slurp(path), "old");
    EXPECT_EQ(testing::entries_in(dir.path()), 1u);

    OutputFile out = open_output(path);
    write_output(out, "part 1, ");
    write_output(out, "part 2");
    EXPECT_EQ(testing::slurp(path), "old");
    commit_output(out);
    EXPECT_EQ(testing::slurp(path), "part 1, part 2");

    std::filesystem::create_directory(dir.file("a_dir"));
    EXPECT_THROW(write_file(dir.file("a_dir"), "x"), FileError);
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("a_dir")));
}

}  // namespace
}  // namespace sarvel

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace sarvel {
namespace {

using testing::entries_in;

unsigned mode_of(const std::string& path) {
    struct stat st;
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

// True when the folder's file system makes unnamed (O_TMPFILE) files.
bool unnamed_files_in(const std::filesystem::path& dir) {
    const int fd = ::open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

constexpr TempFile kBothKinds[] = {TempFile::unnamed_where_possible, TempFile::named};

// A file without any write bit is not replaced, by root neither: the run
// fails naming it, and its bytes and mode stay.
TEST(FileIo, ReadOnlyTargetFailsAndStaysAsItWas) {
    testing::TempDir dir;
    const std::string path = dir.file("out.ply");
    for (const unsigned mode : {0444u, 0400u, 0000u}) {
        testing::spit(path, "old bytes");
        ASSERT_EQ(::chmod(path.c_str(), mode), 0);
        for (const TempFile kind : kBothKinds) {
            try {
                OutputFile out = open_output(path, kind);
                FAIL() << std::oct << mode;
            } catch (const FileError& e) {
                EXPECT_NE(std::string(e.what()).find("fajl nije dozvoljeno menjati '" + path + "'"),
                          std::string::npos)
                    << e.what();
            }
        }
        EXPECT_THROW(write_file(path, "new"), FileError);
        EXPECT_EQ(testing::slurp(path), "old bytes") << std::oct << mode;
        EXPECT_EQ(mode_of(path), mode);
        EXPECT_EQ(entries_in(dir.path()), 1u);
        ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
    }
}

// A replaced file keeps its permission bits; a new one gets 0666 less the
// umask, as any new file.
TEST(FileIo, ReplacedFileKeepsItsMode) {
    testing::TempDir dir;
    const std::string path = dir.file("out.stl");
    for (const TempFile kind : kBothKinds) {
        for (const unsigned mode : {0600u, 0640u, 0604u, 0755u, 0200u}) {
            testing::spit(path, "old");
            ASSERT_EQ(::chmod(path.c_str(), mode), 0);
            OutputFile out = open_output(path, kind);
            write_output(out, "new");
            commit_output(out);
            EXPECT_EQ(mode_of(path), mode) << std::oct << mode;
            ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
            EXPECT_EQ(testing::slurp(path), "new");
        }
        // Root may keep the owner and group too.
        if (::geteuid() == 0) {
            ASSERT_EQ(::chown(path.c_str(), 4321, 4322), 0);
            write_file(path, "by root");
            struct stat st;
            ASSERT_EQ(::stat(path.c_str(), &st), 0);
            EXPECT_EQ(st.st_uid, 4321u);
            EXPECT_EQ(st.st_gid, 4322u);
        }
        std::filesystem::remove(path);
        const mode_t mask = ::umask(027);
        OutputFile out = open_output(path, kind);
        commit_output(out);
        ::umask(mask);
        EXPECT_EQ(mode_of(path), 0640u);
        std::filesystem::remove(path);
        EXPECT_EQ(entries_in(dir.path()), 0u);
    }
}

// While an output is written its folder shows no temporary file where the
// file system makes unnamed files; a named one is removed when the output is
// dropped and when the process exits with it still open.
TEST(FileIo, NoTemporaryFileOutlivesTheOutput) {
    testing::TempDir dir;
    const std::string path = dir.file("out.csv");
    testing::spit(path, "old");
    if (unnamed_files_in(dir.path())) {
        OutputFile out = open_output(path);
        write_output(out, "partial");
        EXPECT_EQ(entries_in(dir.path()), 1u);
    }
    {
        OutputFile out = open_output(path, TempFile::named);
        write_output(out, "partial");
        EXPECT_EQ(entries_in(dir.path()), 2u);
    }
    EXPECT_EQ(entries_in(dir.path()), 1u);
    {
        // The child process exits with its own output open: the exit handler
        // removes the child's file and leaves the parent's.
        OutputFile parents = open_output(dir.file("parent.obj"), TempFile::named);
        EXPECT_EXIT(
            {
                OutputFile out = open_output(path, TempFile::named);
                write_output(out, "partial");
                std::exit(entries_in(dir.path()) == 3u ? 7 : 1);
            },
            ::testing::ExitedWithCode(7), "");
        EXPECT_EQ(entries_in(dir.path()), 2u);
    }
    EXPECT_EQ(entries_in(dir.path()), 1u);
    EXPECT_EQ(testing::slurp(path), "old");
}

}  // namespace
}  // namespace sarvel
