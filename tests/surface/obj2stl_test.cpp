/*
 * Runs the OBJ-to-STL stage as a whole and checks its console text, its failure text and the
 * facets of the written file. run_stage captures one run, and console builds the seven lines of a
 * successful run, so a test of an early failure compares with a prefix of that list. The tests put
 * the default dome or a few lines of OBJ text into a temporary directory, run the stage there and
 * read the STL back. The dome's 156 facets are also counted by assimp and admesh where those are
 * installed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sstream>

#include "common/file_io.h"
#include "dome/spirals.h"
#include "dome/wireframe.h"
#include "formats/stl.h"
#include "support/test_support.h"
#include "surface/obj2stl.h"

namespace sarvel {
namespace {

using Corners = std::array<Point3f, 3>;

// The lines are kept for a failed run too, so a test can tell how far the stage got before it
// threw.
struct StageRun {
    std::vector<std::string> lines;  // console lines, without their line feeds
    std::string failure;             // what() of the failure, empty when the stage succeeded
};

StageRun run_stage(const std::string& obj_path, const std::string& stl_path) {
    StageRun run;
    ::testing::internal::CaptureStdout();
    // The exception must not leave this function: GetCapturedStdout below ends the capture, and a
    // capture left open would abort the next CaptureStdout.
    try {
        obj2stl_main_function(obj_path, stl_path);
    } catch (const std::exception& e) {
        run.failure = e.what();
        // An exception with no text would otherwise look like success, since callers take an empty
        // failure to mean that nothing was thrown.
        if (run.failure.empty()) run.failure = "(empty text)";
    }
    std::istringstream out(::testing::internal::GetCapturedStdout());
    for (std::string line; std::getline(out, line);) run.lines.push_back(line);
    return run;
}

// The counts come in printing order: vertices and edges read, vertices after merging, edges after
// remapping, crossing edges removed, triangles found. The order of the lines matters as well,
// because the failure tests cut this list after one, three or six lines.
std::vector<std::string> console(const std::string& obj_path, std::size_t n, std::size_t e, std::size_t m,
                                 std::size_t r, std::size_t x, std::size_t t, const std::string& stl_path) {
    return {"🔍 Učitavanje OBJ: " + obj_path,
            "📌 Učitano " + std::to_string(n) + " vrhova i " + std::to_string(e) + " linija.",
            "🔄 Eliminisano na " + std::to_string(m) + " jedinstvenih vrhova.",
            "🔄 Preslikani ivice na deduplicirane vrhove: " + std::to_string(r) + " linija.",
            "🧹 Uklonjeno " + std::to_string(x) + " ukrštenih linija.",
            "🔺 Pronađeno " + std::to_string(t) + " trouglova.",
            "✅ Snimljen STL: " + stl_path};
}

// The two spiral families differ only in the direction argument, 1 against -1.
// ComputingInMemoryGivesTheFileStagesSurface repeats these arguments, so a change here must be
// made there too.
std::string write_default_dome(const testing::TempDir& dir) {
    const SpiralFamily r = generate_spiral_ellipse(12, 12, 4.0, 4.0, 5.0, 1, {3.0, 0.0});
    const SpiralFamily l = generate_spiral_ellipse(12, 12, 4.0, 4.0, 5.0, -1, {3.0, 0.0});
    const std::string path = dir.file("sarvel_dunak_ellipse.obj");
    generate_wireframe_from_intersections_cut(path, r, l, find_intersections(r, l, 0.02).second, 2.0);
    return path;
}

// Widening float to double is exact, so the geometry checks work on precisely the coordinates
// stored in the STL.
Point3 as_double(const Point3f& p) { return {p.x, p.y, p.z}; }

TEST(Obj2Stl, DefaultDome) {
    testing::TempDir dir;
    const std::string obj = write_default_dome(dir);
    const std::string stl = dir.file("sarvel_dunak_ellipse.stl");
    const StageRun run = run_stage(obj, stl);
    ASSERT_EQ(run.failure, "");
    // Merging takes 192 vertices down to 85, and the 24 edges whose ends merged into one vertex
    // are dropped: 360 - 24 = 336. Repeated edges are still in that count.
    EXPECT_EQ(run.lines, console(obj, 192, 360, 85, 336, 0, 156, stl));

    // Read now, because the second run below writes to the same path and replaces this content.
    const std::string bytes = testing::slurp(stl);
    const std::vector<StlFacet> facets = read_stl(stl);
    ASSERT_EQ(facets.size(), 156u);

    // Every facet faces away from the centroid of the distinct corners, and a
    // shared corner has the same float coordinates in every facet.
    std::vector<Point3f> corners;
    for (const StlFacet& f : facets) {
        for (const Point3f& c : f.corners) {
            // The comparison is exact, without a tolerance. A corner that differed in its last bit
            // between two facets would be counted twice and push the total above 85, the number of
            // merged vertices.
            if (std::find(corners.begin(), corners.end(), c) == corners.end()) corners.push_back(c);
        }
    }
    EXPECT_EQ(corners.size(), 85u);
    Point3 centroid;
    for (const Point3f& c : corners) centroid = centroid + as_double(c);
    centroid = centroid / static_cast<double>(corners.size());
    for (std::size_t i = 0; i < facets.size(); ++i) {
        const Point3 a = as_double(facets[i].corners[0]), b = as_double(facets[i].corners[1]),
                     c = as_double(facets[i].corners[2]);
        // The cross product is the facet's normal by its winding, and the vector from the centroid
        // to the facet's centre points outward. Demanding more than zero also rejects facets
        // without area, whose normal is zero.
        EXPECT_GT(dot(cross(b - a, c - a), ((a + b) + c) / 3.0 - centroid), 0.0) << "facet " << i;
    }

    // The same input gives the same file, byte for byte.
    const StageRun again = run_stage(obj, stl);
    ASSERT_EQ(again.failure, "");
    EXPECT_EQ(testing::slurp(stl), bytes);
}

// The computing part alone, on the wireframe in memory, sends the stage's
// middle lines to its sink and gives the STL's facets, corner for corner.
TEST(Obj2Stl, ComputingInMemoryGivesTheFileStagesSurface) {
    testing::TempDir dir;
    const std::string obj = write_default_dome(dir);
    const std::string stl = dir.file("sarvel_dunak_ellipse.stl");
    const StageRun run = run_stage(obj, stl);
    ASSERT_EQ(run.failure, "");

    // These must be the arguments of write_default_dome. The file route passes the coordinates
    // through OBJ text and this one does not, so the exact comparison below also shows that the
    // text loses nothing that survives rounding to float.
    const SpiralFamily r = generate_spiral_ellipse(12, 12, 4.0, 4.0, 5.0, 1, {3.0, 0.0});
    const SpiralFamily l = generate_spiral_ellipse(12, 12, 4.0, 4.0, 5.0, -1, {3.0, 0.0});
    std::vector<std::string> lines;
    const SurfaceResult surface = compute_surface(wireframe_cut(r, l, find_intersections(r, l, 0.02).second, 2.0),
                                                  obj, [&](std::string_view line) { lines.emplace_back(line); });
    // The first and last console lines, which name the OBJ read and the STL saved, belong to the
    // file stage alone; the five between them must match the sink's.
    EXPECT_EQ(lines, std::vector<std::string>(run.lines.begin() + 1, run.lines.end() - 1));
    const std::vector<StlFacet> facets = read_stl(stl);
    const std::vector<Corners> triangles = surface_float_triangles(surface);
    ASSERT_EQ(triangles.size(), facets.size());
    for (std::size_t i = 0; i < facets.size(); ++i) EXPECT_EQ(triangles[i], facets[i].corners) << i;

    // The flag is set before the call, so the computation has to notice it and throw instead of
    // returning a surface.
    const StopFlag stop{true};
    EXPECT_THROW(compute_surface(surface.wireframe, obj, [](std::string_view) {}, &stop), RunStopped);
}

// Runs the stage on OBJ text; gives the console lines and the facets written.
struct Written {
    StageRun run;
    std::vector<StlFacet> facets;
};

// The temporary directory lasts only as long as this call, so the facets are read here and
// returned by value.
Written run_on_text(const std::string& obj_text) {
    testing::TempDir dir;
    const std::string obj = dir.file("w.obj");
    const std::string stl = dir.file("w.stl");
    testing::spit(obj, obj_text);
    Written w{run_stage(obj, stl), {}};
    // An ASSERT macro cannot be used in a function that returns a value, hence the separate test
    // before the STL is read.
    EXPECT_EQ(w.run.failure, "");
    if (w.run.failure.empty()) w.facets = read_stl(stl);
    // Each line is cut where the directory path begins, so the loading and saving lines shrink to
    // their fixed prefixes. That is what console gives for empty paths.
    for (std::string& line : w.run.lines) {
        // Keep only the part after the paths so that cases can compare lines.
        if (line.find(dir.path().string()) != std::string::npos) line = line.substr(0, line.find(dir.path().string()));
    }
    return w;
}

TEST(Obj2Stl, SmallSurfaces) {
    const Point3f p0{0, 0, 0}, p1{1, 0, 0}, p2{0, 1, 0}, p3{0, 0, 1}, q2{1, 1, 0}, q3{0, 1, 0};
    const std::string tetra = "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 1\nl 1 2 3 1 4 2\nl 3 4\n";
    // In the square, four sides and two diagonals make six edges; the crossing removes 2-4, the
    // later diagonal, and two triangles remain on 1-3. In the duplicates case, vertex 4 lies 0.01
    // from vertex 1 and merges into it: edge 1-4 collapses and 4-2 becomes a repeat of 1-2, so
    // seven edges become six but give one triangle.
    const struct {
        const char* name;
        std::string obj;
        std::vector<std::size_t> counts;  // N, E, M, R, X, T
        std::vector<Corners> facets;
    } cases[] = {
        {"tetrahedron", tetra, {4, 6, 4, 6, 0, 4}, {{p0, p2, p1}, {p0, p1, p3}, {p0, p3, p2}, {p1, p2, p3}}},
        {"flat square, later diagonal removed",
         "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nl 1 2 3 4 1\nl 1 3\nl 2 4\n",
         {4, 6, 4, 6, 1, 2},
         {{p0, p1, q2}, {p0, q2, q3}}},
        {"single triangle", "v 0 0 0\nv 1 0 0\nv 0 1 0\nl 1 2 3 1\n", {3, 3, 3, 3, 0, 1}, {{p0, p1, p2}}},
        {"single triangle, unused vertex above", "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 5\nl 1 2 3 1\n",
         {4, 3, 4, 3, 0, 1}, {{p0, p2, p1}}},
        {"single triangle, unused vertex below", "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 -5\nl 1 2 3 1\n",
         {4, 3, 4, 3, 0, 1}, {{p0, p1, p2}}},
        {"collinear corners", "v 0 0 0\nv 1 0 0\nv 2 0 0\nv 0 0 5\nl 1 2\nl 2 3\nl 3 1\n", {4, 3, 4, 3, 0, 1},
         {{p0, p1, {2, 0, 0}}}},
        {"duplicate, reversed and collapsing edges",
         "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 0.01 0 0\nl 1 2 3 1\nl 2 1\nl 3 2\nl 1 4\nl 4 2\n",
         {4, 7, 3, 6, 0, 1},
         {{p0, p1, p2}}},
        {"vertices only", "v 0 0 0\nv 1 0 0\nv 0 1 0\n", {3, 0, 3, 0, 0, 0}, {}},
        {"nothing at all", "# empty\n", {0, 0, 0, 0, 0, 0}, {}},
    };
    for (const auto& c : cases) {
        const Written w = run_on_text(c.obj);
        const auto& k = c.counts;
        EXPECT_EQ(w.run.lines, console("", k[0], k[1], k[2], k[3], k[4], k[5], "")) << c.name;
        ASSERT_EQ(w.facets.size(), c.facets.size()) << c.name;
        for (std::size_t i = 0; i < c.facets.size(); ++i) {
            EXPECT_EQ(w.facets[i].corners, c.facets[i]) << c.name << ", facet " << i;
            EXPECT_EQ(w.facets[i].attribute, 0) << c.name;
        }
    }
}

TEST(Obj2Stl, CornersAreRoundedToFloat) {
    // None of these decimals is exact in binary, so the double and the float nearest to 0.1
    // differ. The expected corners use float literals because the STL holds floats.
    const Written w = run_on_text("v 0.1 0.2 0.3\nv 1.1 0.2 0.3\nv 0.1 1.2 0.3\nl 1 2 3 1\n");
    ASSERT_EQ(w.facets.size(), 1u);
    EXPECT_EQ(w.facets[0].corners, (Corners{{{0.1f, 0.2f, 0.3f}, {1.1f, 0.2f, 0.3f}, {0.1f, 1.2f, 0.3f}}}));
}

TEST(Obj2Stl, BadInputFailsAndLeavesTheStlAlone) {
    const std::string three = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";
    // Malformed records stop the reading, after one line. Indices are checked only when edges are
    // remapped, after merging, so a bad index fails after three lines. "red 4" is the text line
    // after the three good vertices, while "linija 2" counts edges, not text lines.
    const struct {
        const char* name;
        std::string obj;  // empty: no OBJ file at all
        std::size_t lines_printed;
        std::size_t raw_edges;  // as reported on the second line
        const char* needle;
    } cases[] = {
        {"missing OBJ", "", 1, 0, "w.obj"},
        {"vertex with two coordinates", three + "v 1 2\n", 1, 0, "red 4"},
        {"vertex with four coordinates", three + "v 1 2 3 4\n", 1, 0, "red 4"},
        {"coordinate not a number", "v 0 0 0\nv 1 O 0\n", 1, 0, "'O'"},
        {"texture index in a polyline", three + "l 1/1 2\n", 1, 0, "1/1"},
        {"index 0", three + "l 1 2\nl 0 1\n", 3, 2, "linija 2"},
        {"negative index", three + "l -1 2\n", 3, 1, "vrh -1"},
        {"index above the vertex count", three + "l 1 2 3 4\n", 3, 3, "vrh 4"},
    };
    for (const auto& c : cases) {
        testing::TempDir dir;
        const std::string obj = dir.file("w.obj");
        const std::string stl = dir.file("w.stl");
        if (!c.obj.empty()) testing::spit(obj, c.obj);
        // A file is already in place, so the last check of the loop can show that a failed run
        // neither truncates nor replaces it.
        testing::spit(stl, "earlier file");
        const StageRun run = run_stage(obj, stl);
        EXPECT_NE(run.failure.find(obj), std::string::npos) << c.name << ": " << run.failure;
        EXPECT_NE(run.failure.find(c.needle), std::string::npos) << c.name << ": " << run.failure;
        // Only the first lines_printed entries are compared, so the zeros stand for counts that
        // the stage never reaches.
        const auto all = console(obj, 3, c.raw_edges, 3, 0, 0, 0, stl);
        EXPECT_EQ(run.lines, std::vector<std::string>(all.begin(), all.begin() + c.lines_printed)) << c.name;
        EXPECT_EQ(testing::slurp(stl), "earlier file") << c.name;
    }
}

TEST(Obj2Stl, UnwritableStlFailsAfterSixLines) {
    testing::TempDir dir;
    const std::string obj = dir.file("w.obj");
    // The parent directory does not exist, so the failure comes at writing, when everything but
    // the final "saved" line has been printed.
    const std::string stl = dir.file("no_such_dir/w.stl");
    testing::spit(obj, "v 0 0 0\nv 1 0 0\nv 0 1 0\nl 1 2 3 1\n");
    const StageRun run = run_stage(obj, stl);
    EXPECT_NE(run.failure.find(stl), std::string::npos) << run.failure;
    const auto all = console(obj, 3, 3, 3, 3, 0, 1, stl);
    EXPECT_EQ(run.lines, std::vector<std::string>(all.begin(), all.begin() + 6));
}

using testing::command_output;
using testing::number_after;

TEST(Obj2Stl, IndependentReadersSeeEveryFacet) {
    const bool have_assimp = std::system("command -v assimp >/dev/null 2>&1") == 0;
    const bool have_admesh = std::system("command -v admesh >/dev/null 2>&1") == 0;
    // One tool is enough to run the test; each block below is entered only if its own tool was
    // found.
    if (!have_assimp && !have_admesh) GTEST_SKIP() << "neither assimp nor admesh is installed";
    testing::TempDir dir;
    const std::string obj = write_default_dome(dir);
    const std::string stl = dir.file("dome.stl");
    ASSERT_EQ(run_stage(obj, stl).failure, "");
    if (have_assimp) {
        const auto out = command_output("assimp info '" + stl + "' 2>&1");
        ASSERT_TRUE(out) << "assimp info failed";
        EXPECT_NE(out->find("STL_BINARY"), std::string::npos) << *out;
        EXPECT_EQ(number_after(*out, "Faces"), 156) << *out;
    }
    if (have_admesh) {
        // Only the checks of normal directions and values: the stored normals must
        // match the winding, and neighbouring facets must wind consistently.
        const auto out = command_output("admesh --normal-directions --normal-values '" + stl + "' 2>&1");
        ASSERT_TRUE(out) << "admesh failed";
        EXPECT_NE(out->find("Binary STL"), std::string::npos) << *out;
        EXPECT_EQ(number_after(*out, "Number of facets"), 156) << *out;
        // A count above zero would mean that admesh had to turn a facet to agree with its
        // neighbours.
        EXPECT_EQ(number_after(*out, "Facets reversed"), 0) << *out;
        EXPECT_EQ(number_after(*out, "Normals fixed"), 0) << *out;
    }
}

}  // namespace
}  // namespace sarvel
