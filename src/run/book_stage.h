#pragma once
// The build book's stages in the run: the workshop parts (from the
// fabrication stage's pack, or built in memory when that stage did not run),
// the material plan with its two files, and what the book's pages are made of.
// The book itself is drawn by a writer the caller hands to the run, so the run
// stays free of any drawing toolkit.

#include <functional>
#include <string>
#include <vector>

#include "analysis/statl.h"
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

// Takes the run's workshop and the book's settings; gives its pack, parts and
// summary with the plan made from its cut lengths. Writes nothing. Throws
// std::invalid_argument when a strut part is left nothing to cut
// (check_cut_lengths), and as make_material_plan does.
BookMaterial book_material(const Workshop& workshop, const PlanSettings& settings);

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
};

}  // namespace sarvel
