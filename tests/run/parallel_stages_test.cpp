#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <latch>
#include <stdexcept>
#include <thread>

#include "run/parallel_stages.h"
#include "support/test_support.h"

namespace sarvel {
namespace {

using testing::entries_in;

// A stage's work: writes name with "new" and a line naming it.
StageWork writes(const testing::TempDir& dir, const std::string& name) {
    return [&dir, name](OutputHold& hold, const StopFlag*) {
        write_whole_output(dir.file(name), "new", &hold);
        report_line(&hold, name + " done");
    };
}

// Stage 1 ends before stage 0 on another thread; the release still goes in
// stage order.
TEST(ParallelStages, ReleasesInStageOrderWhateverOrderTheyEnd) {
    testing::TempDir dir;
    std::latch second_ended(1);
    ::testing::internal::CaptureStdout();
    {
        ParallelStages stages(3);
        start_thread(stages, [&] {
            second_ended.wait();
            run_held_stage(stages, 0, writes(dir, "a.ply"));
        });
        start_thread(stages, [&] {
            run_held_stage(stages, 1, writes(dir, "b.stl"));
            second_ended.count_down();
            run_held_stage(stages, 2, writes(dir, "c.dxf"));
        });
        for (std::size_t k = 0; k < 3; ++k) release_stage(stages, k, nullptr);
    }
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "a.ply done\nb.stl done\nc.dxf done\n");
    for (const char* name : {"a.ply", "b.stl", "c.dxf"}) EXPECT_EQ(testing::slurp(dir.file(name)), "new") << name;
    EXPECT_EQ(entries_in(dir.path()), 3u);
}

// Stage 0 fails only once the later stages have finished: what it wrote
// before failing goes out, then its failure; the later stages' targets keep
// their bytes and no temporary file is left.
TEST(ParallelStages, AFailureLeavesTheFilesOfLaterStagesThatAreAlreadyDone) {
    testing::TempDir dir;
    for (const char* name : {"a.csv", "b.stl", "c.dxf"}) testing::spit(dir.file(name), "old");
    std::latch later_ended(1);
    ::testing::internal::CaptureStdout();
    {
        ParallelStages stages(3);
        start_thread(stages, [&] {
            run_held_stage(stages, 0, [&](OutputHold& hold, const StopFlag*) {
                write_whole_output(dir.file("a.csv"), "new", &hold);
                report_line(&hold, "a.csv done");
                later_ended.wait();
                throw std::runtime_error("labelled drawing failed");
            });
        });
        start_thread(stages, [&] {
            run_held_stage(stages, 1, writes(dir, "b.stl"));
            run_held_stage(stages, 2, writes(dir, "c.dxf"));
            later_ended.count_down();
        });
        try {
            for (std::size_t k = 0; k < 3; ++k) release_stage(stages, k, nullptr);
            ADD_FAILURE() << "no failure";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "labelled drawing failed");
        }
    }
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "a.csv done\n");
    EXPECT_EQ(testing::slurp(dir.file("a.csv")), "new");
    EXPECT_EQ(testing::slurp(dir.file("b.stl")), "old");
    EXPECT_EQ(testing::slurp(dir.file("c.dxf")), "old");
    EXPECT_EQ(entries_in(dir.path()), 3u);
}

// A stop asked for while the run waits on a stage ends the wait, halts every
// stage, and releases nothing more.
TEST(ParallelStages, AStopWhileWaitingHaltsEveryStage) {
    testing::TempDir dir;
    testing::spit(dir.file("b.stl"), "old");
    StopFlag outside{false};
    bool halted = false;
    {
        ParallelStages stages(2);
        start_thread(stages, [&] {
            run_held_stage(stages, 0, [&](OutputHold&, const StopFlag* stop) {
                while (!stop->load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
                halted = true;
                check_stop(stop);
            });
            run_held_stage(stages, 1, writes(dir, "b.stl"));
        });
        std::thread stopper([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            outside = true;
        });
        EXPECT_THROW(release_stage(stages, 0, &outside), RunStopped);
        stopper.join();
    }
    EXPECT_TRUE(halted);
    EXPECT_EQ(testing::slurp(dir.file("b.stl")), "old");
    EXPECT_EQ(entries_in(dir.path()), 1u);
}

}  // namespace
}  // namespace sarvel
