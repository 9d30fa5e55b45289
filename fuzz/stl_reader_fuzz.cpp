// The STL reader: any bytes either decode or fail with StlError; what decodes
// encodes as binary STL and decodes again to the same corners and attributes.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "formats/stl.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const auto facets = sarvel::decode_stl(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.stl");
        const auto again = sarvel::decode_stl(sarvel::encode_stl(facets), "again.stl");
        if (again.size() != facets.size()) std::abort();
        for (std::size_t k = 0; k < facets.size(); ++k) {
            if (std::memcmp(&facets[k].corners, &again[k].corners, sizeof facets[k].corners) != 0 ||
                facets[k].attribute != again[k].attribute) {
                std::abort();
            }
        }
    } catch (const sarvel::StlError&) {
    }
    return 0;
}
