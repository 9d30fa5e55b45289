/*
 * Drives whole runs and the form parser with good and bad texts, and checks the log lines, the
 * values and the files left behind. A run collects its lines through the run helper, while
 * parse_form on the same form shows the typed parameters or the FieldError whose label names the
 * field. A form refused in parsing must give exactly one failure line and leave the folder as it
 * was. Tests that may write files work inside a temporary folder, because the output names are
 * relative to the current one.
 */
#include <gtest/gtest.h>

#include "run/run_support.h"
#include "run/stale_files.h"

namespace sarvel {
namespace {

TEST(ProcessingRun, FileNamesThatNameNoFileFailBeforeWriting) {
    // An empty name would write hidden files (".obj", ".obj.stl", ...); a
    // trailing slash or an existing folder names no file either.
    testing::TempDir dir;
    // Declared after dir, so it is destroyed first, while the folder's object still exists.
    testing::ScopedCwd cwd(dir.path());
    std::filesystem::create_directory("kupole");
    std::filesystem::create_directory("stara.obj");
    const std::pair<const char*, const char*> cases[] = {
        {"", "naziv fajla je prazan"},
        {".obj", "naziv ne imenuje fajl (pre \".obj\" nema imena): '.obj'"},
        {"kupole/", "naziv ne imenuje fajl (pre \".obj\" nema imena): 'kupole/'"},
        {"kupole/.obj", "naziv ne imenuje fajl (pre \".obj\" nema imena): 'kupole/.obj'"},
        {"stara", "na mestu izlaznog fajla je folder: 'stara.obj'"},
        {"stara.obj", "na mestu izlaznog fajla je folder: 'stara.obj'"},
    };
    // "stara" and "stara.obj" give the same message because the ending is added before the path is
    // looked up.
    for (const auto& [typed, reason] : cases) {
        FormSnapshot form = default_form();
        form.texts[0] = typed;
        const auto lines = run(form);
        ASSERT_EQ(lines.size(), 1u) << "'" << typed << "'";
        EXPECT_EQ(lines[0], std::string("❌ Greška: polje \"Naziv izlaznog fajla [.obj]\": ") + reason);
    }
    // The two entries are the folders made above. The inside of kupole is checked separately,
    // since "kupole/" and "kupole/.obj" point into it.
    EXPECT_EQ(testing::entries_in(dir.path()), 2u);
    EXPECT_TRUE(std::filesystem::is_empty("kupole"));
    // A name of one character is a file.
    FormSnapshot form = default_form();
    // The shortest accepted name, against ".obj", which has nothing before its ending.
    form.texts[0] = "k";
    EXPECT_EQ(run(form).back(), "✅ Gotovo!");
    EXPECT_TRUE(std::filesystem::exists("k.stl"));
}

// A name with a control character or bytes that are not UTF-8, or one too
// long for the longest file a run derives from it, fails before anything is
// opened, showing the bytes plainly.
TEST(ProcessingRun, FileNamesNoRunMayWriteFailBeforeAnythingIsOpened) {
    testing::TempDir dir;
    testing::ScopedCwd cwd(dir.path());
    // A C file call stops reading a name at its first NUL, so "thesis.tex\0" would open this very
    // file. Its content is compared at the end.
    testing::spit("thesis.tex", "years of work");
    // The texts are std::string because a plain C string would lose the NUL; the explicit length
    // 11 keeps it. The long name has 230 + 4 bytes for ".obj", and 234 + 26 = 260 is over 255.
    const std::pair<std::string, std::string> cases[] = {
        {std::string("thesis.tex\0", 11), "naziv sadrži bajt NUL (\\x00) na mestu 11: 'thesis.tex\\x00'"},
        {"kupola\t1", "naziv sadrži kontrolni znak \\x09 na mestu 7: 'kupola\\x091'"},
        {"kupola\xe9", "naziv nije ispravan UTF-8 tekst (bajt \\xe9 na mestu 7): 'kupola\\xe9'"},
        {std::string(230, 'k'), "ime fajla ima 234 bajtova, a sa najdužim nastavkom izlaza (26) sme najviše 255: '" +
                                    std::string(230, 'k') + "'"},
    };
    for (const auto& [typed, reason] : cases) {
        FormSnapshot form = default_form();
        form.texts[0] = typed;
        const auto lines = run(form);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0], "❌ Greška: polje \"Naziv izlaznog fajla [.obj]\": " + reason);
    }
    // Comparing the full list of names also catches a stray temporary or lock file.
    EXPECT_EQ(testing::names_in(dir.path()), std::vector<std::string>{"thesis.tex"});
    EXPECT_EQ(testing::slurp("thesis.tex"), "years of work");
    // The longest name that fits runs.
    FormSnapshot form = default_form();
    // 225 bytes, 4 for ".obj" and 26 for the longest ending make exactly 255.
    form.texts[0] = std::string(225, 'k');
    form.texts[N_FIELD] = form.texts[SEGS_FIELD] = "4";
    // With the fabrication pack on, its files have to fit under this longest name too.
    form.extras.fabrication = true;
    EXPECT_EQ(run(form).back(), "✅ Gotovo!");
}

