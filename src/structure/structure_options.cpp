/*
 * Turns typed option text into the checked settings: section geometry in metres, material design
 * values, loads and wind coefficients. parse_structure_options drives the other parsers in a fixed
 * order and stops at the first bad option by throwing std::invalid_argument. Numbers go through
 * parse_real_field, whose fault handlers choose the message by the kind of fault. The spring check
 * comes after section and material because its limits are computed from both.
 */
#include "structure/structure_options.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "common/number_format.h"
#include "common/number_parse.h"

namespace sarvel {
namespace {

// The parts of text between colons.
std::vector<std::string> split_colons(const std::string& text) {
    // Starting with one empty part gives one more part than there are colons: "rect::95" yields
    // three with an empty middle, and empty text yields one. The part counts tested in
    // parse_section rely on this.
    std::vector<std::string> parts(1);
    for (const char c : text) {
        if (c == ':') {
            parts.emplace_back();
        } else {
            parts.back().push_back(c);
        }
    }
    return parts;
}

// A size in millimetres, finite, positive and within what a strut's section
// is (MIN_SECTION_MM to MAX_SECTION_MM), in metres; what names the size.
double size_mm(const std::string& text, const std::string& whole, const char* what) {
    const RealBounds bounds{MIN_SECTION_MM, MAX_SECTION_MM};
    const double v = parse_real_field(text, bounds, [&](const RealFault& f) {
        if (f.kind == RealFault::Kind::not_a_real) {
            throw std::invalid_argument("mera preseka nije broj: '" + whole + "'");
        }
        // Zero and negative sizes are caught here, before the range message: 0 is reported as not
        // positive, 0.2 as outside the range. The negated comparison also catches NaN.
        if (f.kind == RealFault::Kind::not_finite || !(f.value > 0.0)) {
            throw std::invalid_argument("mera preseka mora biti pozitivna: '" + whole + "'");
        }
        throw std::invalid_argument(std::string(what) + " " + format_double(f.value) + " mm je van opsega od " +
                                    format_double(MIN_SECTION_MM) + " do " + format_double(MAX_SECTION_MM) +
                                    " mm: '" + whole + "'");
    });
    return v / 1000.0;
}

Section rect_section(double b, double h) {
    Section s;
    s.b = b;
    s.h = h;
    s.area = b * h;
    // The side along the bending depth is cubed, so orientation matters: rect:45:95 gives iy ≈
    // 3.2e-6 m⁴ and iz ≈ 7.2e-7 m⁴, and swapping the sizes swaps the two.
    s.iy = b * h * h * h / 12.0;
    s.iz = h * b * b * b / 12.0;
    // Torsion depends on the longer and shorter side, not on which is b or h. For a square the
    // bracket below is 1/3 − 0.21·11/12 ≈ 0.141.
    const double a = std::max(b, h);
    const double c = std::min(b, h);
    s.j = a * c * c * c * (1.0 / 3.0 - 0.21 * (c / a) * (1.0 - (c * c * c * c) / (12.0 * a * a * a * a)));
    s.wy = s.iy / (h / 2.0);
    s.wz = s.iz / (b / 2.0);
    return s;
}

// A hollow circle, or with t = D/2 a solid one.
Section circle_section(double d, double t, SectionShape shape) {
    Section s;
    s.shape = shape;
    s.tube = shape == SectionShape::tube || shape == SectionShape::tube_cold;
    s.d = d;
    s.t = s.tube ? t : 0.0;
    // The shape decides whether there is a bore, not t: for a round bar the inner diameter is 0
    // and the wall is stored as 0 whatever t was passed.
    const double inner = s.tube ? d - 2.0 * t : 0.0;
    s.area = std::numbers::pi / 4.0 * (d * d - inner * inner);
    s.iy = std::numbers::pi / 64.0 * (d * d * d * d - inner * inner * inner * inner);
    s.iz = s.iy;
    // For a circular section the torsion constant equals the polar moment iy + iz, and the two are
    // equal here.
    s.j = 2.0 * s.iy;
    s.wy = s.iy / (d / 2.0);
    s.wz = s.wy;
    return s;
}

Section tube_section(double d, double t, const std::string& whole, SectionShape shape) {
    // Keeps the inner diameter above zero. A wall of exactly half the diameter is refused too:
    // tube:40:20 fails, tube:40:19 leaves a 2 mm bore.
    if (!(t < d / 2.0)) throw std::invalid_argument("zid cevi mora biti tanji od D/2: '" + whole + "'");
    return circle_section(d, t, shape);
}

// A load in kN/m², finite and 0 or more.
double load_value(const std::string& text, const std::string& option) {
    return parse_real_field(text, RealBounds{0.0, MAX_LOAD}, [&](const RealFault& f) {
        if (f.kind == RealFault::Kind::not_a_real) throw std::invalid_argument(option + ": " + f.reason);
        // Only a load over the limit gets the message that names the limit; negative and
        // non-finite values share the last one.
        if (f.kind == RealFault::Kind::too_large) {
            throw std::invalid_argument(option + ": opterećenje " + format_double(f.value) +
                                        " kN/m² je veće od najviše " + format_double(MAX_LOAD) + " kN/m²: '" + text +
                                        "'");
        }
        throw std::invalid_argument(option + ": opterećenje mora biti konačan broj veći ili jednak nuli: '" + text + "'");
    });
}

// A spring stiffness the solve tells apart from a mechanism: SOFTEST_SPRING
// to STIFFEST_SPRING times the strut's bending stiffness E·I (kNm², the
// weaker axis).
void check_spring(const StructureSettings& s, const std::string& typed) {
    // MPa times 1000 times m⁴ gives kNm². For c24 with rect:45:95 this is 1.1e7 · 7.2e-7 ≈ 7.9, so
    // K may run from about 7.9e-6 to 7.9e11 kNm/rad.
    const double ei = s.material.e * 1000.0 * std::min(s.section.iy, s.section.iz);
    const double low = ei * SOFTEST_SPRING;
    const double high = ei * STIFFEST_SPRING;
    if (s.spring < low || s.spring > high) {
        throw std::invalid_argument("--joints: krutost opruge K " + format_double(s.spring) +
                                    " kNm/rad je van opsega od " + format_double(low) + " do " + format_double(high) +
                                    " kNm/rad za presek " + s.section_text + " od " + s.material.name + " (E·I = " +
                                    format_double(ei) + " kNm²; pinned za zglob, rigid za krut čvor): '" + typed + "'");
    }
}

// The three wind pressure coefficients "A,B,C", each finite.
WindPattern wind_pattern(const std::string& text) {
    std::vector<double> v;
    std::string part;
    // The loop runs one step past the end so that the last coefficient, which has no comma after
    // it, is parsed as well. The size test comes first in the condition, so that extra step never
    // counts as a character.
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != ',') {
            part.push_back(text[i]);
            continue;
        }
        v.push_back(parse_real_field(part, RealBounds{-10.0, 10.0}, [&](const RealFault& f) {
            if (f.kind == RealFault::Kind::not_a_real) {
                throw std::invalid_argument("--cp: koeficijent nije broj: '" + part + "' u '" + text + "'");
            }
            throw std::invalid_argument("--cp: koeficijent mora biti konačan broj između -10 i 10: '" + part + "'");
        }));
        part.clear();
    }
    // The count is tested after the values, so a malformed number is reported before a wrong
    // number of coefficients.
    if (v.size() != 3) {
        throw std::invalid_argument("--cp: tri koeficijenta A,B,C (privetrina, teme, zavetrina), dato " +
                                    std::to_string(v.size()) + ": '" + text + "'");
    }
    return {v[0], v[1], v[2]};
}


}  // namespace

