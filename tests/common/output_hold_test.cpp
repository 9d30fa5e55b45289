#include <gtest/gtest.h>

#include <filesystem>

#include "common/output_hold.h"
#include "support/test_support.h"

namespace sarvel {
namespace {

using testing::entries_in;

// Two files and their lines, as a stage writes them.
void write_stage(const testing::TempDir& dir, OutputHold* hold) {
    write_whole_output(dir.file("a.csv"), "new a", hold);
    report_line(hold, "a done");
    OutputFile b = open_output(dir.file("b.dxf"));
    write_output(b, "new b");
    finish_output(b, hold);
    report_line(hold, "b done");
}

TEST(OutputHold, WithoutAHoldLinesAndFilesGoOutAtOnce) {
    testing::TempDir dir;
    ::testing::internal::CaptureStdout();
    write_stage(dir, nullptr);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "a done\nb done\n");
    EXPECT_EQ(testing::slurp(dir.file("a.csv")), "new a");
    EXPECT_EQ(testing::slurp(dir.file("b.dxf")), "new b");
}

TEST(OutputHold, HeldOutputWaitsForItsReleaseOrIsDropped) {
    testing::TempDir dir;
    testing::spit(dir.file("a.csv"), "old a");
    testing::spit(dir.file("b.dxf"), "old b");
    {
        OutputHold hold;
        ::testing::internal::CaptureStdout();
        write_stage(dir, &hold);
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(testing::slurp(dir.file("a.csv")), "old a");
        EXPECT_EQ(testing::slurp(dir.file("b.dxf")), "old b");
    }
    // Dropped: the targets keep their bytes and no temporary file is left.
    EXPECT_EQ(testing::slurp(dir.file("a.csv")), "old a");
    EXPECT_EQ(entries_in(dir.path()), 2u);

    OutputHold hold;
    write_stage(dir, &hold);
    ::testing::internal::CaptureStdout();
    release_held(hold);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "a done\nb done\n");
    EXPECT_EQ(testing::slurp(dir.file("a.csv")), "new a");
    EXPECT_EQ(testing::slurp(dir.file("b.dxf")), "new b");
    EXPECT_TRUE(hold.entries.empty());
    EXPECT_EQ(entries_in(dir.path()), 2u);
}

// A file that cannot be put in place ends the release there: what came before
// it is out, what comes after is dropped.
TEST(OutputHold, AFailingCommitEndsTheReleaseAndDropsTheRest) {
    testing::TempDir dir;
    testing::spit(dir.file("b.dxf"), "old b");
    OutputHold hold;
    report_line(&hold, "start");
    write_whole_output(dir.file("a.csv"), "new a", &hold);
    report_line(&hold, "a done");
    write_whole_output(dir.file("b.dxf"), "new b", &hold);
    // A folder takes a.csv's place before the release: the rename fails.
    std::filesystem::create_directories(dir.path() / "a.csv" / "inside");
    ::testing::internal::CaptureStdout();
    EXPECT_THROW(release_held(hold), FileError);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "start\n");
    EXPECT_EQ(testing::slurp(dir.file("b.dxf")), "old b");
    EXPECT_TRUE(hold.entries.empty());
    EXPECT_EQ(entries_in(dir.path()), 2u);
}

}  // namespace
}  // namespace sarvel