// Every file a run may write fits in OUTPUT_NAME_EXTRA bytes more than its
// OBJ file's name, counting a named temporary file's ending.
TEST(ProcessingRun, OutputNameExtraCoversEveryOutput) {
    const std::string obj = "k.obj";
    for (const std::string& path : every_output_path(obj)) {
        // ".tmp999999999" takes 13 bytes. Of the 26 bytes seen in the message of the test above,
        // that leaves an output path at most 13 bytes longer than the OBJ path. A new output with
        // a longer ending must raise OUTPUT_NAME_EXTRA.
        EXPECT_LE(path.size() + std::string(".tmp999999999").size(), obj.size() + OUTPUT_NAME_EXTRA) << path;
    }
    // The lock name is measured without a temporary ending; ".lock" adds 5 bytes.
    EXPECT_LE(std::string(".obj.lock").size(), std::string(".obj").size() + OUTPUT_NAME_EXTRA);
}

// The length tolerance in millimetres reads to metres, at most 50 mm.
TEST(ProcessingRun, LengthToleranceInMillimetres) {
    // Text goes in and text comes out, ready for the length tolerance field in metres. Blanks
    // around the number are dropped, and the limit itself is allowed: 50 passes and 50.1 does not.
    EXPECT_EQ(length_tol_from_mm("1.5"), "0.0015");
    EXPECT_EQ(length_tol_from_mm("50"), "0.05");
    EXPECT_EQ(length_tol_from_mm(" 0 "), "0.0");
    for (const char* bad : {"50.1", "1000", "-1", "x", "inf"}) {
        try {
            length_tol_from_mm(bad);
            ADD_FAILURE() << bad;
        } catch (const FieldError& e) {
            // The label is that of the millimetre field, where the value was typed, not of the
            // field in metres it is converted for.
            EXPECT_EQ(e.label, LENGTH_TOL_MM_FIELD.label);
        }
    }
    // The loop above already shows that 1000 throws; this compares the full message.
    try {
        length_tol_from_mm("1000");
    } catch (const FieldError& e) {
        EXPECT_STREQ(e.what(), "polje \"Tolerancija dužine (mm)\": tolerancija 1000.0 mm je veća od najviše 50.0 mm");
    }
    FormSnapshot form = default_form();
    form.extras.fabrication = true;
    form.extras.length_tol = length_tol_from_mm("50");
    // The largest millimetre value must still pass the limit in metres after its trip through
    // text, so the two limits have to agree.
    EXPECT_EQ(parse_form(form).parts.length_tol, 0.05);
}

