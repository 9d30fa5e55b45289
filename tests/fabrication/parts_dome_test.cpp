#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <regex>
#include <sstream>

#include "fabrication/connectors.h"
#include "fabrication/fabrication.h"
#include "fabrication/hubs_scad.h"
#include "fabrication/pack.h"
#include "fabrication/parts.h"
#include "run/processing_run.h"
#include "support/test_support.h"

namespace sarvel {
namespace {

constexpr double kDeg = 180.0 / std::numbers::pi;

// The surface of a dome made with the form's defaults changed by a few fields
// (by their batch options).
SurfaceResult dome(const std::map<std::string, std::string>& fields) {
    testing::TempDir dir;
    testing::ScopedCwd cwd(dir.path());
    FormSnapshot form = default_form();
    for (std::size_t f = 0; f < FORM_FIELD_COUNT; ++f) {
        if (const auto it = fields.find(FORM_FIELDS[f].option); it != fields.end()) form.texts[f] = it->second;
    }
    RunResult result;
    std::string last;
    EXPECT_TRUE(run_processing(form, [&](const std::string& l) { last = l; }, &result)) << last;
    return std::move(result.surface);
}

const std::map<std::string, std::string> kSymmetric = {{"--cx", "0"}, {"--cy", "0"}, {"--n", "8"}, {"--segs", "8"}};
// Four hub kinds, of valence 4 to 6.
const std::map<std::string, std::string> kSmallSymmetric = {{"--cx", "0"}, {"--cy", "0"}, {"--n", "6"}, {"--segs", "6"}};

std::array<double, 3> sorted(std::array<double, 3> a) {
    std::sort(a.begin(), a.end());
    return a;
}

bool isosceles(const std::array<double, 3>& sides, double tol) {
    const std::array<double, 3> s = sorted(sides);
    return s[1] - s[0] <= tol || s[2] - s[1] <= tol;
}

std::array<double, 3> triangle_sides(const SurfaceResult& s, const TriangleIndices& t) {
    const auto& v = s.merged.verts;
    return {norm(v[t[1]] - v[t[0]]), norm(v[t[2]] - v[t[1]]), norm(v[t[0]] - v[t[2]])};
}

// The invariants of the parts of one dome.
void check_parts(const SurfaceResult& s, const PartOptions& o) {
    const FabricationPack pack = build_fabrication_pack(s.merged.verts, s.edges, s.triangles, o.length_tol, o.angle_tol);
    const WorkshopParts parts = workshop_parts(s.merged.verts, s.triangles, pack, o);
    // Struts: each within tolerance of its part; parts of a kind cannot merge;
    // the parts of a kind count all its struts.
    std::vector<std::size_t> counted(pack.strut_kinds.size(), 0);
    for (std::size_t p = 0; p < parts.struts.parts.size(); ++p) {
        const StrutPart& part = parts.struts.parts[p];
        counted[part.kind] += part.struts.size();
        EXPECT_GE(part.bend[0], part.bend[1]) << part.name;
        for (std::size_t st : part.struts) {
            const Strut& strut = pack.struts[st];
            EXPECT_EQ(parts.struts.part_of[st], p);
            EXPECT_EQ(strut.kind, part.kind);
            EXPECT_LE(std::fabs(strut.length - part.length), o.length_tol) << part.name;
            const double hi = std::max(strut.bend[0], strut.bend[1]), lo = std::min(strut.bend[0], strut.bend[1]);
            EXPECT_LE(std::fabs(hi - part.bend[0]), o.angle_tol) << part.name;
            EXPECT_LE(std::fabs(lo - part.bend[1]), o.angle_tol) << part.name;
            EXPECT_EQ(strut.bend[parts.struts.end1[st]], hi) << "end 1 has the larger bend";
            const Point3& a = pack.connectors[strut.connectors[0]].position;
            const Point3& b = pack.connectors[strut.connectors[1]].position;
            const double roll = strut_roll(a, b, pack.connectors[strut.connectors[0]].axis,
                                           pack.connectors[strut.connectors[1]].axis);
            EXPECT_GE(roll, part.roll_min);
            EXPECT_LE(roll, part.roll_max);
            // The strut's own setbacks and cut length agree with its part's,
            // and its cut length and setbacks add up to its centre length.
            const std::size_t e1 = parts.struts.end1[st];
            const double s1 = parts.struts.setbacks[st][e1], s2 = parts.struts.setbacks[st][1 - e1];
            EXPECT_LE(std::fabs(s1 - part.setback[0]), o.length_tol) << part.name;
            EXPECT_LE(std::fabs(s2 - part.setback[1]), o.length_tol) << part.name;
            const double cut = (strut.length - s1) - s2;
            EXPECT_LE(std::fabs(cut - part.cut_length), 2.0 * o.length_tol + o.length_tol) << part.name;
            EXPECT_NEAR((cut + s1) + s2, strut.length, 0.05e-3) << part.name;
        }
        EXPECT_NEAR((part.cut_length + part.setback[0]) + part.setback[1], part.length, 0.05e-3) << part.name;
        for (std::size_t q = p + 1; q < parts.struts.parts.size(); ++q) {
            const StrutPart& other = parts.struts.parts[q];
            if (other.kind != part.kind) continue;
            EXPECT_TRUE(std::fabs(other.bend[0] - part.bend[0]) > o.angle_tol ||
                        std::fabs(other.bend[1] - part.bend[1]) > o.angle_tol ||
                        std::fabs(parts.struts.setbacks[other.struts[0]][parts.struts.end1[other.struts[0]]] -
                                  parts.struts.setbacks[part.struts[0]][parts.struts.end1[part.struts[0]]]) >
                            o.length_tol ||
                        std::fabs(parts.struts.setbacks[other.struts[0]][1 - parts.struts.end1[other.struts[0]]] -
                                  parts.struts.setbacks[part.struts[0]][1 - parts.struts.end1[part.struts[0]]]) >
                            o.length_tol)
                << part.name << " and " << other.name << " could be one part";
        }
    }
    for (std::size_t k = 0; k < pack.strut_kinds.size(); ++k) EXPECT_EQ(counted[k], pack.strut_kinds[k].count);

    // Panels: every triangle in one part, with the part's sides.
    std::size_t triangles = 0;
    for (const PanelPart& part : parts.panels) {
        triangles += part.triangles.size();
        for (std::size_t t : part.triangles) {
            const std::array<double, 3> a = sorted(triangle_sides(s, s.triangles[t])), b = sorted(part.sides);
            for (std::size_t k = 0; k < 3; ++k) EXPECT_LE(std::fabs(a[k] - b[k]), o.length_tol) << part.name;
        }
    }
    EXPECT_EQ(triangles, s.triangles.size());

    // Hubs: every slot once, angles round the full turn, slot 1 the most upward.
    for (const HubPart& hub : parts.hubs) {
        ASSERT_EQ(hub.slots.size(), hub.valence) << hub.name;
        double turn = 0.0;
        for (const HubSlot& slot : hub.slots) {
            turn += slot.angle_to_next;
            EXPECT_NEAR(norm(slot.direction), 1.0, 1e-12);
        }
        EXPECT_NEAR(turn, 360.0, 1e-9) << hub.name;
        const Connector& c = pack.connectors[hub.connector];
        const auto up = [&](const HubSlot& slot) {
            const Strut& strut = pack.struts[slot.strut];
            const Point3& other = pack.connectors[strut.connectors[0] == hub.connector ? strut.connectors[1]
                                                                                        : strut.connectors[0]]
                                      .position;
            return (other.z - c.position.z) / norm(other - c.position);
        };
        for (const HubSlot& slot : hub.slots) EXPECT_LE(up(slot), up(hub.slots[0])) << hub.name;
    }
}

TEST(DomeParts, StrutPanelAndHubPartsHoldOnThreeDomes) {
    const std::vector<std::map<std::string, std::string>> domes = {
        {}, kSymmetric, {{"--n", "10"}, {"--segs", "14"}, {"--b", "3"}, {"--cx", "1"}, {"--cy", "0.5"}}};
    for (const auto& fields : domes) {
        const SurfaceResult s = dome(fields);
        ConnectorSystem given;
        given.kind = HubSystem::given;
        given.given_setback = 30.0;
        ConnectorSystem printed;
        printed.kind = HubSystem::printed;
        for (const PartOptions& o : {PartOptions{}, PartOptions{0.01, 2.0, true, 20.0, given},
                                     PartOptions{0.001, 0.5, false, 0.0, printed}}) {
            SCOPED_TRACE(std::to_string(s.triangles.size()) + " triangles, tolerance " + std::to_string(o.angle_tol));
            check_parts(s, o);
        }
    }
}

// The indexed panel grouping gives exactly the parts of the linear scan, at
// tolerances from none to coarse, both ways of telling mirror images apart.
TEST(DomeParts, IndexedPanelGroupingEqualsTheExhaustiveScan) {
    for (const auto& fields : {std::map<std::string, std::string>{}, kSymmetric,
                               std::map<std::string, std::string>{{"--n", "30"}, {"--segs", "30"}, {"--b", "3"}}}) {
        const SurfaceResult s = dome(fields);
        const FabricationPack pack = build_fabrication_pack(s.merged.verts, s.edges, s.triangles, 0.001, 0.5);
        const StrutParts struts = strut_parts(pack, 0.5, strut_end_setbacks(pack, ConnectorSystem{}));
        for (const double tol : {0.0, 1e-6, 0.001, 0.02, 0.3}) {
            for (const bool one_sided : {false, true}) {
                const PartOptions o{tol, 0.5, one_sided, 0.0, ConnectorSystem{}};
                const std::vector<PanelPart> fast = panel_parts(s.merged.verts, s.triangles, pack, struts, o);
                const std::vector<PanelPart> slow = panel_parts_exhaustive(s.merged.verts, s.triangles, pack, struts, o);
                ASSERT_EQ(fast.size(), slow.size()) << tol << " " << one_sided;
                for (std::size_t p = 0; p < fast.size(); ++p) {
                    EXPECT_EQ(fast[p].triangles, slow[p].triangles) << tol << " " << one_sided << " part " << p;
                }
            }
        }
    }
}

TEST(DomeParts, OneSidedSplitsExactlyTheMirroredPanels) {
    // The defaults: more parts one-sided.
    const SurfaceResult defaults = dome({});
    const auto panel_count = [](const SurfaceResult& s, bool one_sided) {
        const FabricationPack pack = build_fabrication_pack(s.merged.verts, s.edges, s.triangles, 0.001, 0.5);
        return workshop_parts(s.merged.verts, s.triangles, pack, {0.001, 0.5, one_sided, 0.0, ConnectorSystem{}}).panels;
    };
    EXPECT_GT(panel_count(defaults, true).size(), panel_count(defaults, false).size());
    EXPECT_EQ(panel_count(defaults, false).size(), 36u);

    // A symmetric dome holds every scalene panel with its mirror image: one-
    // sided, each scalene part splits in two and a symmetric part stays whole.
    // On the round dome every panel is symmetric, on the elliptic one not.
    for (const auto& fields : {kSymmetric, std::map<std::string, std::string>{
                                               {"--cx", "0"}, {"--cy", "0"}, {"--n", "6"}, {"--segs", "6"}, {"--b", "3"}}}) {
        const SurfaceResult symmetric = dome(fields);
        const std::vector<PanelPart> both = panel_count(symmetric, false);
        std::size_t scalene = 0;
        for (const PanelPart& p : both) scalene += isosceles(p.sides, 0.001) ? 0 : 1;
        EXPECT_EQ(panel_count(symmetric, true).size(), both.size() + scalene) << fields.size();
        EXPECT_EQ(scalene, fields.size() == 4 ? 0u : 2u);
    }
}

// ---------------------------------------------------------------------------
// The hubs file, rendered by OpenSCAD.

// The socket directions each hub module of the file passes to hub(), by kind.
std::map<std::string, std::vector<Point3>> socket_directions(const std::string& scad) {
    std::map<std::string, std::vector<Point3>> out;
    const std::regex module(R"re(module hub_(\w+)\(\) \{\s*hub\("(\w+)", \[([^;]*?)\]\], \[)re");
    const std::regex vector(R"(\[(-?[0-9.]+), (-?[0-9.]+), (-?[0-9.]+)\])");
    for (auto m = std::sregex_iterator(scad.begin(), scad.end(), module); m != std::sregex_iterator(); ++m) {
        EXPECT_EQ((*m)[1], (*m)[2]);
        const std::string list = (*m)[3].str() + "]";
        for (auto v = std::sregex_iterator(list.begin(), list.end(), vector); v != std::sregex_iterator(); ++v) {
            out[(*m)[1]].push_back({std::stod((*v)[1]), std::stod((*v)[2]), std::stod((*v)[3])});
        }
    }
    return out;
}

// Each hub module's smallest angle per socket, as passed to hub(), by kind.
std::map<std::string, std::vector<double>> socket_angles(const std::string& scad) {
    std::map<std::string, std::vector<double>> out;
    const std::regex module(R"re(module hub_(\w+)\(\) \{\s*hub\("\w+", \[[^;]*?\]\], \[([^\]]*)\]\);)re");
    for (auto m = std::sregex_iterator(scad.begin(), scad.end(), module); m != std::sregex_iterator(); ++m) {
        std::istringstream list((*m)[2].str());
        for (std::string a; std::getline(list, a, ',');) out[(*m)[1]].push_back(std::stod(a));
    }
    return out;
}

// A parameter "name = value;" at the top of the OpenSCAD file.
double scad_parameter(const std::string& scad, const std::string& name) {
    std::smatch m;
    if (!std::regex_search(scad, m, std::regex("(^|\n)" + name + " = (-?[0-9.]+);"))) {
        ADD_FAILURE() << name << " is not in the file";
        return 0.0;
    }
    return std::stod(m[2]);
}

// The ASCII STL's vertices.
std::vector<Point3> stl_vertices(const std::string& stl) {
    std::istringstream in(stl);
    std::vector<Point3> out;
    std::string word;
    while (in >> word) {
        if (word != "vertex") continue;
        Point3 p;
        in >> p.x >> p.y >> p.z;
        out.push_back(p);
    }
    return out;
}

// True when the ASCII STL is one closed solid: every edge between two facets
// and every facet reached from the first across edges.
bool one_closed_solid(const std::string& stl, std::size_t& facets) {
    std::istringstream in(stl);
    std::string word;
    std::vector<std::string> corners;
    std::map<std::string, std::size_t> ids;
    std::vector<std::array<std::size_t, 3>> faces;
    std::string x, y, z;
    while (in >> word) {
        if (word != "vertex") continue;
        in >> x >> y >> z;
        const auto id = ids.emplace(x + " " + y + " " + z, ids.size()).first->second;
        corners.push_back(std::to_string(id));
        if (corners.size() == 3) {
            faces.push_back({std::stoul(corners[0]), std::stoul(corners[1]), std::stoul(corners[2])});
            corners.clear();
        }
    }
    facets = faces.size();
    std::map<std::pair<std::size_t, std::size_t>, std::vector<std::size_t>> edges;
    for (std::size_t f = 0; f < faces.size(); ++f) {
        for (std::size_t k = 0; k < 3; ++k) {
            const std::size_t a = faces[f][k], b = faces[f][(k + 1) % 3];
            edges[{std::min(a, b), std::max(a, b)}].push_back(f);
        }
    }
    for (const auto& [edge, at] : edges) {
        if (at.size() % 2 != 0) return false;
    }
    std::vector<bool> seen(faces.size(), false);
    std::vector<std::size_t> stack = {0};
    std::size_t reached = 0;
    std::map<std::size_t, std::vector<std::size_t>> neighbours;
    for (const auto& [edge, at] : edges) {
        for (std::size_t f : at) neighbours[f].insert(neighbours[f].end(), at.begin(), at.end());
    }
    while (!faces.empty() && !stack.empty()) {
        const std::size_t f = stack.back();
        stack.pop_back();
        if (seen[f]) continue;
        seen[f] = true;
        ++reached;
        for (std::size_t g : neighbours[f]) {
            if (!seen[g]) stack.push_back(g);
        }
    }
    return !faces.empty() && reached == faces.size();
}

TEST(DomeParts, EveryHubModuleOfASymmetricDomeRendersOneSolidWithSocketsAlongItsStruts) {
    if (!testing::command_output("openscad --version 2>&1")) GTEST_SKIP() << "openscad is not installed";
    const SurfaceResult s = dome(kSmallSymmetric);
    const FabricationPack pack = build_fabrication_pack(s.merged.verts, s.edges, s.triangles, 0.001, 0.5);
    PartOptions options;
    options.system.kind = HubSystem::printed;
    const WorkshopParts parts = workshop_parts(s.merged.verts, s.triangles, pack, options);
    const std::string scad = hubs_scad_text(parts, options.system.printed);
    const auto sockets = socket_directions(scad);
    ASSERT_EQ(sockets.size(), pack.connector_kinds.size());
    ASSERT_LE(sockets.size(), 6u);  // a handful, to keep the rendering short

    // The file's own formula at each socket gives the setback the parts list
    // for the strut end in it: hub_core_radius(a) = max(core_radius,
    // (strut_width · 0.7072 + wall) / tan(min(a, 179) / 2)).
    const double width = scad_parameter(scad, "strut_width"), wall = scad_parameter(scad, "wall");
    const double core = scad_parameter(scad, "core_radius");
    const auto angles = socket_angles(scad);
    std::map<std::string, std::vector<double>> floors;  // the socket floors' distances, mm, by kind
    for (const HubPart& hub : parts.hubs) {
        const std::vector<double>& a = angles.at(hub.name);
        ASSERT_EQ(a.size(), hub.slots.size()) << hub.name;
        for (std::size_t i = 0; i < a.size(); ++i) {
            const double r = std::max(core, (width * 0.7072 + wall) / std::tan(std::min(a[i], 179.0) / 2.0 / kDeg));
            EXPECT_NEAR(hub.slots[i].setback * 1000.0, r, 1e-6) << hub.name << " slot " << i + 1;
            floors[hub.name].push_back(r);
        }
    }

    for (std::size_t k = 0; k < pack.connector_kinds.size(); ++k) {
        const std::string& name = pack.connector_kinds[k].name;
        SCOPED_TRACE(name);
        // The kind's first connector and the directions of its struts, in a
        // frame of its own: z its axis, x towards its most upward strut.
        std::size_t c = 0;
        while (pack.connectors[c].kind != k) ++c;
        const Connector& hub = pack.connectors[c];
        std::vector<Point3> world;
        for (std::size_t st : hub.struts) {
            const Strut& strut = pack.struts[st];
            const Point3& other =
                pack.connectors[strut.connectors[0] == c ? strut.connectors[1] : strut.connectors[0]].position;
            world.push_back((other - hub.position) / norm(other - hub.position));
        }
        const Point3 upmost = *std::max_element(world.begin(), world.end(),
                                                [](const Point3& a, const Point3& b) { return a.z < b.z; });
        const Point3 x = (upmost - dot(upmost, hub.axis) * hub.axis) / norm(upmost - dot(upmost, hub.axis) * hub.axis);
        const Point3 y = cross(hub.axis, x);
        const std::vector<Point3>& written = sockets.at(name);
        ASSERT_EQ(written.size(), world.size());
        std::vector<bool> used(world.size(), false);
        for (const Point3& w : written) {
            // Each written socket is one strut direction, to 0.05 degrees.
            std::size_t best = world.size();
            double best_angle = 180.0;
            for (std::size_t i = 0; i < world.size(); ++i) {
                const Point3 local{dot(world[i], x), dot(world[i], y), dot(world[i], hub.axis)};
                const double a = angle_between(w, local);
                if (!used[i] && a < best_angle) {
                    best = i;
                    best_angle = a;
                }
            }
            ASSERT_LT(best, world.size());
            EXPECT_LT(best_angle, 0.05);
            used[best] = true;
        }
        // In order around the axis from slot 1, which lies on +x.
        EXPECT_NEAR(std::atan2(written[0].y, written[0].x) * kDeg, 0.0, 0.05);
        for (std::size_t i = 1; i + 1 < written.size(); ++i) {
            const auto azimuth = [](const Point3& p) {
                const double a = std::atan2(p.y, p.x) * kDeg;
                return a < -1e-9 ? a + 360.0 : a;
            };
            EXPECT_LT(azimuth(written[i]), azimuth(written[i + 1]));
        }
    }

    // Each kind alone renders without a warning to one closed solid; coarser
    // circles than the file's keep the rendering short.
    testing::TempDir dir;
    const std::string file = dir.file("hubs.scad");
    testing::spit(file, scad);
    for (const auto& [name, directions] : sockets) {
        SCOPED_TRACE(name);
        const std::string stl = dir.file(name + ".stl");
        const auto out = testing::command_output("openscad -D '$fn=12' -D " +
                                                 testing::shell_quote("part=\"" + name + "\"") +
                                                 " -o " + testing::shell_quote(stl) + " " +
                                                 testing::shell_quote(file) + " 2>&1");
        ASSERT_TRUE(out.has_value()) << "openscad failed";
        EXPECT_EQ(out->find("WARNING"), std::string::npos) << *out;
        EXPECT_EQ(out->find("ERROR"), std::string::npos) << *out;
        EXPECT_EQ(testing::number_after(*out, "Volumes"), 2) << *out;  // the outside and one solid
        std::size_t facets = 0;
        const std::string solid = testing::slurp(stl);
        EXPECT_TRUE(one_closed_solid(solid, facets)) << facets << " facets";
        EXPECT_GT(facets, 100u);
        // Each socket's floor, the deepest point of its hole, stands at the
        // listed setback from the hub's centre: the rendered solid has vertices
        // on the hole's wall there and none inside the hole short of it.
        const std::vector<Point3> vertices = stl_vertices(solid);
        const double hole = width / 2.0 / std::cos(std::numbers::pi / 12.0) + 0.01;  // $fn = 12, drawn around
        for (std::size_t i = 0; i < directions.size(); ++i) {
            const Point3 d = directions[i] / norm(directions[i]);
            const double r = floors.at(name)[i];
            double nearest = 1e9;
            for (const Point3& v : vertices) {
                const double along = dot(v, d);
                if (norm(v - along * d) <= hole && along > r - 5.0) nearest = std::min(nearest, along);
            }
            EXPECT_NEAR(nearest, r, 0.1) << "socket " << i + 1;
        }
    }
}

}  // namespace
}  // namespace sarvel
