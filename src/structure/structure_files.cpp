/*
 * Turns a finished structural check into three texts: a CSV table of struts, a JSON summary and a
 * CalculiX input deck. Each public function builds one string from the settings and the check and
 * returns it; nothing is written to disk here. The JSON is put together from small helpers, one
 * per block, and results that may be infinite pass through real(). The deck is appended piece by
 * piece to a single string, since its cards refer to each other by node and element number.
 * Indexes count from 0 in the check and are written counting from 1 in all three texts.
 */
#include "structure/structure_files.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>

#include "common/number_format.h"

namespace sarvel {
namespace {

using Json = nlohmann::ordered_json;

// Puts the comma before the value, so the row must already hold its first column.
void field(std::string& out, double v) {
    out.push_back(',');
    append_double(out, v);
}

// A real for the JSON file: null when not finite.
Json real(double v) { return std::isfinite(v) ? Json(v) : Json(nullptr); }

// Each component passes through real() on its own, so one that is not finite becomes null while
// the other two stay numbers.
Json vec(const Point3& p) { return Json::array({real(p.x), real(p.y), real(p.z)}); }

std::string hubs_name(const StructureSettings& s) {
    return s.hubs == HubKind::pinned ? "pinned" : s.hubs == HubKind::rigid ? "rigid" : "semi-rigid";
}

// The returned names are string literals, so the pointer stays valid for the whole run.
const char* shape_name(SectionShape shape) {
    switch (shape) {
        case SectionShape::rect: return "rect";
        case SectionShape::round: return "round";
        case SectionShape::tube: return "tube";
        case SectionShape::tube_cold: return "tube-cf";
    }
    // Reached only with a value outside the four cases above.
    return "?";
}

// Records what the check was run with, so that the summary can be read without the settings. Json
// is the ordered variant, so the keys appear in the order in which they are set here.
Json inputs(const StructureSettings& s, const StructureCheck& c) {
    Json j;
    j["cvorovi"] = hubs_name(s);
    // The spring has a meaning for semi-rigid hubs alone; for the others the key stays but holds
    // null.
    j["krutost_opruge_kNm_rad"] = s.hubs == HubKind::semi_rigid ? real(s.spring) : Json(nullptr);
    j["oslonci"] = s.fixed_supports ? "fixed" : "pinned";
    j["broj_oslonaca"] = c.supports;
    const Material& m = s.material;
    // Service classes count from 1 and k_def from 0, so class 1 reads k_def[0]; a class of 0 would
    // read outside the array. beta is worked out here from the material and the section together,
    // while the other values are taken from the material as they are.
    j["materijal"] = {{"naziv", m.name},
                      {"E_MPa", m.e},
                      {"E_b_MPa", m.e_b},
                      {"G_MPa", m.g},
                      {"gustina_kg_m3", m.density},
                      {"f_t_MPa", m.f_t},
                      {"f_c_MPa", m.f_c},
                      {"f_m_MPa", m.f_m},
                      {"f_c_k_MPa", m.f_c_k},
                      {"gama_M", m.gamma_m},
                      {"beta", imperfection_factor(m, s.section)},
                      {"lambda0", m.lambda0},
                      {"k_def", m.k_def[static_cast<std::size_t>(s.service_class - 1)]}};
    const Section& x = s.section;
    j["presek"] = {{"opis", s.section_text}, {"oblik", shape_name(x.shape)}, {"A_m2", x.area}, {"I_y_m4", x.iy},
                   {"I_z_m4", x.iz}, {"J_m4", x.j}, {"W_y_m3", x.wy}, {"W_z_m3", x.wz}};
    j["opterecenja_kN_m2"] = {{"gp", s.gp}, {"sk", s.sk}, {"qp", s.qp}};
    j["koeficijenti_vetra"] = {{"privetrina", s.cp.windward}, {"teme", s.cp.crown}, {"zavetrina", s.cp.leeward}};
    j["klasa_upotrebe"] = s.service_class;
    j["granica_ugiba_raspon_kroz"] = s.defl_limit;
    j["cilj_stabilnosti"] = s.stability_target;
    // These two keys exist only when a connector system is set, so a reader has to test for them.
    if (!s.hub_system.empty()) {
        j["sistem_cvorova"] = s.hub_system;
        j["cvorovi_iz_sistema"] = s.joints_from_system;
    }
    return j;
}

// The strut ends' fasteners, when the connector system's are checked.
Json joints(const StructureSettings& s, const StructureCheck& c) {
    const JointCheck jc = check_joints(c, s);
    // A utilisation that is not finite means there is no joint result to show: the whole block
    // becomes null instead of an object with a misleading strut number.
    if (!std::isfinite(jc.utilisation)) return Json(nullptr);
    return {{"nosivost_kraja_kN", real(jc.capacity)},
            {"najveca_iskoriscenost", real(jc.utilisation)},
            {"stap", jc.strut + 1},
            {"N_kN", real(jc.force)}};
}

// The caller names both keys, so the same code serves struts and connectors. A place stored as 4
// is written as 5.
Json extreme(const StructureCheck& c, const Extreme& e, const char* value_name, const char* where_name) {
    return {{value_name, real(e.value)}, {where_name, e.where + 1}, {"kombinacija", combination_name(c, e.combination)}};
}

Json stability(const StructureCheck& c, const StabilityCheck& s) {
    Json j;
    j["vrednost"] = real(s.factor);
    // The order of the tests matters: a factor of exactly 0 is a mechanism whatever the joint flag
    // says, and only then does the flag choose between a joint mode and the buckling of one strut.
    j["vrsta"] = s.factor == 0.0 ? "mehanizam" : s.joint ? "cvorni oblik" : "izvijanje stapa";
    Json where = Json::array();
    for (const std::size_t k : s.connectors) where.push_back(k + 1);
    j["cvorovi"] = where;
    // The strut index means something only when a single strut buckles at a finite, positive
    // factor. In the other cases null keeps a leftover index from being read as a result.
    j["stap"] = !s.joint && s.factor > 0.0 && std::isfinite(s.factor) ? Json(s.strut + 1) : Json(nullptr);
    j["kombinacija"] = combination_name(c, s.combination);
    return j;
}

// The keys depend on the limit state: ultimate adds the factors, the amplifier and the
// utilisation, characteristic adds the deflection, and quasi-permanent keeps just the four common
// ones.
Json combination(const StructureCheck& c, const CombinationCheck& k) {
    Json factors;
    // A term holds an index into c.cases, so the cases must still stand in the order from which
    // the combinations were built. 1.35G+1.5S gives the entries G 1.35 and S 1.5.
    for (const auto& [index, f] : k.combination.terms) factors[c.cases[index].name] = f;
    Json j;
    j["stanje"] = limit_state_name(k.combination.state);
    j["faktori"] = factors;
    j["ukupno_kN"] = vec(k.total_load);
    j["zbir_reakcija_kN"] = vec(k.reaction_sum);
    if (k.combination.state == LimitState::ultimate) {
        j["lambda"] = real(k.stability.factor);
        j["lambda_zglobni_cvorovi"] = real(k.hinged.factor);
        j["uvecanje_momenata"] = real(k.amplifier);
        j["najveca_iskoriscenost"] = real(k.utilisation.value);
        j["stap"] = k.utilisation.where + 1;
    } else if (k.combination.state == LimitState::characteristic) {
        // Deflections are held in metres: 0.0123 is written as 12.3.
        j["ugib_mm"] = real(k.deflection.value * 1000.0);
        j["cvor"] = k.deflection.where + 1;
    }
    return j;
}

Json reactions(const StructureCheck& c) {
    Json list = Json::array();
    for (const SupportReaction& r : c.reactions) {
        // A connector's index is also its node's index in the frame, so the position can be looked
        // up directly.
        const Point3& p = c.frame.nodes[r.connector];
        list.push_back({{"cvor", r.connector + 1},
                        {"x", p.x},
                        {"y", p.y},
                        {"z", p.z},
                        {"najvise_dole_kN", real(r.down)},
                        {"najvise_gore_kN", real(r.up)},
                        {"horizontalno_kN", real(r.horizontal)},
                        {"sila_u_prstenu_kN", real(r.ring)}});
    }
    return list;
}

// A number in at most 20 characters: 14 significant digits.
void deck_number(std::string& out, double v) {
    // The longest result, with sign, point, 14 digits and a three-digit exponent, takes 21
    // characters, so the conversion cannot run out of room.
    char buffer[32];
    // Adding 0.0 turns a negative zero into a plain 0 and changes no other number. Whole numbers
    // of up to 14 digits come out without a point or an exponent, which is why node and element
    // numbers can travel as doubles.
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, v + 0.0, std::chars_format::general, 14);
    out.append(buffer, r.ptr);
}

// Writes one data line of a card; the values 12, 0.5, 0.0 and 3.0 give "12, 0.5, 0, 3".
void deck_line(std::string& out, std::initializer_list<double> values) {
    bool first = true;
    for (const double v : values) {
        if (!first) out += ", ";
        first = false;
        deck_number(out, v);
    }
    out.push_back('\n');
}

// Beam elements per strut in the deck: CalculiX expands each beam element
// into one brick whose field along the beam is quadratic, which a single
// element per strut would make several times too stiff in bending, and four
// still too stiff for the buckling factor.
constexpr int DECK_DIVISIONS = 8;

// Poisson's ratio that gives the material's G with its E, or none (below 0)
// when no isotropic material has that pair (timber: G = E/16).
double isotropic_ratio(const Material& m) {
    // Solves G = E / (2(1 + ν)) for ν. E = 210000 with G = 81000 gives 0.296; G = E/16 gives 16/2
    // - 1 = 7, which is out of range, so the result is -1.
    const double nu = m.e / (2.0 * m.g) - 1.0;
    return nu >= 0.0 && nu < 0.5 ? nu : -1.0;
}

// The inner nodes of the divided struts, numbered after the connectors, and
// the elements: B32R (three nodes each), a quadratic beam that stays within
// about 1 % of the buckling factor where the linear B31 overestimates it. A material that is not isotropic gets each strut's axes as its
// orientation, so that the shear modulus in the planes along the strut (its
// torsion) is the material's G.
void deck_beams(std::string& out, const StructureSettings& s, const FrameModel& f) {
    const Section& x = s.section;
    const int per = 2 * DECK_DIVISIONS;  // node steps along a strut
    // The connectors hold numbers 1 to n, so the inner nodes start at n + 1. With 10 connectors
    // the first strut gets 11 to 25 and the second 26 to 40.
    std::size_t next = f.nodes.size();
    std::vector<std::vector<double>> chains;  // node numbers along each strut
    out += "*NODE, NSET=UNUTRASNJI\n";
    for (const FrameMember& m : f.members) {
        const Point3 a = f.nodes[m.nodes[0]], b = f.nodes[m.nodes[1]];
        // A chain runs from one connector over 15 inner nodes to the other, 17 numbers in all.
        // Struts that meet name the same connector node, and that is what joins them.
        std::vector<double> chain{double(m.nodes[0] + 1)};
        for (int k = 1; k < per; ++k) {
            const Point3 p = a + (double(k) / per) * (b - a);
            deck_line(out, {double(++next), p.x, p.y, p.z});
            chain.push_back(double(next));
        }
        chain.push_back(double(m.nodes[1] + 1));
        chains.push_back(chain);
    }
    std::size_t element = 0;
    for (std::size_t e = 0; e < f.members.size(); ++e) {
        const FrameMember& m = f.members[e];
        std::string set = "S";
        set += std::to_string(e + 1);
        out += "*ELEMENT, TYPE=B32R, ELSET=" + set + "\n";
        const std::vector<double>& c = chains[e];
        for (std::size_t k = 0; k < static_cast<std::size_t>(DECK_DIVISIONS); ++k) {
            // An element takes an end, a middle and an end node: k = 0 uses places 0, 1, 2 of the
            // chain and k = 1 uses 2, 3, 4, so neighbours share a node. Numbers run on across
            // struts, so the second strut has elements 9 to 16.
            deck_line(out, {double(++element), c[2 * k], c[2 * k + 1], c[2 * k + 2]});
        }
        const std::array<Point3, 3> axes = member_axes(f.nodes[m.nodes[0]], f.nodes[m.nodes[1]], m.up);
        std::string orientation;
        // For an isotropic material the text stays empty and the section card names no
        // orientation. Otherwise the strut's first two axes fix the material's local 1 axis and
        // its 1-2 plane.
        if (isotropic_ratio(s.material) < 0.0) {
            orientation = ", ORIENTATION=O" + std::to_string(e + 1);
            out += "*ORIENTATION, NAME=O" + std::to_string(e + 1) + "\n";
            deck_line(out, {axes[0].x, axes[0].y, axes[0].z, axes[1].x, axes[1].y, axes[1].z});
        }
        // The tube flag is tested before the shape, so a section that has it becomes PIPE whatever
        // its shape says.
        const char* shape = x.tube ? "PIPE" : x.shape == SectionShape::round ? "CIRC" : "RECT";
        out += "*BEAM SECTION, ELSET=" + set + ", MATERIAL=MATERIJAL, SECTION=" + shape + orientation + "\n";
        if (x.tube) {
            deck_line(out, {x.d / 2.0, x.t});
        } else if (x.shape == SectionShape::round) {
            deck_line(out, {x.d / 2.0, x.d / 2.0});
        } else {
            deck_line(out, {x.b, x.h});
        }
        // The section's local 1 direction. Without it CalculiX would take its default direction,
        // and a rectangular section could end up turned about the strut.
        deck_line(out, {axes[1].x, axes[1].y, axes[1].z});
    }
}

// Between pinned hubs a strut carries axial force only, so one truss element and the area describe
// it, and the element's number equals the strut's. The other hub kinds, semi-rigid included, go to
// deck_beams().
void deck_elements(std::string& out, const StructureSettings& s, const FrameModel& f) {
    if (s.hubs != HubKind::pinned) {
        deck_beams(out, s, f);
        return;
    }
    out += "*ELEMENT, TYPE=T3D2, ELSET=STAPOVI\n";
    for (std::size_t e = 0; e < f.members.size(); ++e) {
        deck_line(out, {double(e + 1), double(f.members[e].nodes[0] + 1), double(f.members[e].nodes[1] + 1)});
    }
    out += "*SOLID SECTION, ELSET=STAPOVI, MATERIAL=MATERIJAL\n";
    deck_line(out, {s.section.area});
}

// A step with the forces of one case (static, printing the connectors'
// displacements) or of one combination (its first buckling factor).
void deck_step(std::string& out, const std::string& name, const std::vector<Point3>& load, bool buckle) {
    // OP=NEW drops the forces of the step before, so that each step carries its own load alone. A
    // buckling step asks for 3 factors with an accuracy of 1e-06.
    out += "** " + name + "\n*STEP\n" + (buckle ? "*BUCKLE\n3, 1e-06\n" : "*STATIC\n") + "*CLOAD, OP=NEW\n";
    bool any = false;
    for (std::size_t i = 0; i < load.size(); ++i) {
        const double v[3] = {load[i].x, load[i].y, load[i].z};
        for (int k = 0; k < 3; ++k) {
            // Zero components are left out: a force (0, 0, -2) on connector 1 gives the single
            // line "1, 3, -2".
            if (v[k] == 0.0) continue;
            deck_line(out, {double(i + 1), double(k + 1), v[k]});
            any = true;
        }
    }
    // A load without any force still gets a data line under its card: a zero force on node 1.
    if (!any) out += "1, 3, 0\n";
    if (!buckle) out += "*NODE PRINT, NSET=CVOROVI\nU\n*NODE PRINT, NSET=OSLONCI\nRF\n";
    out += "*END STEP\n";
}

}  // namespace