TEST(ProcessingRun, DecimalCommaFailureSaysToUseAPoint) {
    FormSnapshot form = default_form();
    form.texts[3] = "1,5";
    std::vector<std::string> lines = run(form);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "❌ Greška: polje \"Visina kupole (h)\": nije realan broj: '1,5' "
                        "(koristi decimalnu tačku, na primer 1.5, a ne zarez)");
    // Starts again from the defaults, since the bad height would otherwise fail the form too and
    // hide the tolerance.
    form = default_form();
    form.extras.fabrication = true;
    form.extras.angle_tol = "0,5";
    lines = run(form);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("koristi decimalnu tačku"), std::string::npos) << lines[0];
    // A text without a comma is still refused, but the hint about the decimal point would mislead
    // here.
    form.extras.angle_tol = "pola";
    EXPECT_EQ(run(form)[0].find("koristi decimalnu tačku"), std::string::npos);
}

TEST(ProcessingRun, FileNameGetsTheObjSuffixWhenMissing) {
    testing::TempDir dir;
    testing::ScopedCwd cwd(dir.path());
    // The ending is compared exactly, with case and trailing blanks counting: "dome.OBJ" and
    // "dome.obj " both get a second ending, and only "x.obj" stays as it is.
    const std::pair<const char*, const char*> cases[] = {
        {"dome", "dome.obj"}, {"dome.OBJ", "dome.OBJ.obj"}, {"dome.obj ", "dome.obj .obj"}, {"x.obj", "x.obj"}};
    for (const auto& [typed, path] : cases) {
        FormSnapshot form = default_form();
        form.texts[0] = typed;
        const auto lines = run(form);
        // Guards the index below: the OBJ file is reported on the second line of the run.
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines[1], std::string("✅ Sačuvan: ") + path);
        EXPECT_TRUE(std::filesystem::exists(path)) << path;
    }
}

TEST(ProcessingRun, EveryBadFieldGivesOneFailureLineAndWritesNothing) {
    testing::TempDir dir;
    testing::ScopedCwd cwd(dir.path());
    // Whole-number fields refuse "12.0" and "1e2" even though their values are whole.
    const char* bad_int[] = {"", "4,0", "abc", "12.0", "1e2", " "};
    // Not-a-number and infinity are refused in either sign, and so is 1e999, which is too large
    // for a double.
    const char* bad_real[] = {"", "4,0", "abc", "1.2.3", "e5", "nan", "-NaN", "inf", "-Infinity", "1e999"};
    // Starts at 1 because field 0 is the file name, which has rules of its own.
    for (std::size_t field = 1; field < FORM_FIELD_COUNT; ++field) {
        // Fields 1 and 2, n and segs, are whole numbers; the rest are real.
        const bool integer = field <= 2;
        // The two arrays differ in length, so they are copied into vectors to give both branches
        // one type. The loop keeps the chosen vector alive until it ends.
        for (const char* text : integer ? std::vector<const char*>(std::begin(bad_int), std::end(bad_int))
                                        : std::vector<const char*>(std::begin(bad_real), std::end(bad_real))) {
            FormSnapshot form = default_form();
            form.texts[field] = text;
            const auto lines = run(form);
            ASSERT_EQ(lines.size(), 1u) << FORM_FIELDS[field].label << " '" << text << "'";
            EXPECT_EQ(lines[0].rfind("❌ Greška: ", 0), 0u) << lines[0];
            EXPECT_NE(lines[0].find(FORM_FIELDS[field].label), std::string::npos) << lines[0];
            // The typed text is shown between quotes, so an empty field appears as ''.
            EXPECT_NE(lines[0].find(std::string("'") + text + "'"), std::string::npos) << lines[0];
            // The failure names the field for the window to mark.
            try {
                parse_form(form);
                ADD_FAILURE() << "no failure";
            } catch (const FieldError& e) {
                EXPECT_EQ(e.label, FORM_FIELDS[field].label);
                // The run only puts its prefix in front of the parser's message, so the log and
                // the marked field cannot tell different stories.
                EXPECT_EQ(std::string("❌ Greška: ") + e.what(), lines[0]);
            }
        }
    }
    // One check at the end covers every run above, as they all share this folder.
    EXPECT_EQ(testing::entries_in(dir.path()), 0u);
}