Section parse_section(const std::string& text) {
    // A form is matched by its word and its number of parts together, so "rect:45" falls through
    // to the final throw, which lists the accepted forms.
    const std::vector<std::string> parts = split_colons(text);
    // The sizes are read in the order they are written, so the first bad one is named.
    if (parts.size() == 3 && parts[0] == "rect") {
        const double b = size_mm(parts[1], text, "širina B");
        const double h = size_mm(parts[2], text, "visina H");
        // Comparing by multiplication needs no division by the shorter side, and taking max and
        // min makes the limit hold in both orientations: 5 by 600 has ratio 120 and is refused.
        if (std::max(b, h) > MAX_SECTION_ASPECT * std::min(b, h)) {
            throw std::invalid_argument("odnos stranica " + format_double(std::max(b, h) / std::min(b, h)) +
                                        " je veći od najviše " + format_double(MAX_SECTION_ASPECT) + ": '" + text + "'");
        }
        return rect_section(b, h);
    }
    if (parts.size() == 2 && parts[0] == "round") {
        return circle_section(size_mm(parts[1], text, "prečnik D"), 0.0, SectionShape::round);
    }
    if (parts.size() == 3 && (parts[0] == "tube" || parts[0] == "tube-cf")) {
        const SectionShape shape = parts[0] == "tube" ? SectionShape::tube : SectionShape::tube_cold;
        // D is read in its own statement because C++ leaves the order of evaluating function
        // arguments unspecified; inside the call, a bad T could be reported before a bad D.
        const double d = size_mm(parts[1], text, "prečnik D");
        return tube_section(d, size_mm(parts[2], text, "zid T"), text, shape);
    }
    throw std::invalid_argument("presek mora biti rect:B:H, round:D, tube:D:T ili tube-cf:D:T (mm): '" + text + "'");
}