// The same flags choose the columns in the header and in every row, so both places must change
// together. Pinned hubs give 10 columns and frames 12; a connector system adds 3.
std::string structure_csv_text(const FabricationPack& pack, const StructureSettings& s, const StructureCheck& c) {
    const bool frame = s.hubs != HubKind::pinned;
    std::string out = "Štap,Vrsta,Čvor 1,Čvor 2,Dužina (m),N min (kN),N max (kN),";
    out += frame ? "|M_y| (kNm),|M_z| (kNm),χ,Iskorišćenost,Kombinacija" : "χ,Iskorišćenost,Kombinacija";
    // With a connector system: its word, the joints' spring K (empty unless
    // semi-rigid) and each strut's dowel utilisation (empty when not checked).
    const bool system = !s.hub_system.empty();
    const bool fasteners = s.end_capacity > 0.0;
    out += system ? ",Sistem čvorova,K (kNm/rad),Iskorišćenost spoja\n" : "\n";
    for (std::size_t i = 0; i < pack.struts.size(); ++i) {
        const Strut& strut = pack.struts[i];
        // Results are matched to struts by position, so the check must have been made from this
        // same pack.
        const StrutCheck& r = c.struts[i];
        append_int(out, static_cast<std::int64_t>(i + 1));
        out.push_back(',');
        out += pack.strut_kinds[strut.kind].name;
        out.push_back(',');
        append_int(out, static_cast<std::int64_t>(strut.connectors[0] + 1));
        out.push_back(',');
        append_int(out, static_cast<std::int64_t>(strut.connectors[1] + 1));
        field(out, strut.length);
        field(out, r.n_min);
        field(out, r.n_max);
        if (frame) {
            field(out, r.my);
            field(out, r.mz);
        }
        field(out, r.chi);
        field(out, r.utilisation);
        out.push_back(',');
        out += combination_name(c, r.governing);
        if (system) {
            // The commas are written even when K or the utilisation is left empty, which keeps the
            // row as wide as the header.
            out += "," + s.hub_system + ",";
            if (s.hubs == HubKind::semi_rigid) append_double(out, s.spring);
            out.push_back(',');
            if (fasteners) append_double(out, strut_end_force(r) / s.end_capacity);
        }
        out.push_back('\n');
    }
    return out;
}

