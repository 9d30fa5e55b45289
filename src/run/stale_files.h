#pragma once
// Files left by an earlier run under this run's names: optional outputs (the
// fabrication pack with its parts, the glTF model, the structural check's
// files, the material plan and the build book) that this run did not write, older than
// the OBJ file it did write, so they belong to another design.

#include <string>
#include <vector>

namespace sarvel {

// Takes the OBJ path; gives the paths of every optional output a run with
// that OBJ may write, in the run's order.
std::vector<std::string> optional_output_paths(const std::string& obj_path);

// Takes the OBJ path and the absolute paths a run wrote; gives, as absolute
// paths in the run's order, the optional outputs that exist, are not among
// those written and were last changed before the OBJ file. Nothing when the
// OBJ file is missing; a file whose time cannot be read is left out.
std::vector<std::string> stale_output_files(const std::string& obj_path, const std::vector<std::string>& written);

// The log line of one stale file: "⚠️ Stariji fajl iz ranijeg proračuna: PATH".
std::string stale_file_line(const std::string& path);

}  // namespace sarvel
