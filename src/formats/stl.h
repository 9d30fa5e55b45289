#pragma once
// Binary STL writing and STL reading (binary and ASCII).

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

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

// Encodes facets as binary STL: an 80-byte header that does not begin with
// "solid", the little-endian facet count, then per facet the unit normal of its
// corners (zero for a facet of zero area), the three corners and the attribute.
std::string encode_stl(const std::vector<StlFacet>& facets);

// Writes facets as a binary STL file at path, creating or replacing it.
void write_stl(const std::string& path, const std::vector<StlFacet>& facets);

// Decodes STL data (binary or ASCII); facets in file order, corners in stored
// order. Throws StlError for data that is not a complete STL file.
std::vector<StlFacet> decode_stl(std::string_view data, const std::string& source);

// Reads the STL file at path; throws FileError or StlError.
std::vector<StlFacet> read_stl(const std::string& path);

}  // namespace sarvel
