#include "run/design_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "common/file_io.h"
#include "support/test_support.h"

namespace sarvel {
namespace {

FormSnapshot unusual_form() {
    FormSnapshot form = default_form();
    form.texts[FILE_FIELD] = "kupole/č \"x\".obj";
    form.texts[N_FIELD] = "17";
    form.texts[H_FIELD] = "4,5";  // kept as typed, even when the run would refuse it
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
    for (const FormSnapshot& form : {default_form(), unusual_form()}) {
        const std::string path = dir.file("d.sarvel.json");
        save_design(path, form);
        EXPECT_EQ(load_design(path), form);
        EXPECT_EQ(read_file(path), design_text(form));
    }
    const std::string text = design_text(default_form());
    EXPECT_EQ(text.rfind("{\n  \"format_version\": 1,\n  \"file\": \"sarvel_dunak_ellipse.obj\",\n  \"n\": \"12\",", 0), 0u)
        << text;
    EXPECT_NE(text.find("\"color\": \"bela\""), std::string::npos);
}

TEST(DesignFile, MissingExtrasKeepTheirDefaults) {
    const FormSnapshot trimmed = parse_design(
        R"({"format_version": 1, "file": "a.obj", "n": "3", "segs": "4", "h": "5", "a": "4", "b": "4",
            "cx": "0", "cy": "0", "tol": "0.02", "zcut": "1", "color": "crna"})",
        "x");
    EXPECT_EQ(trimmed.extras, ExtraOutputs{});
    EXPECT_EQ(trimmed.color_position, 9);
    EXPECT_EQ(trimmed.texts[N_FIELD], "3");
}

TEST(DesignFile, BadFilesNameTheFileAndTheKey) {
    const std::string good = design_text(default_form());
    const auto replaced = [&good](const std::string& from, const std::string& to) {
        std::string t = good;
        t.replace(t.find(from), from.size(), to);
        return t;
    };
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
    };
    for (const auto& c : cases) {
        try {
            parse_design(c.text, "moj.sarvel.json");
            ADD_FAILURE() << c.message;
        } catch (const DesignError& e) {
            const std::string what = e.what();
            EXPECT_EQ(what.rfind("dizajn 'moj.sarvel.json': ", 0), 0u) << what;
            EXPECT_NE(what.find(c.message), std::string::npos) << what;
        }
    }
    testing::TempDir dir;
    EXPECT_THROW(load_design(dir.file("nema.sarvel.json")), DesignError);
    // A FIFO with no writer and an endless or huge file fail at once instead
    // of blocking or filling the memory.
    ASSERT_EQ(::mkfifo(dir.file("fifo.sarvel.json").c_str(), 0600), 0);
    EXPECT_THROW(load_design(dir.file("fifo.sarvel.json")), DesignError);
    EXPECT_THROW(load_design("/dev/zero"), DesignError);
    write_file(dir.file("veliki.sarvel.json"), std::string((std::size_t{1} << 20) + 1, ' '));
    EXPECT_THROW(load_design(dir.file("veliki.sarvel.json")), DesignError);
}

TEST(DesignFile, PathBesideTheObj) {
    EXPECT_EQ(design_path_for("a/kupola.obj"), "a/kupola.sarvel.json");
    EXPECT_EQ(design_path_for("kupola"), "kupola.sarvel.json");
}

}  // namespace
}  // namespace sarvel