// Coordinates are written in single precision: a lattice reaching beyond it
// fails before the first file, naming the field (the larger of a semi-axis
// and its centre offset when only together they reach too far). A cut above
// the whole lattice is no coordinate and runs as before.
TEST(ProcessingRun, LatticeBeyondSinglePrecisionFailsNamingTheField) {
    testing::TempDir dir;
    testing::ScopedCwd cwd(dir.path());
    // Each case changes one or two fields; blamed is the index of the field the error must name.
    // The largest float is about 3.4028e38. With a semi-axis of 2e38 and an offset of 2.5e38 each
    // fits alone but the sum 4.5e38 does not, and the larger, field 6, is named. At 2e38 and 2e38
    // the tie goes to the semi-axis, field 5.
    const struct {
        std::vector<std::pair<std::size_t, const char*>> texts;
        std::size_t blamed;
    } cases[] = {
        {{{3, "1e308"}}, 3}, {{{3, "-3.5e38"}}, 3}, {{{4, "3.5e38"}}, 4}, {{{5, "1e39"}}, 5},
        {{{6, "-1e300"}}, 6}, {{{7, "4e38"}}, 7},   {{{4, "2e38"}, {6, "2.5e38"}}, 6}, {{{5, "2e38"}, {7, "2e38"}}, 5},
    };
    for (const auto& c : cases) {
        FormSnapshot form = default_form();
        for (const auto& [field, text] : c.texts) form.texts[field] = text;
        const auto lines = run(form);
        ASSERT_EQ(lines.size(), 1u) << lines.back();
        EXPECT_EQ(lines[0].rfind("❌ Greška: ", 0), 0u) << lines[0];
        EXPECT_NE(lines[0].find("jednostruk"), std::string::npos) << lines[0];
        try {
            parse_form(form);
            ADD_FAILURE() << "no failure";
        } catch (const FieldError& e) {
            EXPECT_EQ(e.label, FORM_FIELDS[c.blamed].label) << lines[0];
        }
        EXPECT_EQ(testing::entries_in(dir.path()), 0u);
    }
    FormSnapshot form = default_form();
    // Just inside the limit: the height is 3.4e38, and 1.7e38 + 1.7e38 reaches the same 3.4e38,
    // below 3.4028e38.
    form.texts[3] = "3.4e38";
    form.texts[4] = "1.7e38";
    form.texts[6] = "1.7e38";
    EXPECT_NO_THROW(parse_form(form));
    // Above the whole lattice the cut leaves no triangle: the run writes the
    // wireframe and the tubes and stops at the analysis, as it always did.
    form = default_form();
    form.texts[9] = "1e300";
    const auto lines = run(form);
    // This failure comes after parsing, so unlike the cases above it leaves the files already
    // written, the OBJ among them.
    EXPECT_EQ(lines.back(), "❌ Greška: nema nijednog trougla, pa nema ni tipova za DXF sa oznakama");
    EXPECT_TRUE(std::filesystem::exists(dir.file("sarvel_dunak_ellipse.obj")));
}

