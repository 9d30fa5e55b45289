#include "structure/structure_files.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>

#include "common/number_format.h"

namespace sarvel {
namespace {

using Json = nlohmann::ordered_json;

void field(std::string& out, double v) {
    out.push_back(',');
    append_double(out, v);
}

// A real for the JSON file: null when not finite.
Json real(double v) { return std::isfinite(v) ? Json(v) : Json(nullptr); }

Json vec(const Point3& p) { return Json::array({real(p.x), real(p.y), real(p.z)}); }

std::string hubs_name(const StructureSettings& s) {
    return s.hubs == HubKind::pinned ? "pinned" : s.hubs == HubKind::rigid ? "rigid" : "semi-rigid";
}

Json inputs(const StructureSettings& s, const StructureCheck& c) {
    Json j;
    j["cvorovi"] = hubs_name(s);
    j["krutost_opruge_kNm_rad"] = s.hubs == HubKind::semi_rigid ? real(s.spring) : Json(nullptr);
    j["oslonci"] = s.fixed_supports ? "fixed" : "pinned";
    j["broj_oslonaca"] = c.supports;
    const Material& m = s.material;
    j["materijal"] = {{"naziv", m.name},        {"E_MPa", m.e},   {"E_b_MPa", m.e_b}, {"G_MPa", m.g},
                      {"gustina_kg_m3", m.density}, {"f_t_MPa", m.f_t}, {"f_c_MPa", m.f_c}, {"beta", m.beta},
                      {"lambda0", m.lambda0}};
    const Section& x = s.section;
    j["presek"] = {{"opis", s.section_text}, {"A_m2", x.area}, {"I_y_m4", x.iy}, {"I_z_m4", x.iz},
                   {"J_m4", x.j},            {"W_y_m3", x.wy}, {"W_z_m3", x.wz}};
    j["opterecenja_kN_m2"] = {{"gp", s.gp}, {"sk", s.sk}, {"s", 0.8 * s.sk}, {"qp", s.qp}};
    if (!s.hub_system.empty()) {
        j["sistem_cvorova"] = s.hub_system;
        j["cvorovi_iz_sistema"] = s.joints_from_system;
    }
    return j;
}

// The strut ends' fasteners, when the connector system's are checked.
Json joints(const StructureSettings& s, const StructureCheck& c) {
    const JointCheck jc = check_joints(c, s);
    if (!std::isfinite(jc.utilisation)) return Json(nullptr);
    return {{"nosivost_kraja_kN", real(jc.capacity)},
            {"najveca_iskoriscenost", real(jc.utilisation)},
            {"stap", jc.strut + 1},
            {"N_kN", real(jc.force)}};
}

Json extreme(const Extreme& e, const char* value_name, const char* where_name) {
    return {{value_name, real(e.value)},
            {where_name, e.where + 1},
            {"kombinacija", load_set_name(e.combination)}};
}

Json stability(const StabilityCheck& s) {
    Json j;
    j["vrednost"] = real(s.factor);
    j["vrsta"] = s.factor == 0.0 ? "mehanizam" : s.joint ? "cvorni oblik" : "izvijanje stapa";
    Json where = Json::array();
    for (const std::size_t c : s.connectors) where.push_back(c + 1);
    j["cvorovi"] = where;
    j["stap"] = !s.joint && s.factor > 0.0 && std::isfinite(s.factor) ? Json(s.strut + 1) : Json(nullptr);
    return j;
}

// A number in at most 20 characters: 14 significant digits.
void deck_number(std::string& out, double v) {
    char buffer[32];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, v + 0.0, std::chars_format::general, 14);
    out.append(buffer, r.ptr);
}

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
// element per strut would make several times too stiff in bending.
constexpr int DECK_DIVISIONS = 4;

// The inner nodes of the divided struts, numbered after the connectors, and
// the elements: B31 (two nodes) for rectangles, B32R (three) for tubes.
void deck_beams(std::string& out, const StructureSettings& s, const FrameModel& f) {
    const Section& x = s.section;
    const int per = x.tube ? 2 * DECK_DIVISIONS : DECK_DIVISIONS;  // node steps along a strut
    std::size_t next = f.nodes.size();
    std::vector<std::vector<double>> chains;  // node numbers along each strut
    out += "*NODE, NSET=UNUTRASNJI\n";
    for (const FrameMember& m : f.members) {
        const Point3 a = f.nodes[m.nodes[0]], b = f.nodes[m.nodes[1]];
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
        out += std::string("*ELEMENT, TYPE=") + (x.tube ? "B32R" : "B31") + ", ELSET=" + set + "\n";
        const std::vector<double>& c = chains[e];
        for (int k = 0; k < DECK_DIVISIONS; ++k) {
            if (x.tube) {
                deck_line(out, {double(++element), c[2 * k], c[2 * k + 1], c[2 * k + 2]});
            } else {
                deck_line(out, {double(++element), c[k], c[k + 1]});
            }
        }
        out += "*BEAM SECTION, ELSET=" + set + ", MATERIAL=MATERIJAL, SECTION=" + (x.tube ? "PIPE" : "RECT") + "\n";
        if (x.tube) {
            deck_line(out, {x.d / 2.0, x.t});
        } else {
            deck_line(out, {x.b, x.h});
        }
        const Point3 y = member_axes(f.nodes[m.nodes[0]], f.nodes[m.nodes[1]], m.up)[1];
        deck_line(out, {y.x, y.y, y.z});
    }
}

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

void deck_step(std::string& out, const std::vector<Point3>& load, std::size_t set) {
    out += "** " + std::string(set == COMB_K1 ? "K1" : set == COMB_K2 ? "K2" : "K3") + "\n*STEP\n*STATIC\n*CLOAD, OP=NEW\n";
    bool any = false;
    for (std::size_t i = 0; i < load.size(); ++i) {
        const double v[3] = {load[i].x, load[i].y, load[i].z};
        for (int k = 0; k < 3; ++k) {
            if (v[k] == 0.0) continue;
            deck_line(out, {double(i + 1), double(k + 1), v[k]});
            any = true;
        }
    }
    if (!any) out += "1, 3, 0\n";
    out += "*NODE PRINT, NSET=CVOROVI\nU\n*END STEP\n";
}

}  // namespace

