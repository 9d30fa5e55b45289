#pragma once
// The build book's stages in the run: the workshop parts (from the
// fabrication stage's pack, or built in memory when that stage did not run),
// the material plan with its two files, and what the book's pages are made of.
// The book itself is drawn by a writer the caller hands to the run, so the run
// stays free of any drawing toolkit.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "analysis/statl.h"
#include "common/stop.h"
#include "fabrication/pack.h"
#include "fabrication/parts.h"
#include "fabrication/summary.h"
#include "fabrication/workshop.h"
#include "plan/material_plan.h"
#include "run/book_writer.h"
#include "run/form.h"
#include "structure/structure_check.h"
#include "surface/obj2stl.h"

namespace sarvel {

// The parts and plan of a run's dome.
struct BookMaterial {
    FabricationPack pack;
    WorkshopParts parts;
    FabricationSummary summary;
    MaterialPlan plan;
    ConnectorSystem system;  // the hubs the parts are set back for
    Fasteners fasteners;     // counted from the system
};

// Takes the run's workshop, the book's settings, a stop flag or none and a
// sink for progress lines or none; gives its pack, parts and summary with the
// plan made from its cut lengths. Writes nothing. Throws
// std::invalid_argument when a strut part is left nothing to cut
// (check_cut_lengths), FieldError (plan_field_error) where
// make_material_plan throws std::invalid_argument, and RunStopped.
BookMaterial book_material(const Workshop& workshop, const PlanSettings& settings, const StopFlag* stop = nullptr,
                           const PlanProgress& progress = {});

// Takes the parsed form of a run with the book and a stop flag or none;
// works out the dome's parts in memory as the run will (set back for its
// connector system), throws std::invalid_argument when a strut part is left
// nothing to cut (check_cut_lengths), and throws FieldError
// naming the book's control at fault, with the numbers that decide, when
// the plan cannot be made (check_plan_fits). Writes nothing; a run calls it
// before its first file.
void check_book_fits(const RunParameters& p, const StopFlag* stop);

// The bytes the book's three files take at most for a lattice of n spirals
// of segs segments, for the free-space check (0 for no lattice).
std::int64_t estimate_book_bytes(std::int64_t n, std::int64_t segs);

// Writes NAME_plan.json and NAME_nest.dxf through the safe writer, logging
// "✅ Sačuvan: " + path after each (FileError on failure).
void write_plan_files(const MaterialPlan& plan, const PlanPaths& paths, const std::function<void(const std::string&)>& log);

// Takes the plan; gives its log lines: the recommended boards ("📏 Daske: 52 ×
// 3000 mm, otpad 8.1 %, dokazano najmanje", or the gap when not proven) and
// the sheets ("📐 Ploče: 4 × 1220x2440 mm, iskorišćenost 71.3 %").
std::vector<std::string> plan_log_lines(const MaterialPlan& plan);

// Everything the book's pages show.
struct BookContent {
    const RunParameters& params;
    const std::string& design_json;  // the form's design file text, embedded in the book
    const SurfaceResult& surface;
    const AnalysisResult& analysis;
    const BookMaterial& material;
    const StructureCheck* structure;  // null when the structural check did not run
    const StopFlag* stop = nullptr;   // looked at before each page
};

}  // namespace sarvel
