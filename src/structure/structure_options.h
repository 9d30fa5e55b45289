#pragma once
// The settings of the structural check: hubs, supports, section, material,
// the three characteristic loads, the wind pattern, the timber service class
// and the deflection limit, as typed and as parsed.
//
// Units: metres, kilonewtons, megapascals; section sizes are typed in
// millimetres.

#include <limits>
#include <array>
#include <string>

namespace sarvel {

// The check's settings as typed (the batch command's options, the window's
// controls).
struct StructureOptions {
    std::string joints = "sistem";      // "sistem", "pinned", "rigid" or a spring stiffness K in kNm/rad
    std::string supports = "pinned";    // "pinned" or "fixed"
    std::string section = "rect:45:95"; // "rect:B:H", "round:D", "tube:D:T" or "tube-cf:D:T", millimetres
    std::string material = "c24";       // a preset name
    std::string gp = "0.25";            // cladding, kN/m²
    std::string sk = "1.0";             // ground snow, kN/m²
    std::string qp = "0.5";             // peak wind pressure, kN/m²
    std::string cp = "0.8,-1.2,0.0";    // wind pressure coefficients at the windward edge, crown, leeward edge
    std::string service_class = "2";    // timber service class 1, 2 or 3
    std::string defl_limit = "300";     // the deflection limit is span / this