std::string structure_csv_text(const FabricationPack& pack, const StructureSettings& s, const StructureCheck& c) {
    const bool frame = s.hubs != HubKind::pinned;
    std::string out = "Štap,Vrsta,Čvor 1,Čvor 2,Dužina (m),N K1 (kN),N K2 (kN),N K3 (kN),";
    out += frame ? "|M_y| (kNm),|M_z| (kNm),Iskorišćenost,Kombinacija" : "Iskorišćenost,Kombinacija";
    // With a connector system: its word, the joints' spring K (empty unless
    // semi-rigid) and each strut's dowel utilisation (empty when not checked).
    const bool system = !s.hub_system.empty();
    const bool fasteners = s.end_capacity > 0.0;
    out += system ? ",Sistem čvorova,K (kNm/rad),Iskorišćenost spoja\n" : "\n";
    for (std::size_t i = 0; i < pack.struts.size(); ++i) {
        const Strut& strut = pack.struts[i];
        const StrutCheck& r = c.struts[i];
        append_int(out, static_cast<std::int64_t>(i + 1));
        out.push_back(',');
        out += pack.strut_kinds[strut.kind].name;
        out.push_back(',');
        append_int(out, static_cast<std::int64_t>(strut.connectors[0] + 1));
        out.push_back(',');
        append_int(out, static_cast<std::int64_t>(strut.connectors[1] + 1));
        field(out, strut.length);
        for (const double n : r.n) field(out, n);
        if (frame) {
            field(out, r.my);
            field(out, r.mz);
        }
        field(out, r.utilisation);
        out.push_back(',');
        out += load_set_name(r.governing);
        if (system) {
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
    j["jedinice"] = {{"duzina", "m"}, {"sila", "kN"}, {"moment", "kNm"}, {"napon", "MPa"}, {"ugib", "mm"}};
    j["ulaz"] = inputs(s, c);
    j["broj_stapova"] = pack.struts.size();
    j["broj_cvorova"] = pack.connectors.size();
    Json cases;
    for (std::size_t k = 0; k < LOAD_SETS; ++k) {
        cases[load_set_name(k)] = {{"ukupno_opterecenje_kN", vec(c.total_load[k])},
                                   {"zbir_reakcija_kN", vec(c.reaction_sum[k])}};
    }
    j["slucajevi"] = cases;
    j["najveca_iskoriscenost"] = extreme(c.utilisation, "vrednost", "stap");
    j["najvece_zatezanje"] = extreme(c.tension, "N_kN", "stap");
    j["najveci_pritisak"] = extreme(c.compression, "N_kN", "stap");
    j["najveci_moment_u_cvoru"] =
        s.hubs == HubKind::pinned ? Json(nullptr) : extreme(c.hub_moment, "M_kNm", "stap");
    const double mm = c.deflection.value * 1000.0;
    j["najveci_ugib_D"] = {{"mm", real(mm)},
                           {"cvor", c.deflection.where + 1},
                           {"raspon_m", real(c.span)},
                           {"raspon_kroz_ugib", real(c.span / c.deflection.value)}};
    j["lambda"] = stability(c.stability);
    j["lambda_zglobni_cvorovi"] = stability(c.hinged);
    j["masa_stapova_kg"] = real(c.mass);
    if (!s.hub_system.empty()) j["spojevi"] = joints(s, c);
    return j.dump(2) + "\n";
}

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
    out += "** Jedinice: kN, m\n*HEADING\nSarvel Dunak, staticka provera\n*NODE, NSET=CVOROVI\n";
    for (std::size_t i = 0; i < f.nodes.size(); ++i) deck_line(out, {double(i + 1), f.nodes[i].x, f.nodes[i].y, f.nodes[i].z});
    deck_elements(out, s, f);
    const double e = s.material.e * 1000.0;
    double nu = s.material.e / (2.0 * s.material.g) - 1.0;
    if (!(nu >= 0.0 && nu < 0.5)) {
        out += "** G = E/16 drveta nije izotropno: Poasonov koeficijent 0.3\n";
        nu = 0.3;
    }
    out += "*MATERIAL, NAME=MATERIJAL\n*ELASTIC\n";
    deck_line(out, {e, nu});
    out += "*BOUNDARY\n";
    const int last = s.hubs != HubKind::pinned && s.fixed_supports ? 6 : 3;
    for (std::size_t i = 0; i < f.nodes.size(); ++i) {
        if (f.held[i] != 0) deck_line(out, {double(i + 1), 1.0, double(last)});
    }
    for (const std::size_t set : {COMB_K1, COMB_K2, COMB_K3}) deck_step(out, c.loads[set], set);
    return out;
}

}  // namespace sarvel
