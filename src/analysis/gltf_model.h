#pragma once
// The dome as a binary glTF model: the analysed surface coloured by triangle
// type, the wireframe as lines, turned upright for glTF's Y-up frame.

#include <array>
#include <string>
#include <vector>

#include "analysis/statl.h"
#include "common/obj_reader.h"
#include "formats/gltf.h"
#include "common/rgb.h"

namespace sarvel {

// Takes a colour of the type-coloured PLY (8-bit sRGB); gives the same colour
// as glTF's linear RGBA base colour factor (the sRGB curve undone, alpha 1).
std::array<double, 4> gltf_base_color(const Rgb& color);

// Takes the analysed triangles with their grouping and the wireframe the
// surface was built from. Gives the model:
//   root node "Kupola", rotated -90 degrees about X so the Z-up dome stands in
//   glTF's Y-up frame; coordinates stay as computed, in metres;
//   node and mesh "Povrsina": one flat-shaded primitive per type in ascending
//   type order, holding that type's triangles in facet order with their
//   corners as given, material "TIP_t" (double-sided, base colour the type's
//   colour in the type-coloured PLY), extras {"tip": t, "broj_trouglova": count};
//   node and mesh "Ivice" (left out when the wireframe has no edges): the
//   wireframe's vertices rounded to float and its edges as lines, material
//   "IVICE" in near-black.
// Throws std::invalid_argument when the labels do not match the triangles or an
// edge names a vertex that does not exist.
GltfModel dome_gltf_model(const AnalysisResult& analysis, const ObjWireframe& wireframe);

// Writes dome_gltf_model as a binary glTF file at path, created or replaced as
// one whole. Throws GltfError naming path when the input cannot make a model,
// FileError when the file cannot be written; a failure leaves path untouched.
void export_gltf_model(const std::string& path, const AnalysisResult& analysis, const ObjWireframe& wireframe);

// Takes the OBJ path; gives the model's path, its extension replaced by ".glb".
std::string gltf_model_path(const std::string& obj_path);

}  // namespace sarvel