    friend bool operator==(const StructureOptions&, const StructureOptions&) = default;
};

enum class HubKind { pinned, rigid, semi_rigid };

// The shape of a strut's cross-section; it sets a steel strut's buckling
// curve (a for hot-finished tubes, c for cold-formed tubes and solid bars).
enum class SectionShape { rect, round, tube, tube_cold };

// A strut's cross-section in metres.
struct Section {
    SectionShape shape = SectionShape::rect;
    bool tube = false;         // a hollow circle (hot-finished or cold-formed)
    double b = 0.0, h = 0.0;   // rect: width along local y, depth along local z
    double d = 0.0, t = 0.0;   // round and tube: outer diameter; tube: wall
    double area = 0.0;         // m²
    double iy = 0.0, iz = 0.0; // m⁴, about local y and z
    double j = 0.0;            // torsion constant, m⁴
    double wy = 0.0, wz = 0.0; // section moduli, m³
};

// A material preset (moduli and strengths in MPa). Timber's design strengths
// are its characteristic strengths times k_mod 0.9 / γ_M; metals' are their
// yield strengths / γ_M.
struct Material {
    std::string name;
    double e = 0.0;        // stiffness: E_0,mean for timber
    double e_b = 0.0;      // member buckling: E_0,05 for timber
    double density = 0.0;  // kg/m³
    double f_t = 0.0, f_c = 0.0, f_m = 0.0;  // design strengths in tension, compression, bending
    double f_c_k = 0.0;    // characteristic compression strength (yield strength for metals)
    double beta = 0.0;     // imperfection factor (for steel, set by the section instead)
    double lambda0 = 0.0;  // plateau slenderness
    double g = 0.0;        // shear modulus: E/16 timber, E/2.6 metals
    double gamma_m = 1.0;  // partial factor of the material
    std::array<double, 3> k_def{};  // creep factor in service classes 1, 2, 3 (0 for metals)
    bool timber = false;
    double density_k = 0.0;  // characteristic density, kg/m³ (timber: for the fasteners)
    bool steel = false;
};

// The wind pressure coefficients along the wind: windward edge, crown, leeward edge.
struct WindPattern {
    double windward = 0.8, crown = -1.2, leeward = 0.0;
};

// The parsed settings.
struct StructureSettings {
    HubKind hubs = HubKind::rigid;
    double spring = 0.0;         // kNm/rad, for semi-rigid hubs
    bool fixed_supports = false; // all six degrees held, else three translations
    std::string section_text;
    Section section;
    Material material;
    double gp = 0.25, sk = 1.0, qp = 0.5;
    // The joints as the connector system gives them ("sistem"), or as typed.
    bool joints_from_system = false;
    std::string hub_system;  // the connector system's word, "" when none was set
    // Design capacity of one strut end's fasteners along the strut, kN; not a
    // number when the system's fasteners are not checked.
    double end_capacity = std::numeric_limits<double>::quiet_NaN();
    WindPattern cp;
    int service_class = 2;
    double defl_limit = 300.0;     // span / deflection allowed
    double stability_target = 4.2; // a λ below this is warned about
};

// The sizes of a section a strut may have, millimetres: outside them the
// stiffness of the frame spans more orders of magnitude than its solve can
// tell apart from a mechanism.
inline constexpr double MIN_SECTION_MM = 0.5;
inline constexpr double MAX_SECTION_MM = 1000.0;
// The most the longer side of a rectangular section may be to the shorter:
// a thinner plate is no strut, and its buckling solve does not converge.
inline constexpr double MAX_SECTION_ASPECT = 100.0;

// The range of the spring stiffness K of semi-rigid hubs (kNm/rad) as
// multiples of the struts' bending stiffness E·I (kNm², weaker axis): beyond
// it a hub is a hinge (pinned) or a rigid joint (rigid) to any measure, and
// the solve can no longer tell the frame from a mechanism (a far softer spring
// leaves a hub's rotation all but free, a far stiffer one leaves pivots about
// 10⁻¹² of their diagonal).
inline constexpr double SOFTEST_SPRING = 1e-6;
inline constexpr double STIFFEST_SPRING = 1e11;

// The largest characteristic load a dome is checked under, kN/m²: far above
// any snow, wind or cladding on a building, and far below what overflows
// the forces of its solve.
inline constexpr double MAX_LOAD = 100.0;

// Takes a section text; gives its section. "rect:B:H" gives A = B·H,
// I_y = B·H³/12, I_z = H·B³/12, J = a·b³·(1/3 − 0.21·(b/a)·(1 − b⁴/(12·a⁴)))
// with a = max, b = min, W_y = I_y/(H/2), W_z = I_z/(B/2); "round:D" gives
// A = π/4·D², I = π/64·D⁴, J = 2I, W = I/(D/2); "tube:D:T" (hot-finished)
// and "tube-cf:D:T" (cold-formed) give A = π/4·(D² − (D−2T)²),
// I_y = I_z = π/64·(D⁴ − (D−2T)⁴), J = 2I, W = I/(D/2). Throws
// std::invalid_argument for another form, a size that is not a finite
// positive number, or T ≥ D/2.
Section parse_section(const std::string& text);

// The names material_preset knows, timber first, in the order lists show them.
inline constexpr std::array<const char*, 8> MATERIAL_PRESETS = {"c16",   "c24",  "c30",  "gl24h",
                                                                "gl28h", "s235", "s355", "al6060"};

// Takes a preset name (one of MATERIAL_PRESETS); gives the material. Throws
// std::invalid_argument for another name.
Material material_preset(const std::string& name);

// Takes the material and section; gives the imperfection factor of member
// buckling: the material's for timber and aluminium, for steel 0.21 (curve a)
// for hot-finished tubes and 0.49 (curve c) for cold-formed tubes and solid
// sections.
double imperfection_factor(const Material& material, const Section& section);

// Takes the typed options; gives the settings. Throws std::invalid_argument
// whose text names the option (--joints, --supports, --section, --material,
// --gp, --sk, --qp, --cp, --service-class, --defl-limit) for the first that
// does not parse: an unknown word, a section that does not parse, a negative
// or non-finite load or one above MAX_LOAD (naming the load and the limit), a
// K outside SOFTEST_SPRING to STIFFEST_SPRING times the struts' E·I (naming K,
// E·I and the range), a --cp that is not three finite numbers, a service
// class other than 1, 2, 3, a deflection limit that is not a finite number
// above 0.
StructureSettings parse_structure_options(const StructureOptions& options);

// Takes an option's text and its name; gives the finite number above 0 it
// holds. Throws std::invalid_argument naming the option otherwise. O(text).
double positive_option(const std::string& text, const std::string& option);

}  // namespace sarvel
