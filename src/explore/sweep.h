#pragma once
// A sweep: a range of values for each form field, every combination of them
// a design, evaluated in parallel in memory. Designs are numbered from 0 with
// the first field (n) varying slowest and the last (z_cut) fastest.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "run/form.h"
#include "common/stop.h"
#include "explore/design.h"

namespace sarvel {

// A range or shard that does not read, or a sweep too large to number.
struct SweepError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The form fields a sweep may vary: every field but the file name.
inline constexpr std::size_t SWEEP_FIRST_FIELD = 1;

// Takes a field's text and whether the field is a whole number. A plain value
// fixes the field and stays as typed; "FROM:TO" or "FROM:TO:STEP" (step 1 by
// default, positive) gives FROM, FROM + STEP, FROM + 2*STEP, ... up to TO
// (TO itself when it lies on the grid, within a millionth of a step), each
// value written in its shortest form, so that it reads back to the same
// number. Throws SweepError naming the field for a range that does not read.
std::vector<std::string> field_values(const FormField& field, bool whole, const std::string& text);

// The values of every form field (index 0, the file name, has one) and the two
// fabrication tolerances the kinds are counted at.
struct SweepPlan {
    std::array<std::vector<std::string>, FORM_FIELD_COUNT> values;
    std::string length_tol = LENGTH_TOL_FIELD.default_text;
    std::string angle_tol = ANGLE_TOL_FIELD.default_text;
};

// Takes a form whose field texts may hold ranges; gives the sweep.
SweepPlan sweep_plan(const FormSnapshot& form);

// The number of designs; throws SweepError when it does not fit in 64 bits.
std::uint64_t design_count(const SweepPlan& plan);

// The form of design index (below design_count): each field's value of the
// design, the tolerances of the sweep.
FormSnapshot design_form(const SweepPlan& plan, std::uint64_t index);

// The K-th of N interleaved slices (1 <= K <= N): designs K - 1, K - 1 + N, ...
struct Shard {
    std::uint64_t k = 1;
    std::uint64_t n = 1;
};

// Reads "K/N"; throws SweepError unless 1 <= K <= N.
Shard parse_shard(const std::string& text);

// A design of the sweep table: its number, its values (the nine varied
// fields, then the two tolerances) and its outcome.
struct DesignRow {
    std::uint64_t index = 0;
    std::array<std::string, FORM_FIELD_COUNT - SWEEP_FIRST_FIELD + 2> values;
    DesignOutcome outcome;
    friend bool operator==(const DesignRow& a, const DesignRow& b) {
        return a.index == b.index && a.values == b.values && a.outcome.ok == b.outcome.ok &&
               a.outcome.failure == b.outcome.failure && a.outcome.figures == b.outcome.figures;
    }
};

// Takes the plan and a design index; gives its row without an outcome.
DesignRow design_row(const SweepPlan& plan, std::uint64_t index);

// How a sweep is run; every member may be left as it is.
struct SweepControl {
    Shard shard;
    unsigned threads = 0;          // workers; 0 for one per hardware thread
    const StopFlag* stop = nullptr;  // when set, workers finish no further design
    // Called on the caller's thread about ten times a second and once at the
    // end with the designs finished and the designs of the shard.
    std::function<void(std::uint64_t done, std::uint64_t total)> progress;
};

// The most designs one run of a sweep holds: its table stays in memory, about
// half a kilobyte a design.
inline constexpr std::uint64_t MAX_SHARD_DESIGNS = 1000000;

// What a sweep gave: the finished designs in index order.
struct SweepResult {
    std::vector<DesignRow> rows;
    std::uint64_t total = 0;  // designs of the shard
    bool stopped = false;     // true when a stop left designs unfinished
};

// Evaluates the designs of the shard on a fixed number of worker threads, each
// taking the next design number from a shared counter; every row is placed by
// its number, so the result does not depend on the threads' timing. Returns
// when all are done or, after a stop, when the workers have left. Throws
// SweepError for a shard of more than MAX_SHARD_DESIGNS designs.
SweepResult run_sweep(const SweepPlan& plan, const SweepControl& control = {});

}  // namespace sarvel
