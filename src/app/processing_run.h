#pragma once
// The processing run: every stage in order, with one log line after each.
// Toolkit-free, so the window and the batch command share it.

#include <cstdint>
#include <functional>
#include <string>

#include "analysis/statl.h"
#include "app/form.h"
#include "surface/obj2stl.h"

namespace sarvel {

// Receives each log line of a run as soon as its step is done.
using LogSink = std::function<void(const std::string&)>;

// What a run computed, for the window's view and the extra outputs: the parsed
// form, the surface (wireframe, merged vertices, cleaned edges, outward
// triangles) and the analysis (the same triangles in single precision, in the
// same order, and their types).
struct RunResult {
    RunParameters params;
    std::string stl_file;
    SurfaceResult surface;
    AnalysisResult analysis;
};

// What a caller may change about how a run meets the machine; the defaults ask
// the system.
struct RunControl {
    // Free bytes in the folder of the given output path, -1 when unknown.
    std::function<std::int64_t(const std::string& path)> free_space;
};

// Runs all stages for the form. Logs "🔄 Generisanje spiralne kupole...", a line
// after each stage and "✅ Gotovo!"; any failure ends the run with one line
// "❌ Greška: " and its text. A lattice beyond the machine's memory, or whose
// estimated files exceed the free space of the target folder, fails before
// anything is written. Returns true when the run reached "✅ Gotovo!"; then,
// when result is given, it holds what the run computed (it is left
// unspecified after a failure). Never throws.
bool run_processing(const FormSnapshot& form, const LogSink& log, RunResult* result = nullptr,
                    const RunControl& control = {});

}  // namespace sarvel
