#pragma once
// The surface reconstruction stage: wireframe OBJ file in, outward-facing
// triangulated surface out as a binary STL file.

#include <string>

namespace sarvel {

// Reads the wireframe OBJ file at obj_path, merges its vertices (distance
// 0.1), remaps the edges, removes crossing edges (distance 1e-05), finds the
// triangles of the edge graph in ascending (a, b, c) order, turns them outwards
// from the centroid of the merged vertices and writes them, corners rounded to
// float, as the facets of a binary STL file at stl_path (created or replaced
// only at the very end). Prints the seven console lines of the stage on
// standard output. Throws FileError, ObjError or StlError; the console lines
// printed before a failure stay, and a failure leaves stl_path untouched.
void obj2stl_main_function(const std::string& obj_path, const std::string& stl_path);

}  // namespace sarvel