std::string structure_json_text(const FabricationPack& pack, const StructureSettings& s, const StructureCheck& c) {
    Json j;
    j["napomena"] = NOT_AN_ENGINEERS_DESIGN;
    j["ocena"] = structure_verdict(c, s);
    j["jedinice"] = {{"duzina", "m"}, {"sila", "kN"}, {"moment", "kNm"}, {"napon", "MPa"}, {"ugib", "mm"}};
    j["ulaz"] = inputs(s, c);
    j["broj_stapova"] = pack.struts.size();
    j["broj_cvorova"] = pack.connectors.size();
    Json cases;
    for (std::size_t k = 0; k < c.cases.size(); ++k) {
        // The totals and the reaction sums run parallel to c.cases, index by index.
        cases[c.cases[k].name] = {{"ukupno_kN", vec(c.case_total[k])}, {"zbir_reakcija_kN", vec(c.case_reaction_sum[k])}};
    }
    j["slucajevi"] = cases;
    Json combinations;
    // The name is the key, so names must differ: a repeated one would overwrite the earlier entry.
    for (const CombinationCheck& k : c.combinations) combinations[k.combination.name] = combination(c, k);
    j["kombinacije"] = combinations;
    j["najveca_iskoriscenost"] = extreme(c, c.utilisation, "vrednost", "stap");
    j["najvece_zatezanje"] = extreme(c, c.tension, "N_kN", "stap");
    j["najveci_pritisak"] = extreme(c, c.compression, "N_kN", "stap");
    j["najveci_moment_u_cvoru"] =
        s.hubs == HubKind::pinned ? Json(nullptr) : extreme(c, c.hub_moment, "M_kNm", "stap");
    const double mm = c.deflection.value * 1000.0;
    // Span and deflection are both in metres: 12 over 0.03 gives 400. With no deflection the ratio
    // is not finite and is written as null.
    j["najveci_ugib"] = {{"mm", real(mm)},
                         {"cvor", c.deflection.where + 1},
                         {"kombinacija", combination_name(c, c.deflection.combination)},
                         {"raspon_m", real(c.span)},
                         {"raspon_kroz_ugib", real(c.span / c.deflection.value)},
                         {"granica_mm", real(c.deflection_limit * 1000.0)},
                         {"u_granici", c.deflection.value <= c.deflection_limit}};
    j["lambda"] = stability(c, c.stability);
    j["lambda_zglobni_cvorovi"] = stability(c, c.hinged);
    j["reakcije"] = reactions(c);
    j["najvece_odizanje"] = extreme(c, c.uplift, "kN", "cvor");
    j["masa_stapova_kg"] = real(c.mass);
    if (!s.hub_system.empty()) j["spojevi"] = joints(s, c);
    return j.dump(2) + "\n";
}

