/*
 * Checks that evaluating one design directly agrees with a full run that writes files, and how a
 * design that cannot be built is reported. The first test takes designs out of a sweep, evaluates
 * each, runs the same form into a temporary folder and compares the figures with the files found
 * there. The second feeds forms that must give a failed outcome with a message, whereas a raised
 * stop flag must throw.
 */
#include <gtest/gtest.h>

#include "explore/explore_support.h"
#include "run/dome_lattice.h"

namespace sarvel {
namespace {

// The figures of a design equal what the run with the same values writes: the
// rows of its type report and its fabrication summary.
TEST(DesignEvaluation, FiguresEqualTheWholeRun) {
    // The plan holds 3 * 2 * 2 * 3 = 36 designs, with field 9 changing fastest. Index 22 is 1 * 12
    // + 1 * 6 + 1 * 3 + 1, so it takes 10, 12, 4.5 and 1.0.
    const SweepPlan plan = sweep_plan(form_with({{1, "8:12:2"}, {2, "8:12:4"}, {4, "3.5:4.5:1"}, {9, "0:2"}}));
    for (const std::uint64_t index : {0u, 5u, 9u, 14u, 22u}) {
        const FormSnapshot form = design_form(plan, index);
        const DesignOutcome outcome = evaluate_design(form);
        ASSERT_TRUE(outcome.ok) << index << ": " << outcome.failure;

        testing::TempDir dir;
        FormSnapshot run_form = form;
        // Text 0 is the output path; the type report and the fabrication summary are read back
        // from beside it.
        run_form.texts[0] = dir.file("d.obj");
        run_form.extras.fabrication = true;
        ASSERT_TRUE(run_processing(run_form, [](const std::string&) {}));
        const std::string report = testing::slurp(dir.file("d.csv"));
        const auto report_rows = std::count(report.begin(), report.end(), '\n') - 2;  // two header rows
        const nlohmann::json j = nlohmann::json::parse(testing::slurp(dir.file("d_fabrication.json")));

        const DesignFigures& f = outcome.figures;
        // No tolerance is used from here on: a figure must come back from the written files
        // exactly as evaluated.
        EXPECT_EQ(f[Figure::triangle_types], static_cast<double>(report_rows)) << index;
        EXPECT_EQ(f[Figure::triangle_types], j["broj_tipova_panela"].get<double>()) << index;
        EXPECT_EQ(f[Figure::triangles], j["broj_panela"].get<double>()) << index;
        EXPECT_EQ(f[Figure::struts], j["broj_stapova"].get<double>()) << index;
        EXPECT_EQ(f[Figure::strut_kinds], j["broj_vrsta_stapova"].get<double>()) << index;
        EXPECT_EQ(f[Figure::connectors], j["broj_cvorova"].get<double>()) << index;
        EXPECT_EQ(f[Figure::connector_kinds], j["broj_vrsta_cvorova"].get<double>()) << index;
        EXPECT_EQ(f[Figure::smallest_angle], j["najmanji_ugao_trougla"].get<double>()) << index;
        EXPECT_EQ(f[Figure::shortest_strut], j["najkraci_stap"].get<double>()) << index;
        EXPECT_EQ(f[Figure::longest_strut], j["najduzi_stap"].get<double>()) << index;
        EXPECT_EQ(f[Figure::height], j["visina_iznad_ravni_preseka"].get<double>()) << index;
        EXPECT_EQ(f[Figure::footprint_x], j["otisak"]["sirina_x"].get<double>()) << index;
        EXPECT_EQ(f[Figure::footprint_y], j["otisak"]["sirina_y"].get<double>()) << index;
    }
}

TEST(DesignEvaluation, FailuresAreOutcomesAndAStopIsNot) {
    struct Case {
        FormSnapshot form;
        std::string failure_part;
    };
    FormSnapshot bad_tolerance = default_form();
    // This tolerance sits in the extras, out of reach of form_with, which sets field texts only.
    bad_tolerance.extras.length_tol = "-1";
    const Case cases[] = {
        {form_with({{1, "11"}}), NO_TRIANGLES_SKIPPED},  // coprime counts: spirals that never cross, not computed
        {form_with({{9, "10"}}), "nema nijednog trougla"},  // cut above the dome
        {form_with({{2, "abc"}}), FORM_FIELDS[2].label},
        {form_with({{2, "0"}}), ""},
        {bad_tolerance, LENGTH_TOL_FIELD.label},
    };
    for (const Case& c : cases) {
        const DesignOutcome outcome = evaluate_design(c.form);
        EXPECT_FALSE(outcome.ok) << c.failure_part;
        EXPECT_FALSE(outcome.failure.empty());
        EXPECT_NE(outcome.failure.find(c.failure_part), std::string::npos) << outcome.failure;
    }
    // The stop throws, so a design cut short cannot be taken for one that failed.
    const StopFlag stop{true};
    EXPECT_THROW(evaluate_design(default_form(), &stop), RunStopped);
}

}  // namespace
}  // namespace sarvel
