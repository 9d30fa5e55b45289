#pragma once
// The processing run: every stage in order, with one log line after each.
// Toolkit-free, so the window and the batch command share it.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "analysis/statl.h"
#include "run/book_writer.h"
#include "run/form.h"
#include "run/log_sink.h"
#include "common/stop.h"
#include "structure/structure_check.h"
#include "surface/obj2stl.h"

namespace sarvel {

// The workshop is declared in fabrication/workshop.h, which names a member
// "slots": Qt code that includes the run keeps Qt's keywords.
struct Workshop;
struct WorkshopOptions;

// The log line of a run that was stopped.
inline constexpr const char* RUN_STOPPED_LINE = "⛔ Proračun je prekinut.";

// The log line of a run that waits for another run writing the same name.
inline constexpr const char* RUN_WAITING_LINE = "čeka se drugi proračun";

// What a run computed, for the window's view and the extra outputs: the parsed
// form, the surface (wireframe, merged vertices, cleaned edges, outward
// triangles) and the analysis (the same triangles in single precision, in the
// same order, and their types), and the workshop built once from them.
struct RunResult {
    RunParameters params;
    std::string stl_file;
    SurfaceResult surface;
    AnalysisResult analysis;
    std::vector<std::string> written_files;  // every file the run wrote, as absolute paths, in order
    std::optional<StructureCheck> structure;  // the structural check, when it was asked for
    // The workshop (pack, parts, setbacks, summary) that the workshop files, the
    // check, the book and the view read; null when none was asked for or, for
    // the view alone, when it could not be built (workshop_error says why).
    std::shared_ptr<const Workshop> workshop;
    std::string workshop_error;
};

// Takes the parsed form; gives the options the run builds its workshop with.
WorkshopOptions run_workshop_options(const RunParameters& p);

// Takes a computed result (surface and analysis filled); builds its workshop
// into it. When the form's outputs need it (fabrication, the check, the book)
// a failure throws; otherwise (for the view alone) it is kept in
// workshop_error. O(the workshop's cost).
void attach_workshop(RunResult& result);

// A stage of a run has started or finished: stage counts from 0 to count - 1,
// in the run's order (dome, tubes, surface, analysis, lines, then the extra
// outputs asked for: fabrication, glTF, structure, material plan, book).
struct StageProgress {
    int stage = 0;
    int count = 0;
    bool finished = false;
    std::string name;  // what the stage makes, for people ("cevi (PLY)")
};

// How a caller follows and steers a run; every member may be left empty.
struct RunControl {
    // Free bytes in the folder of the given output path, -1 when unknown; by
    // default the file system is asked.
    std::function<std::int64_t(const std::string& path)> free_space;
    // Told when each stage starts and when it finishes, on the run's thread.
    std::function<void(const StageProgress&)> progress;
    // When set (by any thread), the run stops at its next safe point.
    const StopFlag* stop = nullptr;
    // Another run writing the same name (holding NAME.obj.lock): wait for it
    // (logging RUN_WAITING_LINE once) or fail at once.
    bool wait_for_other_run = true;
    // Draws the build book when the form asks for it; a run asked for the book
    // without a writer fails at that stage.
    BookWriter write_book;
    // Build the workshop for the caller's view even when no output needs it.
    bool workshop_for_view = false;
};

// Runs all stages for the form. Logs "🔄 Generisanje spiralne kupole...", a line
// after each stage and "✅ Gotovo!"; any failure ends the run with one line
// "❌ Greška: " and its text. The stages after the OBJ file are worked out
// side by side, but their console lines, log lines and files come out as if
// they ran one after another: in the same order, and a failing stage leaves
// every later stage's files as they were. A lattice beyond the machine's memory, or whose
// estimated files exceed the free space of the target folder, fails before
// anything is written. Only one run at a time writes a name: the run holds an
// advisory lock on NAME.obj.lock (removed after) while it writes, and waits
// for or refuses another that holds it, as control says. A stop ends the run
// with the single line
// RUN_STOPPED_LINE: the file being written keeps the bytes it had, files of
// finished stages stay. Returns true when the run reached "✅ Gotovo!"; then,
// when result is given, it holds what the run computed (it is left
// unspecified after a failure). Never throws.
bool run_processing(const FormSnapshot& form, const LogSink& log, RunResult* result = nullptr,
                    const RunControl& control = {});

}  // namespace sarvel
