/*
 * Checks the STL writer and reader against each other and against byte offsets worked out by hand.
 * The layout test decodes encode_stl output with its own field readers, so an error shared by
 * encoder and decoder cannot cancel out. A table of corner sets fixes the facet normal, including
 * degenerate and extreme ones. The reader tests cover binary, ASCII and malformed input, whose
 * errors must carry the source name, and the file tests work in a temporary directory.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "common/file_io.h"
#include "formats/stl.h"
#include "support/test_support.h"

namespace sarvel {
namespace {

using Corners = std::array<Point3f, 3>;

// Little-endian field readers, written independently of the codec.
std::uint32_t u32_at(const std::string& s, std::size_t at) {
    // The unsigned char step keeps a byte of 0x80 or more from sign-extending over the higher
    // bytes where char is signed. The caller must make sure that at + 3 is inside the string.
    return static_cast<std::uint32_t>(static_cast<unsigned char>(s[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + 3])) << 24;
}

float f32_at(const std::string& s, std::size_t at) {
    const std::uint32_t bits = u32_at(s, at);
    float f;
    // Copying the bytes reinterprets the bits without breaking the aliasing rules, as a pointer
    // cast would.
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

Point3f point_at(const std::string& s, std::size_t at) { return {f32_at(s, at), f32_at(s, at + 4), f32_at(s, at + 8)}; }

// Equality alone would let -0.0 pass for 0.0, so the sign is compared too. A NaN never equals
// itself, so a NaN coordinate fails even against NaN.
void expect_same_bits(const Point3f& got, const Point3f& want, const std::string& what) {
    for (auto [g, w] : {std::pair{got.x, want.x}, {got.y, want.y}, {got.z, want.z}}) {
        EXPECT_TRUE(g == w && std::signbit(g) == std::signbit(w)) << what << ": " << g << " != " << w;
    }
}

const std::string SOURCE = "mreza.stl";

TEST(StlWriter, BinaryLayout) {
    const std::vector<StlFacet> facets = {
        {{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}}, 0x1234},
        {{{{0.5f, -2.25f, 3e-7f}, {1e20f, 7, -0.0f}, {1, 1, 1}}}, 0},
    };
    const std::string data = encode_stl(facets);
    // An 80-byte header and a 4-byte count, then 50 bytes per facet: 12 for the normal, 36 for the
    // corners, 2 for the attribute. Two facets make 184. This stops the test on a mismatch because
    // the reads below rely on these offsets.
    ASSERT_EQ(data.size(), 84u + 2 * 50u);
    // Many readers take a leading "solid" as the mark of an ASCII file.
    EXPECT_NE(data.substr(0, 5), "solid");
    EXPECT_EQ(u32_at(data, 80), 2u);
    for (std::size_t i = 0; i < facets.size(); ++i) {
        // The second facet starts at 134, so its corners are at 146, 158 and 170.
        const std::size_t at = 84 + 50 * i;
        expect_same_bits(point_at(data, at), stl_facet_normal(facets[i].corners), "normal");
        for (std::size_t k = 0; k < 3; ++k) expect_same_bits(point_at(data, at + 12 + 12 * k), facets[i].corners[k], "corner");
    }
    // The attribute 0x1234 is stored low byte first, right after the twelve floats.
    EXPECT_EQ(static_cast<unsigned char>(data[84 + 48]), 0x34);
    EXPECT_EQ(static_cast<unsigned char>(data[84 + 49]), 0x12);
    // The loop compares normals with stl_facet_normal itself, so a fixed value is needed to catch
    // an error in that function.
    expect_same_bits(point_at(data, 84), {0, 0, 1}, "normal of the first facet");

    const std::string empty = encode_stl({});
    EXPECT_EQ(empty.size(), 84u);
    EXPECT_EQ(u32_at(empty, 80), 0u);
}

TEST(StlWriter, NormalIsTheUnitNormalOfTheFloatCorners) {
    // The slanted case has edges (1,0,0) and (0,1,1), whose cross product (0,-1,1) has length
    // sqrt(2).
    const float inv_sqrt2 = static_cast<float>(1.0 / std::sqrt(2.0));
    const float inf = std::numeric_limits<float>::infinity();
    // Swapping two corners flips the normal, and corners that give no usable direction expect the
    // zero vector, not NaN.
    const struct {
        const char* name;
        Corners corners;
        Point3f normal;
    } cases[] = {
        {"counter-clockwise in xy", {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}}, {0, 0, 1}},
        {"clockwise in xy", {{{0, 0, 0}, {0, 1, 0}, {1, 0, 0}}}, {0, 0, -1}},
        {"in xz", {{{0, 0, 0}, {2, 0, 0}, {0, 0, 3}}}, {0, -1, 0}},
        {"slanted", {{{0, 0, 0}, {1, 0, 0}, {0, 1, 1}}}, {0, -inv_sqrt2, inv_sqrt2}},
        // Huge and tiny corners would overflow or underflow a float cross product.
        {"huge", {{{0, 0, 0}, {1e30f, 0, 0}, {0, 1e30f, 0}}}, {0, 0, 1}},
        {"tiny", {{{0, 0, 0}, {1e-30f, 0, 0}, {0, 1e-30f, 0}}}, {0, 0, 1}},
        {"collinear", {{{1, 1, 1}, {2, 2, 2}, {4, 4, 4}}}, {0, 0, 0}},
        {"one point", {{{3, 4, 5}, {3, 4, 5}, {3, 4, 5}}}, {0, 0, 0}},
        {"infinite corner", {{{0, 0, 0}, {inf, 0, 0}, {0, 1, 0}}}, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        const Point3f n = stl_facet_normal(c.corners);
        EXPECT_FLOAT_EQ(n.x, c.normal.x) << c.name;
        EXPECT_FLOAT_EQ(n.y, c.normal.y) << c.name;
        EXPECT_FLOAT_EQ(n.z, c.normal.z) << c.name;
    }
}

TEST(StlFile, WriteThenReadGivesTheSameFacets) {
    // The smallest subnormal would turn into zero if the round trip flushed or rescaled values.
    const float denormal = std::numeric_limits<float>::denorm_min();
    const float big = std::numeric_limits<float>::max();
    const std::vector<std::vector<StlFacet>> meshes = {
        {},
        {{{{{0.1f, 0.2f, 0.3f}, {-0.0f, denormal, big}, {-big, 1e-38f, 12345.678f}}}, 0xFFFF}},
        {{{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}}, 0}, {{{{1, 1, 1}, {1, 1, 1}, {2, 2, 2}}}, 7},
         {{{{0, 1, 0}, {0, 0, 0}, {1, 0, 0}}}, 1}},
    };
    testing::TempDir dir;
    const std::string path = dir.file("m.stl");
    for (const auto& facets : meshes) {
        // Each mesh overwrites the one before it at the same path.
        write_stl(path, facets);
        EXPECT_EQ(testing::slurp(path).size(), 84 + 50 * facets.size());
        const std::vector<StlFacet> got = read_stl(path);
        ASSERT_EQ(got.size(), facets.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].attribute, facets[i].attribute);
            for (std::size_t k = 0; k < 3; ++k) expect_same_bits(got[i].corners[k], facets[i].corners[k], "corner");
        }
    }
}

TEST(StlReader, SizeConsistentDataIsBinaryEvenWithASolidHeader) {
    const std::vector<StlFacet> facets = {{{{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}}, 5}};
    std::string data = encode_stl(facets);
    // Only header bytes change: the length stays 134 and the count stays 1, so the size check must
    // win over the prefix.
    data.replace(0, 6, "solid ");
    EXPECT_EQ(decode_stl(data, SOURCE), facets);
}

TEST(StlReader, ReadsAsciiStl) {
    // Mixes CRLF and LF, tabs, exponents, a plus sign and bare decimal points, and puts a whole
    // facet on one line. The facets of both solids come back in one list.
    const std::string text =
        "solid  dome part one\r\n"
        "  facet normal 0 0 1\r\n"
        "    outer loop\r\n"
        "      vertex 0 0 0\r\n"
        "      vertex 1.0e+00 +2 -3.5E-1\r\n"
        "      vertex\t0.1 .5 7.\r\n"
        "    endloop\r\n"
        "  endfacet\r\n"
        "endsolid dome part one\r\n"
        "solid\n"
        "facet normal 0 0 0 outer loop vertex 9 8 7 vertex 6 5 4 vertex 3 2 1 endloop endfacet\n"
        "endsolid\n";
    // ASCII STL has no attribute field, so the expected value is 0.
    const std::vector<StlFacet> want = {
        {{{{0, 0, 0}, {1, 2, -0.35f}, {0.1f, 0.5f, 7}}}, 0},
        {{{{9, 8, 7}, {6, 5, 4}, {3, 2, 1}}}, 0},
    };
    EXPECT_EQ(decode_stl(text, SOURCE), want);
    // A solid without facets is valid, unlike the empty input below.
    EXPECT_TRUE(decode_stl("solid empty\nendsolid empty\n", SOURCE).empty());
}

TEST(StlReader, BadDataFailsWithAClearText) {
    const std::string facet = "facet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\nendloop\nendfacet\n";
    const std::string one_binary = encode_stl({{{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}}, 0}});
    std::string count_two = one_binary;
    // The low count byte now claims two facets, 184 bytes, while the data has 134.
    count_two[80] = 2;
    // Keeps the header, the count and 16 bytes of the facet, so even with the "solid" prefix the
    // error must be the one for truncated binary data.
    std::string solid_header_truncated = one_binary.substr(0, 100);
    solid_header_truncated.replace(0, 5, "solid");
    const struct {
        const char* name;
        std::string data;
        const char* needle;
    } cases[] = {
        {"empty", "", "prazan"},
        {"short text", "hello", "ne počinje sa 'solid'"},
        {"long text", std::string(200, 'x'), "ne počinje sa 'solid'"},
        {"short binary", one_binary.substr(70, 40), "40 bajtova"},
        {"truncated binary", one_binary.substr(0, 120), "najavljuje 1 trouglova"},
        {"count above the facets", count_two, "najavljuje 2 trouglova"},
        {"trailing byte", one_binary + '\0', "a fajl ima 135"},
        {"solid header, truncated", solid_header_truncated, "najavljuje 1 trouglova"},
        {"no endsolid", "solid x\n" + facet, "prekida"},
        {"two corners", "solid x\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nendloop\n", "red 6"},
        {"word for number", "solid x\n" + facet.substr(0, 43) + "vertex 0 y 0\n", "'y'"},
        {"comma decimal", "solid x\nfacet normal 0 0 1,5\n", "'1,5'"},
        {"number out of float range", "solid x\nfacet normal 0 0 1e60\n", "opsega"},
        {"stray word", "solid x\n" + facet + "facet normal 0 0 1\nouter ring\n", "red 10"},
    };
    for (const auto& c : cases) {
        try {
            decode_stl(c.data, SOURCE);
            ADD_FAILURE() << c.name << ": no failure";
        } catch (const StlError& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find(SOURCE), std::string::npos) << c.name << ": " << what;
            EXPECT_NE(what.find(c.needle), std::string::npos) << c.name << ": " << what;
        }
    }
}

TEST(StlFile, FileFailuresNameThePath) {
    testing::TempDir dir;
    const std::string missing = dir.file("nema.stl");
    EXPECT_THROW(read_stl(missing), FileError);
    // The subdirectory is not created here, so the file cannot be opened for writing.
    const std::string unwritable = dir.file("nema/m.stl");
    try {
        write_stl(unwritable, {});
        ADD_FAILURE() << "no failure";
    } catch (const FileError& e) {
        EXPECT_NE(std::string(e.what()).find(unwritable), std::string::npos) << e.what();
    }
}

}  // namespace
}  // namespace sarvel
