/*
 * Feeds text values to the structure and stability option parsers and compares the numbers they
 * return with hand-worked ones. Sizes go in as millimetres and come out as section properties in
 * metres, while stiffness stays in MPa and area loads in kN/m². The parsed section and material
 * then go on to buckling_reduction, so those tests cover the parser and the buckling formula
 * together. Refused input must raise std::invalid_argument with a message that names the option.
 * The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "structure/structure_check.h"
#include "structure/stability_options.h"
#include "structure/structure_options.h"

namespace sarvel {
namespace {

TEST(StructureOptions, DefaultsAreRigidHubsPinnedSupportsC24AndRect45x95) {
    const StructureSettings s = parse_structure_options({});
    EXPECT_EQ(s.hubs, HubKind::rigid);
    EXPECT_FALSE(s.fixed_supports);
    EXPECT_EQ(s.material.name, "c24");
    // The shear modulus is derived from the mean stiffness: 11000 / 16 = 687.5 MPa for timber.
    EXPECT_DOUBLE_EQ(s.material.g, 11000.0 / 16.0);
    // 45 x 95 mm: A = 4275 mm², I_y = 45·95³/12, I_z = 95·45³/12.
    EXPECT_NEAR(s.section.area, 4275e-6, 1e-15);
    // The expected values are in mm⁴ and 1e-12 turns them into m⁴. The y axis is the strong one,
    // with the 95 mm side as the depth.
    EXPECT_NEAR(s.section.iy, 3215156.25e-12, 1e-18);
    EXPECT_NEAR(s.section.iz, 721406.25e-12, 1e-18);
    // Section modulus is I_y over half the depth: 3215156.25 / 47.5 = 67687.5 mm³, and 1e-9 turns
    // it into m³.
    EXPECT_NEAR(s.section.wy, 67687.5e-9, 1e-17);
    // J = 95·45³·(1/3 − 0.21·(45/95)·(1 − 45⁴/(12·95⁴))) 2.0281065e6 mm⁴.
    EXPECT_NEAR(s.section.j, 2.0281065e-6, 0.0000001e-6);
    EXPECT_DOUBLE_EQ(s.gp, 0.25);
    EXPECT_DOUBLE_EQ(s.sk, 1.0);
    EXPECT_DOUBLE_EQ(s.qp, 0.5);
}

TEST(StructureOptions, TubeSpringAndMetalPresets) {
    StructureOptions o;
    o.section = "tube:60:3";
    o.joints = "10";
    o.material = "s235";
    o.supports = "fixed";
    const StructureSettings s = parse_structure_options(o);
    // A plain number for the joints selects semi-rigid hubs and becomes the spring stiffness in
    // kNm/rad; words such as "rigid" and "pinned" select the other kinds.
    EXPECT_EQ(s.hubs, HubKind::semi_rigid);
    EXPECT_DOUBLE_EQ(s.spring, 10.0);
    EXPECT_TRUE(s.fixed_supports);
    // The bore is the outer diameter less two walls: 60 − 2·3 = 54 mm.
    const double i = std::numbers::pi / 64.0 * (std::pow(0.06, 4) - std::pow(0.054, 4));
    EXPECT_NEAR(s.section.iy, i, i * 1e-12);
    // A circular section is equally stiff about both axes, and its torsion constant is the polar
    // moment, the sum of the two. The comparisons are exact, so iz and j have to follow from iy
    // without separate rounding.
    EXPECT_EQ(s.section.iz, s.section.iy);
    EXPECT_EQ(s.section.j, 2.0 * s.section.iy);
    EXPECT_NEAR(s.section.wz, i / 0.03, i * 1e-9);
    // For an isotropic metal G = E / (2·(1 + ν)); ν = 0.3 gives the divisor 2.6.
    EXPECT_NEAR(s.material.g, 210000.0 / 2.6, 1e-9);
}

TEST(StructureOptions, EveryBadValueNamesItsOption) {
    struct Case {
        StructureOptions o;
        const char* option;
    };
    // Each case starts from the defaults and changes one option, so the refusal can only come from
    // that option.
    const auto with = [](auto change) {
        StructureOptions o;
        change(o);
        return o;
    };
    // The less obvious cases are geometric or numeric. A 30 mm wall in a 60 mm tube leaves no
    // bore, "nan" and "inf" are readable as floating-point numbers yet must be refused, and "0,5"
    // must not be read as 0 with the rest ignored.
    const Case cases[] = {
        {with([](StructureOptions& o) { o.material = "oak"; }), "--material"},
        {with([](StructureOptions& o) { o.section = "rect:45"; }), "--section"},
        {with([](StructureOptions& o) { o.section = "rect:45:x"; }), "--section"},
        {with([](StructureOptions& o) { o.section = "box:45:95"; }), "--section"},
        {with([](StructureOptions& o) { o.section = "rect:0:95"; }), "--section"},
        {with([](StructureOptions& o) { o.section = "tube:60:30"; }), "--section"},
        {with([](StructureOptions& o) { o.section = "tube:60:nan"; }), "--section"},
        {with([](StructureOptions& o) { o.gp = "-0.1"; }), "--gp"},
        {with([](StructureOptions& o) { o.sk = "inf"; }), "--sk"},
        {with([](StructureOptions& o) { o.qp = "0,5"; }), "--qp"},
        {with([](StructureOptions& o) { o.joints = "-1"; }), "--joints"},
        {with([](StructureOptions& o) { o.joints = "nan"; }), "--joints"},
        {with([](StructureOptions& o) { o.joints = "stiff"; }), "--joints"},
        {with([](StructureOptions& o) { o.supports = "clamped"; }), "--supports"},
        {with([](StructureOptions& o) { o.section = "round:0"; }), "--section"},
        {with([](StructureOptions& o) { o.section = "tube-cf:60:40"; }), "--section"},
        {with([](StructureOptions& o) { o.cp = "0.8;-1.2;0"; }), "--cp"},
        {with([](StructureOptions& o) { o.service_class = "4"; }), "--service-class"},
        {with([](StructureOptions& o) { o.defl_limit = "0"; }), "--defl-limit"},
        {with([](StructureOptions& o) { o.defl_limit = "inf"; }), "--defl-limit"},
    };
    for (const Case& c : cases) {
        try {
            parse_structure_options(c.o);
            // ADD_FAILURE does not end the test, so one wrongly accepted value still lets the
            // remaining cases run.
            ADD_FAILURE() << c.option << " accepted";
        } catch (const std::invalid_argument& e) {
            // rfind with position 0 matches only at the start, so the message has to begin with
            // the option's name.
            EXPECT_EQ(std::string(e.what()).rfind(c.option, 0), 0u) << e.what();
        }
    }
}

// Values the solve cannot tell from a mechanism, or that overflow its
// forces, are refused naming the option, the value and the range that
// decides, never blamed on the supports.
TEST(StructureOptions, ExtremeValuesNameTheirOptionAndTheRange) {
    const auto with = [](auto change) {
        StructureOptions o;
        change(o);
        return o;
    };
    const std::pair<StructureOptions, std::string> cases[] = {
        {with([](StructureOptions& o) { o.joints = "1e-300"; }),
         "--joints: krutost opruge K 1e-300 kNm/rad je van opsega od 7.93546875e-06 do 793546875000.0 kNm/rad za "
         "presek rect:45:95 od c24 (E·I = 7.93546875 kNm²"},
        {with([](StructureOptions& o) { o.joints = "1e300"; }), "--joints: krutost opruge K 1e+300 kNm/rad je van opsega"},
        // A millionth of E·I and less leaves the hubs' rotations all but free.
        {with([](StructureOptions& o) { o.joints = "7e-6"; }), "--joints: krutost opruge K 7e-06 kNm/rad je van opsega"},
        // E·I of a 0.5 mm square c24 strut is 5.73e-08 kNm²: a spring of
        // 10⁶ kNm/rad, fine on a 45 × 95 strut, is beyond what its solve
        // tells from a mechanism.
        {with([](StructureOptions& o) {
             // The upper end shrinks with the section: 1e11 · 5.729e-8 = 5729 kNm/rad, below the
             // 1e6 asked for.
             o.section = "rect:0.5:0.5";
             o.joints = "1e6";
         }),
         "do 5729.166666666668 kNm/rad za presek rect:0.5:0.5 od c24 (E·I = 5.729166666666668e-08 kNm²"},
        {with([](StructureOptions& o) { o.section = "tube:0.001:0.0001"; }),
         "--section: prečnik D 0.001 mm je van opsega od 0.5 do 1000.0 mm: 'tube:0.001:0.0001'"},
        {with([](StructureOptions& o) { o.section = "rect:45:1e5"; }),
         "--section: visina H 100000.0 mm je van opsega od 0.5 do 1000.0 mm"},
        {with([](StructureOptions& o) { o.section = "rect:0.5:1000"; }),
         "--section: odnos stranica 2000.0 je veći od najviše 100.0: 'rect:0.5:1000'"},
        {with([](StructureOptions& o) { o.gp = "1e308"; }),
         "--gp: opterećenje 1e+308 kN/m² je veće od najviše 100.0 kN/m²: '1e308'"},
        {with([](StructureOptions& o) { o.sk = "100.5"; }), "--sk: opterećenje 100.5 kN/m²"},
    };
    for (const auto& [options, message] : cases) {
        try {
            parse_structure_options(options);
            ADD_FAILURE() << message;
        } catch (const std::invalid_argument& e) {
            // This searches the whole message, since one expected text starts in the middle of it.
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
        }
    }
    // The ends of the ranges are taken.
    for (const auto& ok : {with([](StructureOptions& o) { o.joints = "1e-4"; }),
                           with([](StructureOptions& o) { o.joints = "1e11"; }),
                           with([](StructureOptions& o) { o.section = "tube:1000:0.5"; }),
                           with([](StructureOptions& o) { o.section = "rect:10:1000"; }),
                           with([](StructureOptions& o) { o.qp = "100"; })}) {
        // The limits are inclusive: 1000 / 10 is exactly the ratio 100, and 100 kN/m² is exactly
        // the largest load. Both springs lie just inside the default strut's range.
        EXPECT_NO_THROW(parse_structure_options(ok));
    }
}

TEST(StructureOptions, BucklingReductionOfAOneMetreC24Strut) {
    // By hand, with the characteristic compression strength 21 MPa:
    // N_cr = π²·7400e3·721406e-12 = 52.688 kN, A·f_c,k = 89.775 kN,
    // λ̄ = 1.30534, φ = 1.45248, χ = 0.47858 (the design strength 14.54 MPa
    // would give 0.6253, 31 % too high).
    const StructureSettings s = parse_structure_options({});
    EXPECT_NEAR(s.material.f_c_k, 21.0, 0.0);
    EXPECT_NEAR(s.material.f_c, 21.0 * 0.9 / 1.3, 1e-12);
    EXPECT_NEAR(buckling_reduction(s.section, s.material, 1.0), 0.47858, 1e-5);
    // Slenderness is proportional to length, so 0.05 m gives 1.30534 · 0.05 = 0.065. The curve's
    // formula alone would return about 1.05 there; the result must be exactly 1, or a short strut
    // would gain strength.
    EXPECT_EQ(buckling_reduction(s.section, s.material, 0.05), 1.0);  // stocky: the plateau
}

// χ by hand for the other materials and sections: steel by the section's
// curve, glulam with β_c 0.1.
TEST(StructureOptions, BucklingReductionByCurveAndMaterial) {
    struct Case {
        const char* section;
        const char* material;
        double length, chi;
    };
    // CHS 60 × 3, L = 2 m: A = 537.21 mm², I = 218779.7 mm⁴, N_cr = 113.362 kN,
    // λ̄ = 1.05529; cold-formed (α 0.49) φ = 1.26637, χ = 0.50854; hot-finished
    // (α 0.21) φ = 1.14663, χ = 0.62693. Solid Ø30, L = 1 m: λ̄ = 1.41975,
    // φ = 1.80669, χ = 0.34199. GL24h 90 × 180, L = 3 m: N_cr = 115.119 kN,
    // λ̄ = 1.83776, φ = 2.26557, χ = 0.27851.
    for (const Case& c : {Case{"tube-cf:60:3", "s235", 2.0, 0.50854}, Case{"tube:60:3", "s235", 2.0, 0.62693},
                          Case{"round:30", "s235", 1.0, 0.34199}, Case{"rect:90:180", "gl24h", 3.0, 0.27851}}) {
        // The two tubes differ only in the prefix, so their differing χ comes from the buckling
        // curve alone.
        StructureOptions o;
        o.section = c.section;
        o.material = c.material;
        const StructureSettings s = parse_structure_options(o);
        EXPECT_NEAR(buckling_reduction(s.section, s.material, c.length), c.chi, 1e-5) << c.section;
    }
}

TEST(StructureOptions, RoundSectionAndTheCheckSettings) {
    StructureOptions o;
    o.section = "round:30";
    // Spaces around the numbers are accepted; the order is windward, crown, leeward.
    o.cp = " 0.7, -1.0 ,0.1";
    o.service_class = "3";
    o.defl_limit = "250";
    const StructureSettings s = parse_structure_options(o);
    EXPECT_EQ(s.section.shape, SectionShape::round);
    EXPECT_FALSE(s.section.tube);
    const double i = std::numbers::pi / 64.0 * std::pow(0.03, 4);
    EXPECT_NEAR(s.section.iy, i, i * 1e-12);
    EXPECT_NEAR(s.section.area, std::numbers::pi / 4.0 * 0.03 * 0.03, 1e-15);
    EXPECT_NEAR(s.section.wz, i / 0.015, i * 1e-9);
    EXPECT_DOUBLE_EQ(s.cp.windward, 0.7);
    EXPECT_DOUBLE_EQ(s.cp.crown, -1.0);
    EXPECT_DOUBLE_EQ(s.cp.leeward, 0.1);
    EXPECT_EQ(s.service_class, 3);
    EXPECT_DOUBLE_EQ(s.defl_limit, 250.0);
    // The array counts from zero, so index 2 belongs to service class 3.
    EXPECT_DOUBLE_EQ(s.material.k_def[2], 2.0);
    // Too few fields, a word, too many fields and a non-finite number. The other options in o were
    // accepted above, so only cp can cause the throw.
    for (const char* bad : {"0.8,-1.2", "0.8,x,0", "0.8,-1.2,0,1", "0.8,nan,0"}) {
        o.cp = bad;
        EXPECT_THROW(parse_structure_options(o), std::invalid_argument) << bad;
    }
}

}  // namespace
}  // namespace sarvel

namespace sarvel {
namespace {

TEST(StabilityOptions, DefaultsParseAndEveryBadValueNamesItsOption) {
    const StabilityRequest r = parse_stability_options(true, "4.2", "300");
    EXPECT_TRUE(r.enabled);
    EXPECT_EQ(r.target, 4.2);
    EXPECT_EQ(r.imperfection, 300.0);
    for (const char* bad : {"0", "-1", "abc", "inf", ""}) {
        try {
            // The other argument stays valid here and in the next block, so each message can be
            // traced to one option. The empty string is refused too, and does not fall back to a
            // default.
            parse_stability_options(true, bad, "300");
            ADD_FAILURE() << bad;
        } catch (const std::invalid_argument& e) {
            EXPECT_EQ(std::string(e.what()).rfind("--stability-target: ", 0), 0u) << e.what();
        }
        try {
            parse_stability_options(true, "4.2", bad);
            ADD_FAILURE() << bad;
        } catch (const std::invalid_argument& e) {
            EXPECT_EQ(std::string(e.what()).rfind("--imperfection: ", 0), 0u) << e.what();
        }
    }
}

}  // namespace
}  // namespace sarvel
