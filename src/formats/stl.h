#pragma once
// Binary STL writing and STL reading (binary and ASCII).
//
// Binary layout: an 80-byte header, the facet count as a little-endian uint32,
// then 50 bytes per facet: normal, corner 1, corner 2, corner 3 (each three
// little-endian float32) and a little-endian uint16 attribute word.

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "common/output_hold.h"
#include "common/point3.h"

namespace sarvel {

struct StlError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// One facet: three corners in stored order and the 16-bit attribute word.
struct StlFacet {
    std::array<Point3f, 3> corners;
    std::uint16_t attribute = 0;
};

inline bool operator==(const StlFacet& a, const StlFacet& b) {
    return a.corners == b.corners && a.attribute == b.attribute;
}

// The normal written for a facet with corners c1, c2, c3: the cross product
// (c2 - c1) x (c3 - c1), computed in double from the float corners, divided by
// its length sqrt((x*x + y*y) + z*z) and rounded to float. A facet whose cross
// product has length 0 (zero area) or a length that is not finite gets the
// zero vector.
Point3f stl_facet_normal(const std::array<Point3f, 3>& corners);

// Encodes facets as binary STL: an 80-byte header that does not begin with
// "solid", the little-endian facet count, then per facet the unit normal of its
// corners (stl_facet_normal), the three corners and the attribute. Throws
// StlError when there are more facets than a uint32 count can hold.
std::string encode_stl(const std::vector<StlFacet>& facets);

// Writes facets as a binary STL file at path, creating or replacing it; the
// whole file is encoded first and then written at once (or, with a hold, kept
// there uncommitted). Throws FileError when the file cannot be written.
void write_stl(const std::string& path, const std::vector<StlFacet>& facets, OutputHold* hold = nullptr);

// Decodes STL data; facets in file order, corners in stored order.
// Data whose size is exactly 84 + 50 * (the count at byte 80) is binary, even
// when its header begins with "solid"; the attribute words are kept. Otherwise
// text that begins with "solid" (no control bytes but white space) is read as
// ASCII STL: "solid name", facets of "facet normal nx ny nz", "outer loop",
// three times "vertex x y z", "endloop", "endfacet", then "endsolid name";
// several solids may follow one another. Each number is read as the nearest
// float; normals are read and dropped, attributes are 0. Anything else, a
// truncated file or a count that does not match the size throws StlError
// naming source (and the line, for ASCII).
std::vector<StlFacet> decode_stl(std::string_view data, const std::string& source);

// Reads the STL file at path; throws FileError or StlError.
std::vector<StlFacet> read_stl(const std::string& path);

}  // namespace sarvel