namespace {

// The characteristic density of a timber preset, kg/m³ (strength classes of
// sawn timber and glulam); 0 for metals.
double characteristic_density(std::string_view name) {
    // These names have to match the timber rows of material_preset. A timber preset absent here
    // would get density 0, the same as a metal, with no error.
    static constexpr std::array<std::pair<std::string_view, double>, 5> rows = {
        {{"c16", 310.0}, {"c24", 350.0}, {"c30", 380.0}, {"gl24h", 385.0}, {"gl28h", 425.0}}};
    for (const auto& [preset, density] : rows) {
        if (preset == name) return density;
    }
    return 0.0;
}

}  // namespace

Material material_preset(const std::string& name) {
    enum Kind { timber, steel, aluminium };
    struct Row {
        std::string_view name;
        Kind kind;
        std::array<double, 9> v;  // E, E_b, density, f_t,k, f_c,k, f_m,k, beta, lambda0, gamma_M
    };
    static constexpr std::array<Row, 8> rows = {{
        {"c16", timber, {8000, 5400, 370, 10, 17, 16, 0.2, 0.3, 1.3}},
        {"c24", timber, {11000, 7400, 420, 14, 21, 24, 0.2, 0.3, 1.3}},
        {"c30", timber, {12000, 8000, 460, 18, 23, 30, 0.2, 0.3, 1.3}},
        {"gl24h", timber, {11500, 9600, 420, 19.2, 24, 24, 0.1, 0.3, 1.25}},
        {"gl28h", timber, {12600, 10500, 460, 22.3, 28, 28, 0.1, 0.3, 1.25}},
        {"s235", steel, {210000, 210000, 7850, 235, 235, 235, 0.21, 0.2, 1.0}},
        {"s355", steel, {210000, 210000, 7850, 355, 355, 355, 0.21, 0.2, 1.0}},
        {"al6060", aluminium, {69000, 69000, 2700, 136, 136, 136, 0.2, 0.1, 1.0}},
    }};
    constexpr double K_MOD = 0.9;  // timber under short-term actions (snow, wind)
    for (const Row& r : rows) {
        if (r.name != name) continue;
        Material m;
        m.name = name;
        m.timber = r.kind == timber;
        m.steel = r.kind == steel;
        m.e = r.v[0];
        m.e_b = r.v[1];
        m.density = r.v[2];
        m.gamma_m = r.v[8];
        // The rows hold characteristic strengths, and this one factor turns them into design
        // values. For c24 it is 0.9/1.3 ≈ 0.692, so f_m goes from 24 to about 16.6 MPa; for s235
        // it is 1 and 235 stays.
        const double to_design = (m.timber ? K_MOD : 1.0) / m.gamma_m;
        m.f_t = r.v[3] * to_design;
        m.f_c = r.v[4] * to_design;
        m.f_m = r.v[5] * to_design;
        // Kept without the design factor, unlike f_c above.
        m.f_c_k = r.v[4];
        m.beta = r.v[6];
        m.lambda0 = r.v[7];
        // The 2.6 is 2·(1 + ν) with ν = 0.3, the isotropic relation; timber uses a plain ratio
        // instead, giving 687.5 MPa for c24.
        m.g = m.timber ? m.e / 16.0 : m.e / 2.6;
        if (m.timber) m.k_def = {0.6, 0.8, 2.0};
        m.density_k = characteristic_density(name);
        return m;
    }
    // The list in the message comes from MATERIAL_PRESETS, not from the rows above, so a preset
    // has to be added in both places to be accepted and shown.
    std::string known;
    for (const char* preset : MATERIAL_PRESETS) known += (known.empty() ? "" : ", ") + std::string(preset);
    throw std::invalid_argument("nepoznat materijal '" + name + "' (" + known + ")");
}

