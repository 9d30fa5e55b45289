#pragma once
// The nonlinear stability check of a dome: equilibrium paths of the frame
// with geometric nonlinearity under the combination of the linear buckling
// factor, each on a geometry carrying an initial imperfection shaped like a
// linear buckling mode, and the smallest first limit of them, Λ.

#include <string>
#include <vector>

#include "common/stop.h"
#include "structure/stability_options.h"
#include "structure/stability_result.h"
#include "structure/structure_check.h"

namespace sarvel {

// Takes the linear check; gives the load set the paths follow: the
// combination the linear buckling factor is computed for.
std::size_t stability_combination(const StructureCheck& check);

// Takes the frame; gives the largest distance between two held nodes.
double support_span(const FrameModel& frame);

// Takes the linear check and the request; gives the check. The shapes: the
// lowest linear mode (members divided as the linear check divides them, so
// a strut may bow) and the two lowest modes of the frame whose members are
// single beams (in which the hubs move), for a truss its two lowest modes;
// each scaled so that its largest translation is span / imperfection, in
// both signs. Each path runs to its first limit and a few increments past it,
// or to twice the linear factor. For semi-rigid hubs short of the target,
// the six paths are traced again at doubled K until Λ reaches the target
// (at most 64 K), then the bracket is halved once geometrically; the upper
// end is the K given (not when the request asks for no search). Throws RunStopped on a stop and as trace_path.
// Complexity: six paths, and six more per K tried.
NonlinearStability check_nonlinear_stability(const StructureCheck& check, const StabilityRequest& request,
                                             const StopFlag* stop = nullptr);

// Takes the result; gives the stage's log line: "drži" with Λ, or a warning
// with Λ, its combination, the connector that moves most at the limit and the
// hub stiffness that reaches the target.
std::string stability_log_line(const NonlinearStability& result);

// Takes the summary JSON text and the result; gives the text with the object
// "stabilnost" added at its end: "Lambda", "lambda_linearno", "odnos",
// "cilj", "drzi", "putanje" (each path's "oblik", "znak", "granica",
// "tacke" of [load factor, largest displacement in mm]).
std::string stability_json_text(const std::string& summary, const NonlinearStability& result);

// Takes the settings, the linear check and the result; gives the CalculiX
// deck of the linear check written for the governing path's imperfect
// connectors, its inner strut nodes moved by the imperfection, with one
// geometrically nonlinear step in place of its steps that loads the
// combination to 0.9 Λ in increments (a fifth of it first, at most a
// quarter each; CalculiX halves one that does not converge).
std::string stability_inp_text(const StructureSettings& settings, const StructureCheck& check,
                               const NonlinearStability& result);

}  // namespace sarvel