// Puts all model data before the first step, as CalculiX expects: nodes, elements, material,
// supports, then the steps.
std::string structure_inp_text(const StructureSettings& s, const StructureCheck& c) {
    const FrameModel& f = c.frame;
    std::string out;
    if (s.hubs == HubKind::semi_rigid) {
        out += "** Polukruti cvorovi (K = ";
        deck_number(out, s.spring);
        out += " kNm/rad) nisu u ovom ulazu: zapisan je kruti okvir\n";
    } else {
        out += std::string("** Sarvel Dunak, staticka provera: ") +
               (s.hubs == HubKind::pinned ? "resetka sa zglobnim cvorovima" : "kruti okvir") + "\n";
    }
    out += "** Jedinice: kN, m\n";
    if (s.hubs != HubKind::pinned) {
        out += "** Svaki stap je " + std::to_string(DECK_DIVISIONS) +
               " kvadratnih grednih elemenata (B32R): B31 sa 4 elementa po stapu precenjuje lambda\n";
    }
    out += "** Koraci: jedan staticki po slucaju opterecenja (kombinacije su njihovi zbirovi sa faktorima),\n"
           "** zatim jedan *BUCKLE po kombinaciji nosivosti; faktor izvijanja je za\n"
           "** srednji modul E, a provera deli E drveta sa gama_M: njen lambda je ovaj podeljen sa gama_M\n";
    out += "*HEADING\nSarvel Dunak, staticka provera\n*NODE, NSET=CVOROVI\n";
    // Node i + 1 is connector i; the elements, the support cards and the point loads all rely on
    // this numbering.
    for (std::size_t i = 0; i < f.nodes.size(); ++i) deck_line(out, {double(i + 1), f.nodes[i].x, f.nodes[i].y, f.nodes[i].z});
    deck_elements(out, s, f);
    // From MPa to kN/m², to agree with forces in kN and lengths in m: 210000 becomes 2.1e8.
    const double e = s.material.e * 1000.0;
    const double nu = isotropic_ratio(s.material);
    if (nu >= 0.0) {
        out += "*MATERIAL, NAME=MATERIJAL\n*ELASTIC\n";
        deck_line(out, {e, nu});
    } else if (s.hubs == HubKind::pinned) {
        out += "** G = E/16 drveta nije izotropno; stapovi resetke ne nose torziju: Poasonov koeficijent 0.3\n";
        out += "*MATERIAL, NAME=MATERIJAL\n*ELASTIC\n";
        deck_line(out, {e, 0.3});
    } else {
        out += "** G = E/16 drveta: materijal sa osama stapa (1 duz stapa), E u svim pravcima, G u svim ravnima\n";
        out += "*MATERIAL, NAME=MATERIJAL\n*ELASTIC, TYPE=ENGINEERING CONSTANTS\n";
        const double g = s.material.g * 1000.0;
        // The card takes nine constants, eight on its first line; the third G follows on the
        // second line, with the temperature 0 after it.
        deck_line(out, {e, e, e, 0.3, 0.3, 0.3, g, g});
        deck_line(out, {g, 0.0});
    }
    out += "*NSET, NSET=OSLONCI\n";
    for (std::size_t i = 0; i < f.nodes.size(); ++i) {
        if (f.held[i] != 0) deck_line(out, {double(i + 1)});
    }
    out += "*BOUNDARY\n";
    // Directions 1 to 3 are displacements and 4 to 6 rotations. Truss nodes have no rotation to
    // hold, so fixed supports count only in frames.
    const int last = s.hubs != HubKind::pinned && s.fixed_supports ? 6 : 3;
    for (std::size_t i = 0; i < f.nodes.size(); ++i) {
        if (f.held[i] != 0) deck_line(out, {double(i + 1), 1.0, double(last)});
    }
    // Static results are linear and can be summed afterwards with a combination's factors.
    // Buckling factors cannot, so each ultimate combination below gets its own step with its
    // forces already summed.
    for (const LoadCase& lc : c.cases) deck_step(out, lc.name, lc.forces, false);
    for (const CombinationCheck& k : c.combinations) {
        if (k.combination.state == LimitState::ultimate) {
            deck_step(out, k.combination.name, combination_loads(c.cases, k.combination), true);
        }
    }
    return out;
}

}  // namespace sarvel