double imperfection_factor(const Material& material, const Section& section) {
    // For steel the beta of the preset row is not used, as the shape decides: s355 with tube-cf
    // gives 0.49 although its row says 0.21.
    if (!material.steel) return material.beta;
    return section.shape == SectionShape::tube ? 0.21 : 0.49;
}

StructureSettings parse_structure_options(const StructureOptions& o) {
    StructureSettings s;
    const std::string joints{trim(o.joints)};
    if (joints == "sistem") {
        s.joints_from_system = true;  // the connector system sets the joints; rigid until it does
    } else if (joints == "pinned") {
        s.hubs = HubKind::pinned;
    } else if (joints == "rigid") {
        s.hubs = HubKind::rigid;
    } else {
        // Text that is none of the three words is taken as a stiffness, so a misspelt word ends in
        // the message listing the choices. Only positivity is required at this point.
        s.spring = parse_real_field(joints, more_than(0.0), [&](const RealFault& f) {
            if (f.kind == RealFault::Kind::not_a_real) {
                throw std::invalid_argument(
                    "--joints: mora biti sistem, pinned, rigid ili krutost opruge K (kNm/rad): '" + o.joints + "'");
            }
            throw std::invalid_argument("--joints: krutost opruge mora biti konačan pozitivan broj: '" + o.joints + "'");
        });
        s.hubs = HubKind::semi_rigid;
    }
    const std::string supports{trim(o.supports)};
    if (supports != "pinned" && supports != "fixed") {
        throw std::invalid_argument("--supports: mora biti pinned ili fixed: '" + o.supports + "'");
    }
    s.fixed_supports = supports == "fixed";
    s.section_text = std::string(trim(o.section));
    // parse_section does not know which option its text came from, so the option's name is put in
    // front of its message here; the material is handled the same way below.
    try {
        s.section = parse_section(s.section_text);
    } catch (const std::invalid_argument& e) {
        throw std::invalid_argument(std::string("--section: ") + e.what());
    }
    try {
        s.material = material_preset(std::string(trim(o.material)));
    } catch (const std::invalid_argument& e) {
        throw std::invalid_argument(std::string("--material: ") + e.what());
    }
    // Only a typed stiffness is checked: with the other joint choices spring stays 0, which would
    // fall below the lower limit.
    if (s.hubs == HubKind::semi_rigid) check_spring(s, o.joints);
    s.gp = load_value(o.gp, "--gp");
    s.sk = load_value(o.sk, "--sk");
    s.qp = load_value(o.qp, "--qp");
    s.cp = wind_pattern(o.cp);
    const std::string service{trim(o.service_class)};
    if (service != "1" && service != "2" && service != "3") {
        throw std::invalid_argument("--service-class: klasa upotrebe mora biti 1, 2 ili 3: '" + o.service_class + "'");
    }
    // Taking the first character as a digit is valid only because the text was just shown to be
    // exactly "1", "2" or "3".
    s.service_class = service[0] - '0';
    s.defl_limit = positive_option(o.defl_limit, "--defl-limit");
    return s;
}

double positive_option(const std::string& text, const std::string& option) {
    // Zero is refused here, unlike in load_value, since the deflection limit is a divisor of the
    // span.
    return parse_real_field(text, more_than(0.0), [&](const RealFault& f) {
        if (f.kind == RealFault::Kind::not_a_real) throw std::invalid_argument(option + ": " + f.reason);
        throw std::invalid_argument(option + ": mora biti konačan pozitivan broj: '" + text + "'");
    });
}

}  // namespace sarvel
