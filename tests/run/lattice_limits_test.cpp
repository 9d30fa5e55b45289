/*
 * Checks the two guards that refuse a run too big for the machine, one on memory for the lattice
 * and one on disk space for its files. Both take sizes as 64-bit counts, so the tests push them
 * past overflow as well as past plain limits. The free-space query and the byte formatter feed the
 * disk guard's decision and message.
 */
#include <gtest/gtest.h>

#include "run/run_support.h"

namespace sarvel {
namespace {

}  // namespace sarvel

namespace sarvel {

TEST(LatticeLimits, HugeOrOverflowingLatticesFailBeforeAllocating) {
    EXPECT_NO_THROW(check_lattice_fits(200, 200, 1LL << 30));
    EXPECT_THROW(check_lattice_fits(200, 200, 1LL << 20), std::runtime_error);
    EXPECT_THROW(check_lattice_fits(std::numeric_limits<std::int64_t>::max(), 2, 0), std::runtime_error);
    EXPECT_THROW(check_lattice_fits(3, std::numeric_limits<std::int64_t>::max(), 0), std::runtime_error);
    // Negative sizes pass even with one byte available, so this guard does not reject them.
    EXPECT_NO_THROW(check_lattice_fits(-5, -5, 1));
    // 80,400 points: about 103 MiB for the run alone, 339 MiB with the glTF model.
    EXPECT_NO_THROW(check_lattice_fits(200, 200, 200LL << 20, run_bytes_per_point(true, false)));
    EXPECT_THROW(check_lattice_fits(200, 200, 200LL << 20, run_bytes_per_point(false, true)), std::runtime_error);

    testing::TempDir dir;
    testing::ScopedCwd cwd(dir.path());
    // The first size gives about 2e16 points, which still fits 64 bits; the second overflows the
    // count itself.
    for (const char* n : {"100000000", "9223372036854775807"}) {
        FormSnapshot form = default_form();
        form.texts[1] = n;
        form.texts[2] = n;
        const auto lines = run(form);
        ASSERT_EQ(lines.size(), 2u) << n;
        EXPECT_EQ(lines[1].rfind("❌ Greška: rešetka je prevelika", 0), 0u) << lines[1];
    }
}

TEST(OutputLimits, EstimateSizesAndFreeSpace) {
    // The estimate bounds what a run writes: 12 x 12 with the cut below the
    // dome writes about 0.5 MB, and 200 x 200 about 524 MB.
    EXPECT_EQ(estimate_output_bytes(12, 12), 2 * 12 * 13 * OUTPUT_BYTES_PER_POINT);
    EXPECT_GT(estimate_output_bytes(200, 200), 524'000'000);
    EXPECT_LT(estimate_output_bytes(200, 200), LARGE_RUN_BYTES);
    // 2 * 300 * 301 = 180,600 points, against 80,400 for 200 x 200, so the large-run threshold
    // lies between them.
    EXPECT_GT(estimate_output_bytes(300, 300), LARGE_RUN_BYTES);
    EXPECT_EQ(estimate_output_bytes(0, 12), 0);
    // Overflow saturates at the maximum; a wrapped value could look small enough to fit.
    EXPECT_EQ(estimate_output_bytes(std::numeric_limits<std::int64_t>::max(), 2),
              std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(estimate_output_bytes(2, std::numeric_limits<std::int64_t>::max()),
              std::numeric_limits<std::int64_t>::max());

    // Units step by 1000, not 1024.
    const std::pair<std::int64_t, const char*> sizes[] = {
        {0, "0 B"}, {999, "999 B"}, {1500, "1.5 kB"}, {524'000'000, "524 MB"}, {8'600'000'000, "8.6 GB"}};
    for (const auto& [bytes, text] : sizes) EXPECT_EQ(human_bytes(bytes), text);

    EXPECT_NO_THROW(check_output_fits(100, 100, "a.obj"));
    // -1 is what free_space_bytes gives for a folder that does not exist; unknown space does not
    // block a run.
    EXPECT_NO_THROW(check_output_fits(100, -1, "a.obj"));
    try {
        check_output_fits(8'600'000'000, 1'500'000, "a.obj");
        ADD_FAILURE() << "no failure";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(),
                     "nema dovoljno mesta na disku za 'a.obj' i ostale fajlove: potrebno je oko 8.6 GB, a slobodno "
                     "je 1.5 MB");
    }
    EXPECT_GT(free_space_bytes("sarvel_dunak_ellipse.obj"), 0);
    EXPECT_EQ(free_space_bytes("/nema/takvog/foldera/x.obj"), -1);
}

}  // namespace
}  // namespace sarvel