TEST(ProcessingRun, BadToleranceFailsOnlyWhenTheFabricationPackIsAskedFor) {
    testing::TempDir dir;
    testing::ScopedCwd cwd(dir.path());
    // The field pointer both picks which extra gets the text and supplies the label expected in
    // the message. The length "1" is a valid number but over the limit of 0.05 m, and "0.0500001"
    // is just past it.
    const struct {
        const FormField* field;
        const char* text;
    } cases[] = {
        {&LENGTH_TOL_FIELD, ""},   {&LENGTH_TOL_FIELD, "abc"}, {&LENGTH_TOL_FIELD, "-0.001"},
        {&LENGTH_TOL_FIELD, "nan"}, {&LENGTH_TOL_FIELD, "inf"}, {&LENGTH_TOL_FIELD, "0,001"},
        {&LENGTH_TOL_FIELD, "1"},  {&LENGTH_TOL_FIELD, "0.0500001"},
        {&ANGLE_TOL_FIELD, ""},    {&ANGLE_TOL_FIELD, "pola"}, {&ANGLE_TOL_FIELD, "-1"},
        {&ANGLE_TOL_FIELD, "NaN"},
    };
    for (const auto& c : cases) {
        FormSnapshot form = default_form();
        form.extras.fabrication = true;
        (c.field == &LENGTH_TOL_FIELD ? form.extras.length_tol : form.extras.angle_tol) = c.text;
        const auto lines = run(form);
        ASSERT_EQ(lines.size(), 1u) << c.field->label << " '" << c.text << "'";
        EXPECT_EQ(lines[0].rfind("❌ Greška: ", 0), 0u) << lines[0];
        EXPECT_NE(lines[0].find(c.field->label), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find(std::string("'") + c.text + "'"), std::string::npos) << lines[0];
        EXPECT_EQ(testing::entries_in(dir.path()), 0u);

        // With the pack off the tolerance fields are not read at all.
        form.extras.fabrication = false;
        EXPECT_NO_THROW(parse_form(form));
    }
    FormSnapshot form = default_form();
    form.extras.fabrication = true;
    // Blanks around a tolerance are dropped, and zero is a valid tolerance while negative ones are
    // refused.
    form.extras.length_tol = " 0 ";
    form.extras.angle_tol = "2.5";
    form.extras.gltf = true;
    const RunParameters p = parse_form(form);
    EXPECT_TRUE(p.fabrication);
    EXPECT_EQ(p.parts.length_tol, 0.0);
    EXPECT_EQ(p.parts.angle_tol, 2.5);
    EXPECT_TRUE(p.gltf);
}

TEST(ProcessingRun, BadStrutWidthOrHubOffsetFailsNamingTheFieldBeforeWriting) {
    testing::TempDir dir;
    testing::ScopedCwd cwd(dir.path());
    // Both fields take plain non-negative millimetre numbers, so a unit typed after the number, as
    // in "20mm", is refused.
    for (const std::string text : {"", "-1", "20mm", "inf", "nan", "2,5"}) {
        for (const FormField* field : {&STRUT_WIDTH_FIELD, &HUB_OFFSET_FIELD}) {
            FormSnapshot form = default_form();
            form.extras.fabrication = true;
            (field == &STRUT_WIDTH_FIELD ? form.extras.strut_width : form.extras.hub_offset) = text;
            const auto lines = run(form);
            ASSERT_EQ(lines.size(), 1u) << field->label << " '" << text << "'";
            // Stricter than a search for the label: the line has to begin with the failure prefix
            // and the field.
            EXPECT_EQ(lines[0].rfind(std::string("❌ Greška: polje \"") + field->label + "\"", 0), 0u) << lines[0];
            EXPECT_EQ(testing::entries_in(dir.path()), 0u);
            // Without the fabrication pack the same bad text is ignored, so a form can keep it and
            // still run.
            form.extras.fabrication = false;
            EXPECT_NO_THROW(parse_form(form));
        }
    }
    FormSnapshot form = default_form();
    form.extras.fabrication = true;
    form.extras.one_sided = true;
    form.extras.strut_width = "25.5";
    form.extras.hub_offset = " 40 ";
    const RunParameters p = parse_form(form);
    EXPECT_TRUE(p.parts.one_sided);
    EXPECT_EQ(p.parts.strut_width, 25.5);
    // The hub offset ends up as the given setback of the part system, not beside the strut width.
    EXPECT_EQ(p.parts.system.given_setback, 40.0);
}

TEST(ProcessingRun, AcceptedNumberForms) {
    testing::TempDir dir;
    testing::ScopedCwd cwd(dir.path());
    FormSnapshot form = default_form();
    // Blanks around a whole number are dropped, and a real field accepts "5" without a decimal
    // point.
    form.texts[1] = " 12 ";
    form.texts[3] = "5";
    EXPECT_EQ(run(form).back(), "✅ Gotovo!");
    const RunParameters p = parse_form(form);
    EXPECT_EQ(p.n, 12);
    EXPECT_EQ(p.h, 5.0);
    form.color_position = 9;
    // The position in the form counts from 0 and the colour index from 1, so position 9 becomes
    // index 10.
    EXPECT_EQ(parse_form(form).color_index, 10);
}

}  // namespace
}  // namespace sarvel
