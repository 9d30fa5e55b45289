/*
 * Checks results computed in memory against a full processing run, the choice of output files to
 * report as stale, and the sorting of triangles into interchangeable panel parts. The first and
 * last tests start from the default form and compute inside a temporary working directory. The
 * stale-file test needs no run: it builds its files by hand and sets their times itself.
 */
#include "run/result_in_memory.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <map>

#include "run/panel_groups.h"
#include "run/stale_files.h"
#include "support/test_support.h"

namespace sarvel {
namespace {

TEST(ResultInMemory, EqualsTheRunsResultAndWritesNothing) {
    testing::TempDir memory_dir, run_dir;
    FormSnapshot form = default_form();
    form.texts[N_FIELD] = "10";
    form.texts[CX_FIELD] = "1.0";
    RunResult in_memory;
    {
        testing::ScopedCwd cwd(memory_dir.path());
        in_memory = compute_result_in_memory(form);
    }
    // Counted before the full run starts, and in a directory that run does not use, so a single
    // stray file from the in-memory path fails here.
    EXPECT_EQ(testing::entries_in(memory_dir.path()), 0u);
    RunResult run;
    {
        testing::ScopedCwd cwd(run_dir.path());
        ASSERT_TRUE(run_processing(form, [](const std::string&) {}, &run));
    }
    EXPECT_TRUE(in_memory.written_files.empty());
    EXPECT_EQ(in_memory.stl_file, run.stl_file);
    EXPECT_EQ(in_memory.surface.merged.verts.size(), run.surface.merged.verts.size());
    for (std::size_t i = 0; i < run.surface.merged.verts.size(); ++i) {
        EXPECT_EQ(in_memory.surface.merged.verts[i].x, run.surface.merged.verts[i].x);
        EXPECT_EQ(in_memory.surface.merged.verts[i].z, run.surface.merged.verts[i].z);
    }
    // Exact equality, with no tolerance: both paths have to give the same triangles in the same
    // order.
    EXPECT_EQ(in_memory.surface.triangles, run.surface.triangles);
    EXPECT_EQ(in_memory.surface.wireframe.edges, run.surface.wireframe.edges);
    EXPECT_EQ(in_memory.analysis.grouping.labels, run.analysis.grouping.labels);
    EXPECT_EQ(in_memory.analysis.triangles, run.analysis.triangles);

    form.texts[N_FIELD] = "x";
    EXPECT_THROW(compute_result_in_memory(form), FieldError);
}

TEST(StaleFiles, OlderOptionalOutputsNotWrittenByThisRun) {
    namespace fs = std::filesystem;
    testing::TempDir dir;
    const std::string obj = dir.file("k.obj");
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(1);
    EXPECT_TRUE(stale_output_files(obj, {}).empty());  // no OBJ yet
    testing::spit(obj, "v 0 0 0\n");
    for (const char* name : {"k_struts.csv", "k_nodes.csv", "k.glb"}) {
        testing::spit(dir.file(name), "x");
        // Back-dated by an hour, because files written moments apart could carry times too close
        // to tell old from new.
        fs::last_write_time(dir.file(name), old);
    }
    testing::spit(dir.file("k_panels.dxf"), "newer");  // as new as the OBJ: not stale
    fs::last_write_time(dir.file("k_panels.dxf"), fs::last_write_time(obj) + std::chrono::seconds(1));
    // k_nodes.csv is just as old but is passed as written by this run, so it drops out. The vector
    // comparison also fixes the order, struts before glb.
    EXPECT_EQ(stale_output_files(obj, {dir.file("k_nodes.csv")}),
              (std::vector<std::string>{dir.file("k_struts.csv"), dir.file("k.glb")}));
    EXPECT_EQ(stale_file_line("/a/b"), "⚠️ Stariji fajl iz ranijeg proračuna: /a/b");
}

TEST(PanelGroups, EveryTriangleInOnePartWhoseSidesMatchItsFirst) {
    testing::TempDir dir;
    FormSnapshot form = default_form();
    // The same 0.02 bounds the side differences checked below; change both together.
    form.extras.length_tol = "0.02";
    RunResult r;
    {
        testing::ScopedCwd cwd(dir.path());
        r = compute_result_in_memory(form);
    }
    const TriangleGrouping parts = panel_part_grouping(r);
    ASSERT_EQ(parts.labels.size(), r.analysis.triangles.size());
    std::int64_t total = 0;
    for (const auto& [part, stats] : parts.group_stats) total += stats.count;
    // With labels 1, 2, 1 the counts 2 and 1 add up to 3 triangles, so none is lost or counted
    // twice.
    EXPECT_EQ(total, static_cast<std::int64_t>(r.analysis.triangles.size()));
    std::map<int, std::size_t> first;
    for (std::size_t t = 0; t < parts.labels.size(); ++t) {
        ASSERT_GE(parts.labels[t], 1);
        // emplace leaves an existing entry alone: with labels 1, 2, 1, triangle 2 finds index 0
        // and is compared with triangle 0. A part's first triangle is compared with itself.
        const auto [it, opened] = first.emplace(parts.labels[t], t);
        const auto a = side_lengths(r.analysis.triangles[it->second]);
        const auto b = side_lengths(r.analysis.triangles[t]);
        // Sides are paired by position. The bound is to the part's first triangle, so two later
        // members may differ from each other by up to 0.04.
        for (int k = 0; k < 3; ++k) EXPECT_LE(std::fabs(double(a[k]) - double(b[k])), 0.02 + 1e-6) << t;
    }
    // Strictly fewer, so giving each analysis group its own part would fail.
    EXPECT_LT(parts.groups.size(), r.analysis.grouping.groups.size());
}

}  // namespace
}  // namespace sarvel
