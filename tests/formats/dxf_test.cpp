/*
 * Writes drawings and checks them in two ways: as exact text from encode_drawing, and by saving a
 * file that run_dxf_check reads back through Python's ezdxf. The text checks pin group codes and
 * number forms, and the read-back checks show that a separate reader finds a sound structure and
 * the same values. Tests that need ezdxf skip themselves when it cannot be imported, after the
 * file has been saved. The helpers build a shared mixed drawing, check general soundness and cut
 * the entity part out of the text.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <limits>

#include "common/file_io.h"
#include "formats/dxf.h"
#include "support/dxf_check.h"
#include "support/test_support.h"

namespace sarvel {
namespace {

using testing::DxfCheck;
using testing::run_dxf_check;

const double kNan = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// Values whose shortest round-trip digits are long, tiny, huge or signed zero.
const Point3 kAwkwardA{0.1 + 0.2, -0.0, 5e-324};
// 1e16 is where the expected text switches to an exponent, the second value is the largest finite
// double, and a third has no exact binary form, so rounding or a fixed number of digits would
// show.
const Point3 kAwkwardB{1e16, 1.7976931348623157e308, -1.0 / 3.0};

// A drawing like the labelled one: two typed layers, faces with text, and lines.
DxfDrawing mixed_drawing() {
    DxfDrawing d = new_drawing();
    // Layers are asked for before they are added, the way a caller that meets the same name many
    // times would do it.
    for (const char* name : {"TIP_1", "TIP_2"}) {
        if (!has_layer(d, name)) add_layer(d, name);
    }
    DxfModelSpace& msp = modelspace(d);
    // The colour 66051 is 0x010203, so its three bytes differ and a swapped order would change the
    // number.
    add_3dface(msp, "TIP_1", 66051, {{{0, 0, 0}, {3, 0, 0}, {0, 4, 0}, {0, 4, 0}}});
    // A float widened to double is 1.3333333730697632, not 1.3333333333333333. Writing it with
    // float digits would read back as another double.
    add_text(msp, "1", 0.1, "TIP_1", {1.0, static_cast<double>(4.0f / 3.0f), 0.0});
    add_3dface(msp, "TIP_2", 0xFEFEFE, {{kAwkwardA, kAwkwardB, {1e-05, 2, 3}, {1e-05, 2, 3}}});
    add_text(msp, "Šđčćž ∑ 2", 0.25, "TIP_2", kAwkwardB);
    add_line(msp, kAwkwardA, kAwkwardB);
    // A line of zero length is kept as an entity, not dropped.
    add_line(msp, {1, 1, 1}, {1, 1, 1});
    return d;
}

// Checks everything a sound drawing must show, whatever it holds.
void expect_sound(const DxfCheck& c, const std::string& what) {
    SCOPED_TRACE(what);
    // A failed ASSERT leaves this helper but not the test that called it, so the caller's later
    // checks still run.
    ASSERT_TRUE(c.read_error.empty()) << c.read_error;
    EXPECT_EQ(c.dxfversion, "AC1024");
    EXPECT_EQ(c.audit_errors, 0);
    EXPECT_EQ(c.audit_fixes, 0);
    for (const std::string& m : c.audit_messages) ADD_FAILURE() << "audit: " << m;
    EXPECT_EQ(c.sections, (std::vector<std::string>{"HEADER", "CLASSES", "TABLES", "BLOCKS", "ENTITIES", "OBJECTS"}));
    EXPECT_EQ(c.tables, (std::vector<std::string>{"VPORT", "LTYPE", "LAYER", "STYLE", "VIEW", "UCS", "APPID",
                                                  "DIMSTYLE", "BLOCK_RECORD"}));
    // The front() call after the check is evaluated only when the check fails, that is when the
    // list has an element.
    EXPECT_TRUE(c.duplicate_handles.empty()) << c.duplicate_handles.front();
    EXPECT_TRUE(c.dangling_pointers.empty()) << c.dangling_pointers.front();
    ASSERT_FALSE(c.handseed.empty());
    // The seed is the next handle a program may give out, so it must lie above every handle in
    // use. Handles are hexadecimal text and are compared as numbers, because as text "FF" would
    // sort after "100".
    EXPECT_GT(testing::dxf_handle_value(c.handseed), testing::dxf_handle_value(c.max_handle));
}

TEST(DxfWriter, DrawingsOpenInEzdxfWithoutErrorsOrFixes) {
    testing::TempDir dir;
    DxfDrawing many = new_drawing();
    // Two entities a step give 600, enough to push handles past two hexadecimal digits. The layers
    // cycle through seven names, starting at TIP_2 for t = 1 and reaching TIP_1 at t = 7. The
    // largest colour is 300 * 40000 = 12000000, still within 24 bits.
    for (int t = 1; t <= 300; ++t) {
        const std::string layer = "TIP_" + std::to_string(t % 7 + 1);
        if (!has_layer(many, layer)) add_layer(many, layer);
        add_3dface(modelspace(many), layer, static_cast<std::uint32_t>(t * 40000),
                   {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 1, 0}}});
        add_text(modelspace(many), std::to_string(t), 0.1, layer, {0.3, 0.3, 0});
    }
    const std::pair<const char*, DxfDrawing> drawings[] = {
        {"empty", new_drawing()},
        {"mixed", mixed_drawing()},
        {"many entities, handles past FF", many},
    };
    for (const auto& [name, drawing] : drawings) {
        const std::string path = dir.file(std::string(name) + ".dxf");
        save_drawing(drawing, path);
        const DxfCheck c = run_dxf_check(path);
        // The skip ends the whole test at the first drawing, since the later ones would meet the
        // same missing module.
        if (c.ezdxf_missing) GTEST_SKIP() << "/usr/bin/python3 cannot import ezdxf";
        expect_sound(c, name);
        // A reader that repairs or drops entities could still report a sound file, so the count is
        // compared as well.
        EXPECT_EQ(c.entities.size(), drawing.modelspace.entities.size()) << name;
    }
}

TEST(DxfWriter, EntitiesAndLayersReadBackExactlyInOrder) {
    testing::TempDir dir;
    const std::string path = dir.file("mixed.dxf");
    save_drawing(mixed_drawing(), path);
    const DxfCheck c = run_dxf_check(path);
    if (c.ezdxf_missing) GTEST_SKIP() << "/usr/bin/python3 cannot import ezdxf";
    ASSERT_TRUE(c.read_error.empty()) << c.read_error;

    // Layer "0" is in the file's table although the drawing's own list does not hold it.
    EXPECT_EQ(c.layers, (std::vector<std::string>{"0", "TIP_1", "TIP_2"}));
    // Two faces, two texts and two lines. The count is asserted because the checks below index
    // into the list.
    ASSERT_EQ(c.entities.size(), 6u);
    const auto& face1 = c.entities[0];
    EXPECT_EQ(face1.type, "3DFACE");
    EXPECT_EQ(face1.layer, "TIP_1");
    EXPECT_EQ(face1.true_color, 66051);
    // The colour is written as a true colour alone, with no indexed colour beside it.
    EXPECT_EQ(face1.color, std::nullopt);
    EXPECT_EQ(face1.points, (std::vector<Point3>{{0, 0, 0}, {3, 0, 0}, {0, 4, 0}, {0, 4, 0}}));

    const auto& text1 = c.entities[1];
    EXPECT_EQ(text1.type, "TEXT");
    EXPECT_EQ(text1.layer, "TIP_1");
    EXPECT_EQ(text1.text, "1");
    EXPECT_EQ(text1.height, 0.1);
    EXPECT_EQ(text1.insert, (Point3{1.0, static_cast<double>(4.0f / 3.0f), 0.0}));
    EXPECT_EQ(text1.color, std::nullopt);
    EXPECT_EQ(text1.true_color, std::nullopt);

    const auto& face2 = c.entities[2];
    EXPECT_EQ(face2.true_color, 0xFEFEFE);
    ASSERT_EQ(face2.points.size(), 4u);
    EXPECT_EQ(face2.points[0], kAwkwardA);
    // (The sign of -0.0 does not survive the JSON reading; the written text is checked below.)
    EXPECT_EQ(face2.points[1], kAwkwardB);
    EXPECT_EQ(face2.points[3], (Point3{1e-05, 2, 3}));

    EXPECT_EQ(c.entities[3].text, "Šđčćž ∑ 2");
    EXPECT_EQ(c.entities[3].height, 0.25);
    EXPECT_EQ(c.entities[3].insert, kAwkwardB);

    // add_line takes neither a layer nor a colour, so both lines land on layer "0" with no colour
    // of their own.
    for (std::size_t i : {4u, 5u}) {
        const auto& line = c.entities[i];
        EXPECT_EQ(line.type, "LINE");
        EXPECT_EQ(line.layer, "0");
        EXPECT_EQ(line.color, std::nullopt);
        EXPECT_EQ(line.true_color, std::nullopt);
    }
    EXPECT_EQ(c.entities[4].points, (std::vector<Point3>{kAwkwardA, kAwkwardB}));
    EXPECT_EQ(c.entities[5].points, (std::vector<Point3>{{1, 1, 1}, {1, 1, 1}}));
}

// The text of one entity from its AcDbEntity marker on, handles aside.
std::string entity_body(const DxfDrawing& d) {
    const std::string text = encode_drawing(d);
    // The search starts at the ENTITIES section, so an AcDbEntity marker in an earlier section is
    // not taken. The handle and owner come before the marker and are left out, which keeps the
    // expected text free of numbers that depend on the rest of the file.
    const std::size_t start = text.find("100\nAcDbEntity\n", text.find("ENTITIES\n"));
    // The cut runs to the end of the section. With several entities it therefore holds the later
    // ones too, and the caller has to cut again.
    const std::size_t end = text.find("  0\nENDSEC\n", start);
    return text.substr(start, end - start);
}

TEST(DxfWriter, EntityGroupsAndNumberForms) {
    DxfDrawing line = new_drawing();
    // The values cover each number form: whole numbers gain ".0", the sign of zero stays, and very
    // small or large values use an exponent of at least two digits.
    add_line(modelspace(line), {0.1 + 0.2, -0.0, 1e-05}, {4, 12.5, 1e16});
    DxfDrawing face = new_drawing();
    add_3dface(modelspace(face), "TIP_3", 66051, {{{0, 0, 0}, {3, 0, 0}, {0, 4, 0}, {0, 4, 0}}});
    DxfDrawing text = new_drawing();
    add_text(modelspace(text), "12", 0.1, "TIP_12", {1, 2, 3});

    // Group codes encode point and axis: 10, 20, 30 are x, y, z of the first point and 11, 21, 31
    // of the second. The colour group 420 appears only for the face, the one entity here given a
    // colour. The text entity carries its AcDbText marker twice, as the format asks.
    const std::pair<DxfDrawing*, const char*> cases[] = {
        {&line,
         "100\nAcDbEntity\n  8\n0\n100\nAcDbLine\n"
         " 10\n0.30000000000000004\n 20\n-0.0\n 30\n1e-05\n 11\n4.0\n 21\n12.5\n 31\n1e+16\n"},
        {&face,
         "100\nAcDbEntity\n  8\nTIP_3\n420\n66051\n100\nAcDbFace\n"
         " 10\n0.0\n 20\n0.0\n 30\n0.0\n 11\n3.0\n 21\n0.0\n 31\n0.0\n"
         " 12\n0.0\n 22\n4.0\n 32\n0.0\n 13\n0.0\n 23\n4.0\n 33\n0.0\n"},
        {&text,
         "100\nAcDbEntity\n  8\nTIP_12\n100\nAcDbText\n"
         " 10\n1.0\n 20\n2.0\n 30\n3.0\n 40\n0.1\n  1\n12\n  7\nStandard\n100\nAcDbText\n"},
    };
    for (const auto& [drawing, expected] : cases) EXPECT_EQ(entity_body(*drawing), expected);

    const std::string whole = encode_drawing(line);
    // rfind with position 0 can match only at the start, so this tests the beginning of the text
    // without searching the rest.
    EXPECT_EQ(whole.rfind("  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1024\n", 0), 0u);
    EXPECT_TRUE(whole.ends_with("  0\nENDSEC\n  0\nEOF\n"));
    EXPECT_EQ(whole.find('\r'), std::string::npos);
}

TEST(DxfWriter, LayersAreAskedAddedOnceAndCompareWithoutCase) {
    DxfDrawing d = new_drawing();
    // Layer "0" counts as present in a new drawing, and adding it below does not put it in the
    // list.
    EXPECT_TRUE(has_layer(d, "0"));
    EXPECT_FALSE(has_layer(d, "TIP_1"));
    add_layer(d, "TIP_1");
    // The second spelling matches the first without regard to case, so the list keeps the one that
    // was added first.
    add_layer(d, "tip_1");
    add_layer(d, "0");
    EXPECT_TRUE(has_layer(d, "Tip_1"));
    EXPECT_EQ(d.layers, (std::vector<std::string>{"TIP_1"}));

    // A layer an entity names without it being added still gets a table entry.
    add_text(modelspace(d), "5", 0.1, "TIP_5", {0, 0, 0});
    testing::TempDir dir;
    save_drawing(d, dir.file("d.dxf"));
    const DxfCheck c = run_dxf_check(dir.file("d.dxf"));
    if (c.ezdxf_missing) GTEST_SKIP() << "/usr/bin/python3 cannot import ezdxf";
    expect_sound(c, "layer used but not added");
    // Layers that were added come before one that is merely used by an entity.
    EXPECT_EQ(c.layers, (std::vector<std::string>{"0", "TIP_1", "TIP_5"}));
}

// Outlines and coloured labels, as the panel drawing uses them, and the units
// declared only in a drawing that asks for them.
TEST(DxfWriter, ClosedPolylinesColouredTextsAndDeclaredUnits) {
    DxfDrawing d = new_drawing();
    // The header then declares metric measurement as 1 and metres as unit code 6.
    d.declare_metres = true;
    // The z of a vertex is not used: an outline lies in the plane z = 0.
    add_closed_polyline(modelspace(d), "TIP_7", 0x102030, {{0, 0, 5}, {0.1 + 0.2, 0, 0}, {0.125, 1e-05, 0}});
    add_text(modelspace(d), "7 (3 kom)", 0.05, "TIP_7", {0.1, 0.01, 0}, 0x102030);
    const std::string body = entity_body(d);
    // The outline's text ends where the TEXT entity begins. In it 90 is the vertex count, 70 with
    // value 1 marks the outline closed and 43 is the line width. Each vertex has x and y only, so
    // the 5 given as z is absent. The colour 0x102030 is 1056816 in decimal.
    EXPECT_EQ(body.substr(0, body.find("  0\nTEXT\n")),
              "100\nAcDbEntity\n  8\nTIP_7\n420\n1056816\n100\nAcDbPolyline\n 90\n3\n 70\n1\n 43\n0.0\n"
              " 10\n0.0\n 20\n0.0\n 10\n0.30000000000000004\n 20\n0.0\n 10\n0.125\n 20\n1e-05\n");
    const std::string text = encode_drawing(d);
    EXPECT_NE(text.find("  9\n$MEASUREMENT\n 70\n1\n  9\n$INSUNITS\n 70\n6\n"), std::string::npos);
    // A drawing that does not ask for units must not mention them.
    EXPECT_EQ(encode_drawing(mixed_drawing()).find("$INSUNITS"), std::string::npos);

    testing::TempDir dir;
    const std::string path = dir.file("panels.dxf");
    save_drawing(d, path);
    const DxfCheck c = run_dxf_check(path);
    if (c.ezdxf_missing) GTEST_SKIP() << "/usr/bin/python3 cannot import ezdxf";
    expect_sound(c, "outline and coloured text");
    EXPECT_EQ(c.header.at("$INSUNITS"), "6");
    EXPECT_EQ(c.header.at("$MEASUREMENT"), "1");
    ASSERT_EQ(c.entities.size(), 2u);
    EXPECT_EQ(c.entities[0].type, "LWPOLYLINE");
    EXPECT_TRUE(c.entities[0].closed);
    EXPECT_EQ(c.entities[0].layer, "TIP_7");
    EXPECT_EQ(c.entities[0].true_color, 0x102030);
    EXPECT_EQ(c.entities[0].points, (std::vector<Point3>{{0, 0, 0}, {0.1 + 0.2, 0, 0}, {0.125, 1e-05, 0}}));
    EXPECT_EQ(c.entities[1].type, "TEXT");
    EXPECT_EQ(c.entities[1].true_color, 0x102030);
    EXPECT_EQ(c.entities[1].text, "7 (3 kom)");
}

TEST(DxfWriter, SaveReplacesWholeFileOrFailsNamingThePath) {
    testing::TempDir dir;
    const std::string path = dir.file("out.dxf");
    // The old file is one mebibyte of filler. Any of it left behind the new content would make the
    // comparison below fail.
    testing::spit(path, std::string(1 << 20, 'x'));
    DxfDrawing d = mixed_drawing();
    save_drawing(d, path);
    EXPECT_EQ(testing::slurp(path), encode_drawing(d));

    const std::string bad = dir.file("missing_dir/out.dxf");
    try {
        save_drawing(d, bad);
        ADD_FAILURE() << "saved under a missing directory";
    } catch (const FileError& e) {
        // The message must hold the full path, so a user can tell which file could not be written.
        EXPECT_NE(std::string(e.what()).find(bad), std::string::npos) << e.what();
    }
    EXPECT_FALSE(std::filesystem::exists(bad));
}

}  // namespace
}  // namespace sarvel
