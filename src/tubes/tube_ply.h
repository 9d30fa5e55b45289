#pragma once
// The tube PLY: all tubes written together as one single-colour ASCII PLY
// mesh, and the tube stage's driver.

#include <string>
#include <vector>

#include "common/output_hold.h"
#include "common/point3.h"
#include "common/stop.h"
#include "common/named_colors.h"
#include "tubes/tubes.h"

namespace sarvel {

// The tube PLY text: the twelve header lines, one row "x y z r g b" per vertex
// (coordinates in the shortest decimal form of the doubles, boja on every row),
// then one row "3 a b c" per triangle.
std::string tube_ply_text(const std::vector<Point3>& verts, const std::vector<TubeTriangle>& faces, Rgb boja);

// Writes tube_ply_text to filename, creating or replacing it; the text is
// formatted and written in large pieces, and the file takes its place only
// once complete. Throws FileError when the file cannot be written.
void sacuvaj_ply(const std::vector<Point3>& verts, const std::vector<TubeTriangle>& faces,
                 const std::string& filename, Rgb boja);

// Writes the PLY of the tubes with the given frames, radius and number of
// sides to filename: byte for byte the file that sacuvaj_ply writes for the
// mesh build_tube_mesh builds from the same edges, without holding that mesh.
// The rows are generated, formatted and written in large pieces; the file
// takes its place only once complete. Throws FileError when the file cannot
// be written, and RunStopped when stop is set before a block is written (the
// file at filename then stays as it was).
void save_tube_frames_ply(const std::vector<TubeFrame>& tubes, const std::string& filename, Rgb boja,
                          double radius = RADIUS, int segments = CYLINDER_SEGMENTS, const StopFlag* stop = nullptr);

// Takes the OBJ path; gives the tube PLY's path: its extension stem + ".ply".
std::string tube_ply_path(const std::string& obj_path);

// The stage driver: reads the wireframe OBJ file filename, builds every tube
// and writes them in the colour of color_index (1 to 10; any other index gives
// white) to the extension stem of filename followed by ".ply". Nothing is
// written unless reading and building succeed. Prints nothing. A set stop
// flag ends it with RunStopped at the next block, leaving the PLY as it was.
// With a hold, the finished PLY is kept there uncommitted.
void obj2ply_main_function(const std::string& filename, int color_index, const StopFlag* stop = nullptr,
                           OutputHold* hold = nullptr);

}  // namespace sarvel
