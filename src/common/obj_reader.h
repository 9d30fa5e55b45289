#pragma once
// The one reader of wireframe OBJ files, shared by the tube, surface and line
// stages. It splits the text into lines (a line feed, a carriage return with a
// line feed, or a lone carriage return ends a line), keeps only lines that begin
// with "v " or "l " exactly, trims them and splits them at runs of white space.
// Numbers are read by the common number reading; a failure names the file and
// line. The stages differ only in the two policies below.

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "common/point3.h"
#include "common/stop.h"

namespace sarvel {

struct ObjError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// How many fields a vertex record may have.
enum class VertexFields {
    exactly_three,   // "v x y z" and nothing else
    at_least_three,  // further fields after z are ignored
};

// What a line record yields.
enum class LineRecords {
    first_segment,   // the first two vertex numbers (required), further fields ignored
    whole_polyline,  // every vertex number is read; consecutive pairs give edges
};

// Vertices in file order, and edges as 0-based signed vertex positions (the
// file's vertex numbers less one), in file order, not yet checked against the
// number of vertices.
struct ObjWireframe {
    std::vector<Point3> vertices;
    std::vector<std::array<std::int64_t, 2>> edges;
};

// Parses OBJ text. source names the text in failure messages (usually the path).
ObjWireframe parse_obj_text(std::string_view text, const std::string& source, VertexFields vertex_fields,
                            LineRecords line_records);

// Reads and parses the OBJ file at path, piece by piece; throws FileError or
// ObjError, and RunStopped when stop is set before a piece is read.
ObjWireframe read_obj_file(const std::string& path, VertexFields vertex_fields, LineRecords line_records,
                           const StopFlag* stop = nullptr);

// Checks a 0-based vertex position taken from edge number edge_number (from 0)
// against the vertex count and returns it; throws ObjError naming the file, the
// edge and the vertex number otherwise.
std::size_t checked_vertex_position(std::int64_t position, std::size_t vertex_count, std::size_t edge_number,
                                    const std::string& source);

}  // namespace sarvel
