#pragma once
// Files left by an earlier run under this run's names: optional outputs (the
// fabrication pack with its parts, the glTF model, the structural check's
// files, the material plan and the build book) that this run did not write, older than
// the OBJ file it did write, so they belong to another design.

#include <string>
#include <vector>

#include "run/form.h"

namespace sarvel {

// Takes the parsed form; gives the path of every file its run writes, in the
// run's order (the eight files, then the optional outputs asked for).
std::vector<std::string> run_output_paths(const RunParameters& p);

// Takes the OBJ path; gives the path of every file a run with that OBJ may
// write, the OBJ first.
std::vector<std::string> every_output_path(const std::string& obj_path);

// Throws FieldError naming the file name field when a file this run would
// write exists and is a file of another design in the same folder: a design
// whose OBJ is there and whose run writes that path under another of its
// names (dome_nest.dxf is the line drawing of dome_nest and the panel layout
// of dome). The text names the file and the other design.
void check_other_designs(const RunParameters& p);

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
