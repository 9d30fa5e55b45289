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
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 1);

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
