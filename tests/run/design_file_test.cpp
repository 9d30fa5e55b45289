/*
 * Checks that a form saved as JSON text comes back unchanged, and that a damaged design file is
 * refused with a message naming the file and the key. The text made by design_text is the common
 * ground: save_design puts it on disk, parse_design turns it back into a form as typed, and
 * load_design also moves the output name into the design file's folder. Most damaged cases are
 * made by editing the text of the default form.
 */
#include "run/design_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "common/file_io.h"
#include "common/name_check.h"
#include "support/test_support.h"

namespace sarvel {
namespace {

// Differs from the default form in texts, colour and extras, so a key lost in saving or reading
// cannot hide behind a default. The file name holds a slash, a letter outside ASCII and quotes,
// which the JSON must escape and restore.
FormSnapshot unusual_form() {
    FormSnapshot form = default_form();
    form.texts[FILE_FIELD] = "kupole/č \"x\".obj";
    form.texts[N_FIELD] = "17";
    form.texts[H_FIELD] = "4,5";  // kept as typed, even when the run would refuse it
    // An empty text has to come back as an empty text, which is not the same as a missing key.
    form.texts[ZCUT_FIELD] = "";
    form.color_position = 5;
    form.extras.fabrication = true;
    form.extras.length_tol = "0.002";
    form.extras.angle_tol = "1";
    form.extras.gltf = true;
    form.extras.one_sided = true;
    form.extras.hub_offset = "12";
    form.extras.structure = true;
    form.extras.structure_options.section = "tube:60:3";
    form.extras.structure_options.qp = "0.9";
    return form;
}

TEST(DesignFile, RoundTripGivesTheIdenticalForm) {
    testing::TempDir dir;
    // Both forms go to the same path, so the second save also has to replace an existing file.
    for (const FormSnapshot& form : {default_form(), unusual_form()}) {
        const std::string path = dir.file("d.sarvel.json");
        save_design(path, form);
        // The second argument only labels messages here; the text to parse is passed in, and the
        // output name stays as typed.
        EXPECT_EQ(parse_design(read_file(path), path), form);
        EXPECT_EQ(read_file(path), design_text(form));
        // Loaded, the output name is taken in the design file's folder.
        FormSnapshot beside = form;
        const std::string typed = form.texts[FILE_FIELD];
        // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole name is
        // kept. With one, "kupole/č \"x\".obj" leaves "č \"x\".obj".
        beside.texts[FILE_FIELD] = dir.file(typed.substr(typed.find_last_of('/') + 1));
        EXPECT_EQ(load_design(path), beside);
    }
    const std::string text = design_text(default_form());
    // rfind with position 0 tries only the start of the text, so this is a prefix test. It pins
    // the key order, the indent and numbers such as n being stored as typed text.
    EXPECT_EQ(text.rfind("{\n  \"format_version\": 1,\n  \"file\": \"sarvel_dunak_ellipse.obj\",\n  \"n\": \"12\",", 0), 0u)
        << text;
    // The colour is stored by name, not by its position in the list.
    EXPECT_NE(text.find("\"color\": \"bela\""), std::string::npos);
}

TEST(DesignFile, MissingExtrasKeepTheirDefaults) {
    const FormSnapshot trimmed = parse_design(
        R"({"format_version": 1, "file": "a.obj", "n": "3", "segs": "4", "h": "5", "a": "4", "b": "4",
            "cx": "0", "cy": "0", "tol": "0.02", "zcut": "1", "color": "crna"})",
        "x");
    // The text above has no extras key at all, so the whole struct must equal a freshly made one.
    EXPECT_EQ(trimmed.extras, ExtraOutputs{});
    EXPECT_EQ(trimmed.color_position, 9);
    EXPECT_EQ(trimmed.texts[N_FIELD], "3");
}

