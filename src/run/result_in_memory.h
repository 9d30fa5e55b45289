#pragma once
// What a run computes for the view, worked out in memory from the form with
// the run's own stages and no file written: for showing again the dome of a
// design whose files are already there.

#include "common/stop.h"
#include "run/form.h"
#include "run/processing_run.h"

namespace sarvel {

// Takes a form and a stop flag or none; gives the parameters, the surface
// (with the wireframe the OBJ file holds) and the triangle types, equal to
// those a run of the same form computes; written_files is empty. Throws
// FieldError for a form that does not parse, std::exception for a lattice
// that does not fit or any other failure, RunStopped when the flag is set.
RunResult compute_result_in_memory(const FormSnapshot& form, const StopFlag* stop = nullptr);

}  // namespace sarvel
