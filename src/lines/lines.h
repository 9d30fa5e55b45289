#pragma once
// Line drawing export: the wireframe OBJ file's line records as DXF lines.

#include <string>

#include "common/obj_reader.h"
#include "common/output_hold.h"
#include "common/stop.h"

namespace sarvel {

// Reads the wireframe OBJ file at filename: vertices in file order and, per
// line record, its first two vertex numbers as 0-based positions (not yet
// checked against the vertex count, so a record may name later vertices).
// A vertex record needs at least three coordinates (further numbers are
// ignored); a line record at least two whole numbers (further ones ignored).
// Throws FileError or ObjError naming the file and line, and RunStopped when
// stop is set while the file is read.
ObjWireframe read_obj_vertices_and_lines(const std::string& filename, const StopFlag* stop = nullptr);

// Takes the OBJ path; gives the line drawing's path: its last-dot stem + ".dxf".
std::string line_dxf_path(const std::string& obj_file);

// Writes the wireframe at obj_file as an R2010 DXF drawing of one LINE per
// line record, in record order, at last_dot_stem(obj_file) + ".dxf", then prints
// "✅ Sačuvan: " and that path. A vertex number out of range (above the
// vertex count, or 0 and below) fails before anything is written, as does a
// path whose DXF name would be the OBJ file itself. A set stop flag ends it
// with RunStopped before the drawing is written. With a hold, the console line
// and the finished drawing are kept there instead.
void obj2dxf_main_function(const std::string& obj_file, const StopFlag* stop = nullptr, OutputHold* hold = nullptr);

}  // namespace sarvel
