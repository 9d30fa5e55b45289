/*
 * Tests the batch command at two levels. The BatchOptions tests mostly call parse_batch_options
 * directly and look at the form, warnings or UsageError it gives, while the BatchCommand tests
 * mostly start the real program through run_batch and judge its exit status, its two output
 * streams and the files left in a temporary folder. Status 1 stands for a run that was refused or
 * failed and 2 for a wrong command line. Many tests also require the folder to be untouched after
 * a failure, which works because run_batch clears away its own capture files.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "cli/batch_options.h"
#include "run/design_file.h"
#include "run/processing_run.h"
#include "support/test_support.h"

namespace sarvel {
namespace {

// What one run of the command left behind. The status is the exit code, or -1 when the process did
// not exit normally, for example when a signal ended it, so a crash cannot pass for an expected
// failure code.
struct BatchResult {
    int status;
    std::string out;
    std::string err;
};

// Runs sarvel_batch with args in dir, capturing both output streams.
BatchResult run_batch(const testing::TempDir& dir, const std::string& args) {
    // The captures lie in the very folder the command works in, so they must be read and removed
    // before returning; otherwise the checks for an empty folder and the comparisons of file names
    // would count them.
    const std::string out = dir.file("stdout.txt"), err = dir.file("stderr.txt");
    // The arguments go to the shell unquoted so that it splits them into words, which means a
    // caller must quote a path itself. Input comes from /dev/null, so the command cannot sit
    // waiting for someone to type.
    const std::string cmd = "cd '" + dir.path().string() + "' && '" SARVEL_BATCH_PATH "' " + args + " >'" + out +
                            "' 2>'" + err + "' </dev/null";
    const int raw = std::system(cmd.c_str());
    // std::system returns a wait status, not the exit code, so it has to be taken apart with the
    // wait macros before it can be compared with 0, 1 or 2.
    BatchResult r{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, testing::slurp(out), testing::slurp(err)};
    std::filesystem::remove(out);
    std::filesystem::remove(err);
    return r;
}

TEST(BatchCommand, DefaultsWriteTheSameFilesAsTheSharedRun) {
    testing::TempDir batch_dir, run_dir;
    const BatchResult r = run_batch(batch_dir, "");
    EXPECT_EQ(r.status, 0) << r.err;
    // rfind with position 0 can match only at the start, so a result of 0 means the text begins
    // with this line. The same idiom is used for the failure lines below.
    EXPECT_EQ(r.err.rfind("🔄 Generisanje spiralne kupole...\n", 0), 0u) << r.err;
    EXPECT_NE(r.err.find("✅ Gotovo!\n"), std::string::npos);
    {
        // The shared run writes to relative names, so it needs run_dir as the working folder. The
        // block ends the change of folder before the comparison.
        testing::ScopedCwd cwd(run_dir.path());
        run_processing(default_form(), [](const std::string&) {});
    }
    for (const char* name : {"sarvel_dunak_ellipse.obj", "sarvel_dunak_ellipse.ply", "sarvel_dunak_ellipse.stl",
                             "sarvel_dunak_ellipse.csv", "sarvel_dunak_ellipse_romb.ply",
                             "sarvel_dunak_ellipse_labeled.dxf", "sarvel_dunak_ellipse.dxf"}) {
        const std::string a = testing::slurp(batch_dir.file(name));
        // Two empty files would compare equal, so content is required first. The comparison is
        // then a plain true or false, which keeps whole model files out of a failure message.
        EXPECT_FALSE(a.empty()) << name;
        EXPECT_TRUE(a == testing::slurp(run_dir.file(name))) << name;
    }
    // The stages' console lines go to standard output, the log to standard error.
    EXPECT_NE(r.out.find("✅ Snimljen STL: sarvel_dunak_ellipse.stl\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("Gotovo"), std::string::npos);
}

TEST(BatchCommand, OptionsReachTheRunAsText) {
    testing::TempDir dir;
    // Both ways of giving a value, after a space and after an equals sign, are mixed here, and the
    // name is given without its extension: dome becomes dome.obj.
    const BatchResult r = run_batch(dir, "--file dome --n 2 --segs=2 --a 1 --b 1.0 --h 1 --cx 0 --cy 0 --zcut 0 --color crna");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("✅ Sačuvan: dome.obj"), std::string::npos) << r.err;
    EXPECT_TRUE(std::filesystem::exists(dir.file("dome.obj")));
}

TEST(BatchCommand, FabricationFlagsWriteThePackOrFailBeforeWritingAnything) {
    testing::TempDir dir;
    // The failing run comes first, while the folder is still empty; after the good run below, the
    // check for an empty folder would have no meaning.
    const BatchResult bad = run_batch(dir, "--file d --fabrication --angle-tol -1");
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.err.rfind("❌ Greška: ", 0), 0u) << bad.err;
    EXPECT_NE(bad.err.find("Tolerancija ugla"), std::string::npos) << bad.err;
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));

    const BatchResult r = run_batch(dir, "--file d --fabrication --length-tol 0.01 --angle-tol 1");
    EXPECT_EQ(r.status, 0) << r.err;
    for (const char* name : {"d_struts.csv", "d_nodes.csv", "d_panels.dxf", "d_fabrication.json"}) {
        EXPECT_NE(r.err.find(std::string("✅ Sačuvan: ") + name + "\n"), std::string::npos) << name;
        EXPECT_TRUE(std::filesystem::exists(dir.file(name))) << name;
    }
    // The tolerance was given in metres and the JSON file holds it as the number 0.01, not as
    // quoted text.
    EXPECT_NE(testing::slurp(dir.file("d_fabrication.json")).find("\"tolerancija_duzine\": 0.01,"), std::string::npos);
}

TEST(BatchCommand, PartOptionsReachTheFormAndABadWidthFailsBeforeWritingAnything) {
    // Values stay as the text that was typed, so 35.5 is compared as a string. Parsing does not
    // judge them: a width of -3 is turned down only by the run, with status 1.
    const ExtraOutputs extras =
        parse_batch_options({"--fabrication", "--one-sided", "--strut-width", "20", "--hub-offset=35.5"}).form.extras;
    EXPECT_TRUE(extras.one_sided);
    EXPECT_EQ(extras.strut_width, "20");
    EXPECT_EQ(extras.hub_offset, "35.5");
    const ExtraOutputs none = parse_batch_options({}).form.extras;
    EXPECT_FALSE(none.one_sided);
    EXPECT_EQ(none.strut_width, "0");
    EXPECT_EQ(none.hub_offset, "0");

    testing::TempDir dir;
    const BatchResult bad = run_batch(dir, "--file d --fabrication --strut-width -3");
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.err.rfind("❌ Greška: ", 0), 0u) << bad.err;
    // Counting line ends shows that the failure line is the whole of the error output, with no
    // progress lines before it.
    EXPECT_EQ(std::count(bad.err.begin(), bad.err.end(), '\n'), 1) << bad.err;
    EXPECT_NE(bad.err.find("Širina štapa (mm)"), std::string::npos) << bad.err;
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(BatchCommand, ExitStatusForFailuresAndUsage) {
    testing::TempDir dir;
    // The option itself is well formed, but 12.0 is not accepted as a value for n, so this is a
    // failed run with status 1 and not a usage error with status 2.
    const BatchResult bad_field = run_batch(dir, "--n 12.0");
    EXPECT_EQ(bad_field.status, 1);
    EXPECT_EQ(bad_field.err.rfind("❌ Greška: ", 0), 0u) << bad_field.err;
    EXPECT_EQ(std::count(bad_field.err.begin(), bad_field.err.end(), '\n'), 1);

    for (const char* args : {"--bogus 1", "--n", "--color purple", "--color 11", "extra"}) {
        const BatchResult r = run_batch(dir, args);
        EXPECT_EQ(r.status, 2) << args;
        EXPECT_NE(r.err.find("Upotreba: sarvel_batch"), std::string::npos) << args;
    }
    // A bad option is one failure line and the one-line hint, never the whole usage.
    for (const char* args : {"--bogus 1", "--n", "--color purple", "--color 11", "extra", "--out t.csv",
                             "--sweep --merge a.csv", "--allow-partial", "--sweep --allow-partial", "--no-wait=1",
                             "--merge", "--shard 1/2"}) {
        const BatchResult r = run_batch(dir, args);
        EXPECT_EQ(r.status, 2) << args;
        EXPECT_EQ(r.err.rfind("❌ Greška: ", 0), 0u) << args << ": " << r.err;
        // Everything after the first line end must equal the hint exactly, so the output is two
        // lines and nothing else.
        EXPECT_EQ(r.err.substr(r.err.find('\n') + 1), "Upotreba: sarvel_batch [opcije]; sve opcije: sarvel_batch --help\n")
            << args << ": " << r.err;
    }
    const BatchResult help = run_batch(dir, "--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--zcut"), std::string::npos);
    // The folder has served for all the calls above, so this also shows that neither the usage
    // errors nor the help started a default run.
    EXPECT_FALSE(std::filesystem::exists(dir.file("sarvel_dunak_ellipse.obj")));
    // Every option the form has is in the usage, with its default.
    for (const ExtraSwitch& e : EXTRA_SWITCHES) {
        // The names come from the form's own tables, so an option added there is checked without a
        // change here. The spaces around the name stop a longer option from standing in for a
        // shorter one, as --length-tol-mm would for --length-tol.
        EXPECT_NE(help.out.find(std::string("  ") + e.field->option + " "), std::string::npos) << e.field->option;
    }
    for (const ExtraValue& e : EXTRA_VALUES) {
        EXPECT_NE(help.out.find(std::string("  ") + e.field->option + " "), std::string::npos) << e.field->option;
    }
}

TEST(BatchCommand, RunOverAGigabyteNeedsYes) {
    testing::TempDir dir;
    const BatchResult r = run_batch(dir, "--n 2000 --segs 2000");
    EXPECT_EQ(r.status, 1);
    // The refusal is decided from an estimate before anything is written, and it counts as a
    // failed run, not as a usage error. The accepting side is checked by parsing alone, since a
    // real run with --yes would write those gigabytes.
    EXPECT_EQ(r.err, "❌ Greška: ovaj proračun bi napisao oko 56 GB fajlova; potvrdi opcijom --yes\n");
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
    EXPECT_TRUE(parse_batch_options({"--yes"}).yes);
    EXPECT_FALSE(parse_batch_options({}).yes);
}

TEST(BatchOptions, ColourByNameOrNumber) {
    // Numbers on the command line count from 1 while color_position counts from 0, so 10 gives
    // position 9 and 0 is refused. A name gives the position directly.
    EXPECT_EQ(parse_batch_options({"--color", "žuta"}).form.color_position, 4);
    EXPECT_EQ(parse_batch_options({"--color=10"}).form.color_position, 9);
    EXPECT_EQ(parse_batch_options({}).form.color_position, 0);
    EXPECT_THROW(parse_batch_options({"--color", "0"}), UsageError);
    // A value that starts with a dash is still taken as the value of the option before it and not
    // read as an option.
    EXPECT_EQ(parse_batch_options({"--tol", "-0.02"}).form.texts[8], "-0.02");
}

TEST(BatchOptions, ExtraOutputsAreOffUnlessAskedFor) {
    const ExtraOutputs none = parse_batch_options({}).form.extras;
    EXPECT_FALSE(none.fabrication);
    EXPECT_FALSE(none.gltf);
    EXPECT_EQ(none.length_tol, "0.001");
    EXPECT_EQ(none.angle_tol, "0.5");
    const ExtraOutputs all =
        parse_batch_options({"--fabrication", "--length-tol", "0.01", "--angle-tol=1", "--gltf"}).form.extras;
    EXPECT_TRUE(all.fabrication);
    EXPECT_TRUE(all.gltf);
    EXPECT_EQ(all.length_tol, "0.01");
    EXPECT_EQ(all.angle_tol, "1");
    // The two kinds of option fail in opposite ways: one that takes a value is refused without it,
    // and a switch is refused when it is given one.
    EXPECT_THROW(parse_batch_options({"--length-tol"}), UsageError);
    EXPECT_THROW(parse_batch_options({"--fabrication=yes"}), UsageError);
}

TEST(BatchCommand, DesignFileGivesTheSameFilesAsTheEquivalentOptions) {
    testing::TempDir design_dir, options_dir;
    FormSnapshot form = default_form();
    form.texts[FILE_FIELD] = "kupola.obj";
    form.texts[N_FIELD] = "8";
    form.texts[SEGS_FIELD] = "6";
    form.texts[CX_FIELD] = "1.5";
    // These settings must match the option text below: position 3 is the colour plava, and a
    // tolerance of 0.01 m is written there as 10 mm.
    form.color_position = 3;
    form.extras.fabrication = true;
    form.extras.length_tol = "0.01";
    save_design(design_dir.file("d.sarvel.json"), form);
    const BatchResult by_design = run_batch(design_dir, "--design d.sarvel.json");
    ASSERT_EQ(by_design.status, 0) << by_design.err;
    const std::string options =
        "--file kupola.obj --n 8 --segs 6 --cx 1.5 --color plava --fabrication --length-tol-mm 10";
    const BatchResult by_options = run_batch(options_dir, options);
    ASSERT_EQ(by_options.status, 0) << by_options.err;
    // Equal logs mean that the run names its files the same way whether the name came from the
    // design or from --file.
    EXPECT_EQ(by_design.err, by_options.err);
    // The design file is an input that only this folder has, so it goes before the two listings
    // are compared. It is saved again further down for the parsing checks.
    std::filesystem::remove(design_dir.file("d.sarvel.json"));
    const auto names = testing::names_in(options_dir.path());
    EXPECT_EQ(testing::names_in(design_dir.path()), names);
    for (const std::string& name : names) {
        EXPECT_TRUE(testing::slurp(design_dir.file(name)) == testing::slurp(options_dir.file(name))) << name;
    }
    // Options after the design override it; options before it are replaced.
    save_design(design_dir.file("d.sarvel.json"), form);
    const std::string d = design_dir.file("d.sarvel.json");
    FormSnapshot expected = form;
    expected.texts[FILE_FIELD] = design_dir.file("kupola.obj");  // beside the design file
    expected.texts[N_FIELD] = "5";
    // The 9 before the design is replaced by the design's 8, and the 5 after it then replaces
    // that. Without the last option, as in the check below, the design's 8 remains.
    EXPECT_EQ(parse_batch_options({"--n", "9", "--design", d, "--n", "5"}).form, expected);
    expected.texts[N_FIELD] = form.texts[N_FIELD];
    EXPECT_EQ(parse_batch_options({"--design=" + d}).form, expected);
}

// The design file's output name is taken in its folder; a --file before
// --design wins over it, one after it too.
TEST(BatchOptions, FileBeforeTheDesignWinsAndTheDesignsNameStaysInItsFolder) {
    testing::TempDir dir;
    FormSnapshot form = default_form();
    form.texts[FILE_FIELD] = "/etc/../tmp/../../kupola.obj";
    const std::string d = dir.file("d.sarvel.json");
    save_design(d, form);
    // Only the last part of the stored name is kept and joined to the design's folder, so the
    // absolute start and the steps upwards in it have no effect on where the output goes.
    EXPECT_EQ(parse_batch_options({"--design", d}).form.texts[FILE_FIELD], dir.file("kupola.obj"));
    // A name given with --file is kept as typed and is not moved into the design's folder, even
    // when it comes before --design.
    EXPECT_EQ(parse_batch_options({"--file", "moja", "--design", d}).form.texts[FILE_FIELD], "moja");
    EXPECT_EQ(parse_batch_options({"--file=moja", "--design", d, "--file", "druga"}).form.texts[FILE_FIELD], "druga");
    // The whole command: the files go beside the design file, not to the working folder.
    testing::TempDir work;
    // The command works in one folder and the design lies in another, which is what tells the two
    // possible places for the output apart.
    const BatchResult r = run_batch(work, "--design '" + d + "' --n 4 --segs 4");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(std::filesystem::exists(dir.file("kupola.obj")));
    EXPECT_TRUE(std::filesystem::is_empty(work.path()));
}

// The length tolerance in millimetres; the old one in metres still works,
// with a warning, and neither takes more than 50 mm. Book options with a
// sweep, which writes no book, are refused.
TEST(BatchCommand, LengthToleranceInMillimetresAndOptionsASweepWouldIgnore) {
    // The form holds the tolerance in metres whichever option set it, so 1.5 mm becomes the text
    // 0.0015.
    EXPECT_EQ(parse_batch_options({"--length-tol-mm", "1.5"}).form.extras.length_tol, "0.0015");
    EXPECT_TRUE(parse_batch_options({"--length-tol-mm", "1.5"}).warnings.empty());
    EXPECT_EQ(parse_batch_options({"--length-tol", "0.002"}).warnings,
              std::vector<std::string>{"⚠️ Upozorenje: opcija --length-tol (u metrima) je zastarela; koristi "
                                       "--length-tol-mm (u milimetrima)"});
    testing::TempDir dir;
    BatchResult r = run_batch(dir, "--file d --n 4 --segs 4 --fabrication --length-tol-mm 60");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "❌ Greška: polje \"Tolerancija dužine (mm)\": tolerancija 60.0 mm je veća od najviše 50.0 mm\n");
    r = run_batch(dir, "--file d --n 4 --segs 4 --fabrication --length-tol 1");
    EXPECT_EQ(r.status, 1);
    // The old option takes 1 as a metre, which is 1000 mm and over the limit. The warning comes
    // first even though the run then fails, and the message names the field in metres and quotes
    // the typed text.
    EXPECT_EQ(r.err, "⚠️ Upozorenje: opcija --length-tol (u metrima) je zastarela; koristi --length-tol-mm (u "
                     "milimetrima)\n❌ Greška: polje \"Tolerancija dužine (m)\": tolerancija 1000.0 mm je veća od "
                     "najviše 50.0 mm: '1'\n");
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
    // Giving the option at all is what counts, whatever its value, and merging is refused in the
    // same way as sweeping.
    for (const char* args : {"--sweep --n 4:5 --book", "--sweep --n 4:5 --stock 0", "--sweep --n 4 --kerf=1",
                             "--merge a.csv --paper A3"}) {
        r = run_batch(dir, args);
        EXPECT_EQ(r.status, 2) << args;
        EXPECT_NE(r.err.find("❌ Greška: opcija --"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("istraživanje ne piše knjigu za gradnju"), std::string::npos) << r.err;
    }
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(BatchCommand, BadDesignFileFailsWithOneLineBeforeWriting) {
    testing::TempDir dir;
    testing::spit(dir.file("d.sarvel.json"), "{\"format_version\": 1, \"file\": \"k.obj\"}");
    const BatchResult r = run_batch(dir, "--design d.sarvel.json");
    // The command line is correct and the content of the design is not, so the status is 1 and the
    // usage hint is absent.
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "❌ Greška: dizajn 'd.sarvel.json': nedostaje ključ \"n\"\n");
    // The one entry is the design file that the test itself put there.
    EXPECT_EQ(testing::entries_in(dir.path()), 1u);
}

TEST(BatchOptions, StructuralCheckTakesItsSettingsAsText) {
    const ExtraOutputs none = parse_batch_options({}).form.extras;
    EXPECT_FALSE(none.structure);
    EXPECT_EQ(none.structure_options, StructureOptions{});
    // The form's defaults of the controls are the check's own.
    EXPECT_EQ(none.structure_options.joints, JOINTS_FIELD.default_text);
    EXPECT_EQ(none.structure_options.section, SECTION_FIELD.default_text);
    EXPECT_EQ(none.structure_options.gp, GP_FIELD.default_text);
    const StructureOptions all = parse_batch_options({"--structure", "--joints", "10", "--supports=fixed", "--section",
                                                      "tube:60:3", "--material", "s235", "--gp", "0.3", "--sk=2",
                                                      "--qp", "0.7"})
                                     .form.extras.structure_options;
    // The braces fill the members in the order they are declared, which the options above follow,
    // so reordering the struct would change what this compares.
    EXPECT_EQ(all, (StructureOptions{"10", "fixed", "tube:60:3", "s235", "0.3", "2", "0.7"}));
    EXPECT_TRUE(parse_batch_options({"--structure"}).form.extras.structure);
    EXPECT_THROW(parse_batch_options({"--structure=yes"}), UsageError);
    EXPECT_THROW(parse_batch_options({"--joints"}), UsageError);
}

// An optional output of an earlier run under the same name, older than this
// run's OBJ, is named after the run; a file this run wrote is not.
TEST(BatchCommand, OlderOptionalOutputsOfAnotherRunAreNamed) {
    testing::TempDir dir;
    ASSERT_EQ(run_batch(dir, "--n 8 --segs 8 --file k.obj --fabrication").status, 0);
    // Setting the time back a full hour makes the file clearly older than the OBJ, however close
    // together the two were written and however coarse the file system's times are.
    std::filesystem::last_write_time(dir.file("k_struts.csv"),
                                     std::filesystem::last_write_time(dir.file("k.obj")) - std::chrono::hours(1));
    const BatchResult r = run_batch(dir, "--n 8 --segs 8 --file k.obj");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string stale = "⚠️ Stariji fajl iz ranijeg proračuna: ";
    // The warning gives the absolute path, although the name was passed to the command as a
    // relative one.
    EXPECT_NE(r.err.find(stale + std::filesystem::absolute(dir.file("k_struts.csv")).string() + "\n"),
              std::string::npos)
        << r.err;
    // With --fabrication the struts file is written anew, so it is no longer older than this run's
    // OBJ and is not reported.
    const BatchResult again = run_batch(dir, "--n 8 --segs 8 --file k.obj --fabrication");
    EXPECT_EQ(again.err.find(stale), std::string::npos) << again.err;
}

}  // namespace
}  // namespace sarvel