TEST(DesignFile, BadFilesNameTheFileAndTheKey) {
    const std::string good = design_text(default_form());
    // Each case damages its own copy of the good text in one place. If the wanted piece is not
    // there, find gives npos and replace throws out_of_range, so a change in the written format
    // fails the test instead of passing an undamaged text.
    const auto replaced = [&good](const std::string& from, const std::string& to) {
        std::string t = good;
        t.replace(t.find(from), from.size(), to);
        return t;
    };
    // Places, lines and columns count from 1. "/tmp/thesis.tex" has 15 bytes, so the NUL after it
    // is at place 16. In `  "n": 12x` the x is the tenth character, on the fourth line after the
    // brace, format_version and file. A repeated key is refused even when both values agree.
    const struct {
        std::string text;
        std::string message;
    } cases[] = {
        {"{ nije json", "nije ispravan JSON"},
        {"[1, 2]", "nije JSON objekat"},
        {replaced("\"format_version\": 1", "\"format_version\": 2"), "\"format_version\""},
        {replaced("\"format_version\": 1,", ""), "nedostaje ključ \"format_version\""},
        {replaced("\"n\": \"12\",", ""), "nedostaje ključ \"n\""},
        {replaced("\"n\": \"12\"", "\"n\": 12"), "ključ \"n\" mora biti tekst"},
        {replaced("\"bela\"", "\"roza\""), "ključ \"color\": nepoznata boja 'roza'"},
        {replaced("\"gltf\": false", "\"gltf\": \"da\""), "ključ \"gltf\" mora biti true ili false"},
        {replaced("\"gltf\": false", "\"gltf\": false, \"nn\": \"3\""), "nepoznat ključ \"nn\""},
        {replaced("\"n\": \"12\"", "\"n\": \"12\", \"n\": \"40\""), "ključ \"n\" se ponavlja"},
        {replaced("\"gltf\": false", "\"gltf\": false, \"gltf\": false"), "ključ \"gltf\" se ponavlja"},
        {replaced("\"gltf\": false", "\"gltf\": false, \"x\\u001b[2J\": 1"), "nepoznat ključ \"x\\x1b[2J\""},
        {replaced("\"sarvel_dunak_ellipse.obj\"", "\"/tmp/thesis.tex\\u0000\""),
         "ključ \"file\": naziv sadrži bajt NUL (\\x00) na mestu 16: '/tmp/thesis.tex\\x00'"},
        {replaced("\"sarvel_dunak_ellipse.obj\"", "\"a\\rb\""), "ključ \"file\": naziv sadrži kontrolni znak \\x0d"},
        {replaced("\"bela\"", "\"b\xe9la\""), "tekst nije ispravan UTF-8: bajt \\xe9 (red 13, kolona 14)"},
        {replaced("\"bela\"", "\"bela\" \xff"), "tekst nije ispravan UTF-8: bajt \\xff (red 13, kolona 19)"},
        {replaced("\"n\": \"12\"", "\"n\": 12x"), "nije ispravan JSON (red 4, kolona 10)"},
        {replaced("\"gltf\": false", "\"length-tol-mm\": \"60\""),
         "ključ \"length-tol-mm\": polje \"Tolerancija dužine (mm)\": tolerancija 60.0 mm je veća od najviše 50.0 mm"},
    };
    for (const auto& c : cases) {
        try {
            // Only a DesignError is caught; any other exception type escapes and fails the test.
            parse_design(c.text, "moj.sarvel.json");
            ADD_FAILURE() << c.message;
        } catch (const DesignError& e) {
            const std::string what = e.what();
            EXPECT_EQ(what.rfind("dizajn 'moj.sarvel.json': ", 0), 0u) << what;
            EXPECT_NE(what.find(c.message), std::string::npos) << what;
            // Never the library's own text, never a byte that is not printable UTF-8.
            EXPECT_EQ(what.find("json.exception"), std::string::npos) << what;
            EXPECT_FALSE(invalid_utf8_at(what)) << what;
            // The cast matters where char is signed: the bytes of letters such as č would be
            // negative there and count as control characters.
            for (const char ch : what) EXPECT_FALSE(static_cast<unsigned char>(ch) < 0x20) << what;
        }
    }
    testing::TempDir dir;
    EXPECT_THROW(load_design(dir.file("nema.sarvel.json")), DesignError);
    // A FIFO with no writer and an endless or huge file fail at once instead
    // of blocking or filling the memory.
    ASSERT_EQ(::mkfifo(dir.file("fifo.sarvel.json").c_str(), 0600), 0);
    EXPECT_THROW(load_design(dir.file("fifo.sarvel.json")), DesignError);
    EXPECT_THROW(load_design("/dev/zero"), DesignError);
    // One byte more than 1 MiB, 1048577 in all.
    write_file(dir.file("veliki.sarvel.json"), std::string((std::size_t{1} << 20) + 1, ' '));
    EXPECT_THROW(load_design(dir.file("veliki.sarvel.json")), DesignError);
}

// A design file's output name is the final part of its "file" in the design
// file's own folder: an absolute name or one climbing out with ../ never
// writes elsewhere. The millimetre tolerance key gives the one in metres.
TEST(DesignFile, OutputNameIsTakenInTheDesignFilesFolder) {
    // Only the two path texts go in here; neither file has to exist.
    EXPECT_EQ(output_beside_design("/etc/passwd", "d/x.sarvel.json"), "d/passwd");
    EXPECT_EQ(output_beside_design("../../a.obj", "/home/u/x.sarvel.json"), "/home/u/a.obj");
    EXPECT_EQ(output_beside_design("sub/a.obj", "x.sarvel.json"), "a.obj");
    // A design file in the root folder keeps the slash, so the result stays absolute.
    EXPECT_EQ(output_beside_design("a", "/x.sarvel.json"), "/a");
    // The final part of each of these is empty, "." or "..", and none of those can name a file.
    for (const char* bad : {"", "kupole/", "..", "a/.", "/"}) {
        EXPECT_THROW(output_beside_design(bad, "x.sarvel.json"), DesignError) << bad;
    }
    testing::TempDir dir;
    FormSnapshot form = default_form();
    form.texts[FILE_FIELD] = "../../../tmp/drugde.obj";
    std::string text = design_text(form);
    // Replacing zero characters inserts the millimetre key in front of "gltf".
    text.replace(text.find("\"gltf\""), 0, "\"length-tol-mm\": \"2.5\", ");
    testing::spit(dir.file("d.sarvel.json"), text);
    const FormSnapshot loaded = load_design(dir.file("d.sarvel.json"));
    EXPECT_EQ(loaded.texts[FILE_FIELD], dir.file("drugde.obj"));
    // 2.5 mm is 0.0025 m, held as text like any typed tolerance.
    EXPECT_EQ(loaded.extras.length_tol, "0.0025");
}

TEST(DesignFile, PathBesideTheObj) {
    // The .obj ending is swapped for the design ending and the folder stays; a name without .obj
    // just gets the ending added.
    EXPECT_EQ(design_path_for("a/kupola.obj"), "a/kupola.sarvel.json");
    EXPECT_EQ(design_path_for("kupola"), "kupola.sarvel.json");
}

}  // namespace
}  // namespace sarvel
