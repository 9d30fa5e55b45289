// The checks values pass on their way into a drawing: every kind of bad value
// is rejected with a text naming it, and leaves the drawing unchanged.

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>

#include "formats/dxf.h"

namespace sarvel {
namespace {

const double kNan = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// Each case makes one bad call on a fresh drawing and looks for a piece of the failure text, so a
// rejection for the wrong reason fails too.
TEST(DxfWriter, InvalidValuesAreRejectedAndLeaveTheDrawingUnchanged) {
    const Point3 o{0, 0, 0};
    // The fourth corner repeats the third, which is how a 3DFACE holds a triangle.
    const std::array<Point3, 4> corners{{o, {1, 0, 0}, {0, 1, 0}, {0, 1, 0}}};
    // The bad value sits at index 2, and the text is expected to count corners from one: "teme 3".
    const std::array<Point3, 4> nan_corner{{o, {1, 0, 0}, {0, kNan, 0}, {0, 1, 0}}};
    struct Case {
        const char* name;
        std::function<void(DxfDrawing&)> add;
        const char* needle;  // part of the failure text
    };
    // Several cases sit one step past a limit: 0x1000000 is 16777216, one above 0xFFFFFF, and 256
    // letters are one above 255. In the UTF-8 case the byte C3 announces a two-byte character, but
    // the bracket after it cannot continue one. The lambdas hold references to the points above,
    // which outlive the loop.
    const Case cases[] = {
        {"line start nan", [&](DxfDrawing& d) { add_line(modelspace(d), {kNan, 0, 0}, o); }, "početak linije"},
        {"line end inf", [&](DxfDrawing& d) { add_line(modelspace(d), o, {0, 0, -kInf}); }, "-inf"},
        {"face corner nan", [&](DxfDrawing& d) { add_3dface(modelspace(d), "A", 1, nan_corner); }, "teme 3"},
        {"colour above 24 bits", [&](DxfDrawing& d) { add_3dface(modelspace(d), "A", 0x1000000, corners); },
         "16777216"},
        {"face layer empty", [&](DxfDrawing& d) { add_3dface(modelspace(d), "", 1, corners); }, "prazno"},
        {"text line break", [&](DxfDrawing& d) { add_text(modelspace(d), "a\nb", 0.1, "A", o); }, "kontrolni"},
        {"text bad utf-8", [&](DxfDrawing& d) { add_text(modelspace(d), "\xC3(", 0.1, "A", o); }, "UTF-8"},
        {"text zero height", [&](DxfDrawing& d) { add_text(modelspace(d), "1", 0.0, "A", o); }, "visina"},
        {"text nan height", [&](DxfDrawing& d) { add_text(modelspace(d), "1", kNan, "A", o); }, "nan"},
        {"text insert inf", [&](DxfDrawing& d) { add_text(modelspace(d), "1", 0.1, "A", {kInf, 0, 1}); },
         "umetanja"},
        {"layer with slash", [&](DxfDrawing& d) { add_layer(d, "a/b"); }, "'a/b'"},
        {"layer with colon", [&](DxfDrawing& d) { add_3dface(modelspace(d), "x:y", 1, corners); }, "':'"},
        {"layer with tab", [&](DxfDrawing& d) { add_layer(d, "a\tb"); }, "kontrolni"},
        {"layer too long", [&](DxfDrawing& d) { add_layer(d, std::string(256, 'L')); }, "255"},
        {"text colour above 24 bits", [&](DxfDrawing& d) { add_text(modelspace(d), "1", 0.1, "A", o, 0x1000000); },
         "16777216"},
        {"polyline of one vertex", [&](DxfDrawing& d) { add_closed_polyline(modelspace(d), "A", 1, {o}); },
         "dva temena"},
        {"polyline vertex nan",
         [&](DxfDrawing& d) { add_closed_polyline(modelspace(d), "A", 1, {o, {1, 0, 0}, {kNan, 1, 0}}); }, "teme 3"},
        {"polyline layer with star",
         [&](DxfDrawing& d) { add_closed_polyline(modelspace(d), "a*", 1, {o, {1, 0, 0}}); }, "'*'"},
    };
    for (const Case& c : cases) {
        DxfDrawing d = new_drawing();
        try {
            // A call that returns normally is recorded as a failure without ending the loop, so
            // the remaining cases still run.
            c.add(d);
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const DxfError& e) {
            EXPECT_NE(std::string(e.what()).find(c.needle), std::string::npos) << c.name << ": " << e.what();
        }
        // Both lists are checked, since the calls under test add to different ones. A new drawing
        // starts with both empty.
        EXPECT_TRUE(d.layers.empty()) << c.name;
        EXPECT_TRUE(d.modelspace.entities.empty()) << c.name;
    }
    // Limits that are still fine.
    DxfDrawing d = new_drawing();
    // The longest name and the largest colour are accepted, and so are a space, a hyphen and a
    // non-ASCII letter in a layer name. The face may name a layer that was not added first.
    add_layer(d, std::string(255, 'L'));
    add_3dface(modelspace(d), "Sloj ž-1", 0xFFFFFF, corners);
    EXPECT_EQ(d.modelspace.entities.size(), 1u);

    // An entity built by hand is held to the same checks when written.
    DxfDrawing by_hand = new_drawing();
    // Pushing straight into the list goes past add_line, so the NaN is first met by
    // encode_drawing.
    by_hand.modelspace.entities.push_back({DxfEntityKind::line, "0", std::nullopt, {{{kNan, 0, 0}}}, "", 0.0, {}});
    EXPECT_THROW(encode_drawing(by_hand), DxfError);
}

}  // namespace
}  // namespace sarvel
