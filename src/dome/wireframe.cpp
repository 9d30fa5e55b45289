/*
 * Builds the dome's line model from the two spiral families and writes it as OBJ text.
 * wireframe_cut drops the points below the cut, gives the rest new gapless numbers, and lets the
 * along-spiral and ring passes append lines through one shared lookup, which turns a spiral
 * position into its new number or -1. The passes append 1-based pairs, the wireframe holds 0-based
 * ones, and the row writers add the one back. The in-memory text and the saved file go through the
 * same row writers, so their records agree.
 */
#include "dome/wireframe.h"

#include <stdexcept>

#include "common/block_stream.h"
#include "common/file_io.h"
#include "common/number_format.h"

namespace sarvel {
namespace {

// Surviving index of key, or -1 when the key is absent or below the cut.
std::int64_t surviving(const IndexMap& index_map, const ValidPoints& valid_points, const PointKey& key) {
    // The global index is used directly as a position in valid_points, so that vector must hold
    // one entry for each key of index_map.
    const auto g = find_index(index_map, key);
    if (!g) return -1;
    return valid_points[static_cast<std::size_t>(*g)];
}

// Joins neighbouring spirals level by level. Unlike the along-spiral pass it never bridges a gap:
// if either end is missing, that line is left out. The level count comes from the first spiral, so
// the spirals of a family are taken to be equally long.
void connect_ring(char side, const SpiralFamily& spirals, const IndexMap& index_map,
                  const ValidPoints& valid_points, WireLines& lines) {
    if (spirals.empty()) return;
    const auto n = static_cast<std::int64_t>(spirals.size());
    const auto levels = static_cast<std::int64_t>(spirals[0].size());
    for (std::int64_t p = 0; p < levels; ++p) {
        for (std::int64_t s = 0; s < n; ++s) {
            const std::int64_t a = surviving(index_map, valid_points, {side, s, p});
            if (a < 0) continue;
            // The modulo closes the ring: with n = 4, spiral 3 is joined to spiral 0.
            const std::int64_t b = surviving(index_map, valid_points, {side, (s + 1) % n, p});
            if (b < 0) continue;
            lines.emplace_back(a + 1, b + 1);
        }
    }
}

}  // namespace

void connect_intersections(char side, const SpiralFamily& spirals, const IndexMap& index_map,
                           const ValidPoints& valid_points, WireLines& lines) {
    for (std::size_t s = 0; s < spirals.size(); ++s) {
        // Starting afresh for each spiral keeps the end of one from being joined to the start of
        // the next.
        std::int64_t previous = -1;
        for (std::size_t p = 0; p < spirals[s].size(); ++p) {
            const std::int64_t current = surviving(
                index_map, valid_points, {side, static_cast<std::int64_t>(s), static_cast<std::int64_t>(p)});
            if (current < 0) continue;
            // previous moves only on surviving points, so a line spans the missing ones: surviving
            // indices 4, -1, 7 along a spiral give the single line (5, 8).
            if (previous >= 0) lines.emplace_back(previous + 1, current + 1);
            previous = current;
        }
    }
}

void connect_horizontal_lines(const SpiralFamily& spirals_right, const SpiralFamily& spirals_left,
                              const IndexMap& index_map, const ValidPoints& valid_points, WireLines& lines) {
    connect_ring('R', spirals_right, index_map, valid_points, lines);
    connect_ring('L', spirals_left, index_map, valid_points, lines);
}

ObjWireframe wireframe_cut(const SpiralFamily& spirals_right, const SpiralFamily& spirals_left,
                           const IndexMap& index_map, double z_cut) {
    // Only an empty map is refused. A cut above every point passes and gives a wireframe without
    // vertices or edges.
    if (index_map.keys.empty()) {
        throw std::invalid_argument(
            "nije pronađena nijedna tačka preseka spirala, pa nema žičanog modela (proveri toleranciju preseka)");
    }
    // Global points rebuilt from the families, then the cut.
    const std::size_t count = index_map.keys.size();
    ObjWireframe wire;
    // Every entry starts as -1, so the loop below has to write only the survivors.
    ValidPoints valid_points(count, -1);
    std::int64_t survivors = 0;
    for (std::size_t g = 0; g < count; ++g) {
        const PointKey& key = index_map.keys[g];
        const SpiralFamily& family = key.side == 'R' ? spirals_right : spirals_left;
        // The key's spiral and point are not range-checked here, so the families must be the ones
        // index_map was built from.
        const Point3& point = family[static_cast<std::size_t>(key.spiral)][static_cast<std::size_t>(key.point)];
        if (point.z >= z_cut) {
            // The number handed out equals the position push_back is about to fill, which keeps
            // valid_points and vertices in step. With z_cut = 0 and heights 0.2, -0.1, 0.5 the
            // entries become 0, -1, 1. A point exactly at the cut stays.
            valid_points[g] = survivors++;
            wire.vertices.push_back(point);
        }
    }

    WireLines lines;
    // The order of these three calls is the order of the edges, and so of the line records in the
    // file.
    connect_intersections('R', spirals_right, index_map, valid_points, lines);
    connect_intersections('L', spirals_left, index_map, valid_points, lines);
    connect_horizontal_lines(spirals_right, spirals_left, index_map, valid_points, lines);
    wire.edges.reserve(lines.size());
    // Back to 0-based positions in wire.vertices: the line (5, 8) is stored as {4, 7}.
    for (const auto& [first, second] : lines) wire.edges.push_back({first - 1, second - 1});
    return wire;
}

namespace {

// Rows per formatted block: some 4 MiB of vertex rows, 1.5 MiB of line rows.
constexpr std::size_t ROWS_PER_BLOCK = 65536;

// Appends the vertex records of vertices [first, last).
void append_vertex_rows(std::string& out, const ObjWireframe& wireframe, std::size_t first, std::size_t last) {
    for (std::size_t k = first; k < last; ++k) {
        const Point3& v = wireframe.vertices[k];
        out.append("v ");
        append_xyz(out, v);
        out.push_back('\n');
    }
}

// Appends the line records of edges [first, last).
void append_line_rows(std::string& out, const ObjWireframe& wireframe, std::size_t first, std::size_t last) {
    for (std::size_t k = first; k < last; ++k) {
        out.append("l ");
        // OBJ numbers vertices from 1, so the edge {4, 7} is written as "l 5 8".
        append_int(out, wireframe.edges[k][0] + 1);
        out.push_back(' ');
        append_int(out, wireframe.edges[k][1] + 1);
        out.push_back('\n');
    }
}

}  // namespace

std::string wireframe_obj_text(const ObjWireframe& wireframe) {
    std::string out;
    // The sizes per row are estimates that save reallocations; longer rows still fit, because the
    // string grows.
    out.reserve(wireframe.vertices.size() * 64 + wireframe.edges.size() * 16);
    append_vertex_rows(out, wireframe, 0, wireframe.vertices.size());
    append_line_rows(out, wireframe, 0, wireframe.edges.size());
    return out;
}

void save_wireframe_obj(const std::string& filename, const ObjWireframe& wireframe, const StopFlag* stop) {
    OutputFile file = open_output(filename);
    format_and_write_blocks(
        file, wireframe.vertices.size(), ROWS_PER_BLOCK,
        [&](std::string& out, std::size_t first, std::size_t last) { append_vertex_rows(out, wireframe, first, last); },
        stop);
    // Line rows follow all vertex rows, as in the in-memory text.
    format_and_write_blocks(
        file, wireframe.edges.size(), ROWS_PER_BLOCK,
        [&](std::string& out, std::size_t first, std::size_t last) { append_line_rows(out, wireframe, first, last); },
        stop);
    // Catches a stop raised after the last block, while the output is still uncommitted.
    check_stop(stop);
    commit_output(file);
}

std::string wireframe_obj_text(const SpiralFamily& spirals_right, const SpiralFamily& spirals_left,
                               const IndexMap& index_map, double z_cut) {
    return wireframe_obj_text(wireframe_cut(spirals_right, spirals_left, index_map, z_cut));
}

void generate_wireframe_from_intersections_cut(const std::string& filename, const SpiralFamily& spirals_right,
                                               const SpiralFamily& spirals_left, const IndexMap& index_map,
                                               double z_cut, const StopFlag* stop) {
    save_wireframe_obj(filename, wireframe_cut(spirals_right, spirals_left, index_map, z_cut), stop);
}

}  // namespace sarvel
