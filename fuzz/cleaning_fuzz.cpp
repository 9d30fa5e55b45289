// The grid-indexed vertex merging and crossing removal against their
// exhaustive versions, on small wireframes built from the input: vertices on
// a coarse lattice (so that points coincide, edges repeat and segments
// cross), with occasional non-finite and huge coordinates, and tolerances
// from a short list of ordinary and awkward values.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "surface/crossing_removal.h"

namespace {

// A coordinate from one byte: mostly a quarter-step lattice, sometimes a value
// that the grids must leave to the exhaustive passes.
double coordinate(std::uint8_t b) {
    switch (b) {
        case 255: return std::numeric_limits<double>::quiet_NaN();
        case 254: return std::numeric_limits<double>::infinity();
        case 253: return 1e300;
        case 252: return 1e-310;
        default: return (static_cast<int>(b % 32) - 16) * 0.25 + (b >= 128 ? 1e-6 * (b % 7) : 0.0);
    }
}

bool same_bits(const sarvel::Point3& a, const sarvel::Point3& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    static constexpr double merge_tols[] = {0.1, 0.3, 1e-05, 0.0, 1.0, 0.25, -1.0, 1e-160};
    static constexpr double cross_tols[] = {1e-05, 0.05, 0.3, 0.0, 1e155};
    const double merge_tol = merge_tols[data[0] % 8];
    const double cross_tol = cross_tols[data[1] % 5];
    const std::size_t vertex_count = 2 + data[2] % 40;
    std::size_t pos = 3;
    std::vector<sarvel::Point3> vertices;
    while (vertices.size() < vertex_count && pos + 3 <= size) {
        vertices.push_back({coordinate(data[pos]), coordinate(data[pos + 1]), coordinate(data[pos + 2])});
        pos += 3;
    }
    if (vertices.size() < 2) return 0;

    const sarvel::DeduplicatedVertices fast = sarvel::deduplicate_vertices_obj2stl(vertices, merge_tol);
    const sarvel::DeduplicatedVertices plain = sarvel::deduplicate_vertices_obj2stl_exhaustive(vertices, merge_tol);
    if (fast.idx_map != plain.idx_map || fast.verts.size() != plain.verts.size()) std::abort();
    for (std::size_t j = 0; j < fast.verts.size(); ++j) {
        if (!same_bits(fast.verts[j], plain.verts[j])) std::abort();
    }

    // The rest are edges (at most 256), each of two bytes; a first byte of 224
    // or more repeats an earlier edge (reversed for odd bytes), so that copies
    // interleave with other edges.
    std::vector<sarvel::MergedEdge> edges;
    for (; pos + 2 <= size && edges.size() < 256; pos += 2) {
        if (data[pos] >= 224 && !edges.empty()) {
            const sarvel::MergedEdge e = edges[edges.size() - 1 - data[pos + 1] % edges.size()];
            edges.push_back(data[pos] % 2 ? sarvel::MergedEdge{e[1], e[0]} : e);
        } else {
            edges.push_back({data[pos] % vertices.size(), data[pos + 1] % vertices.size()});
        }
    }
    const auto fast_kept = sarvel::remove_crossing_edges_keep_horizontal_obj2stl(edges, vertices, cross_tol);
    const auto plain_kept = sarvel::remove_crossing_edges_keep_horizontal_obj2stl_exhaustive(edges, vertices, cross_tol);
    if (fast_kept != plain_kept) std::abort();
    return 0;
}
