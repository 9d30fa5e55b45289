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

// The values of one field, worked out when asked for, so a plan of any size
// holds a few numbers per field. A plain value (count 1) stays as typed; a
// whole range gives from + i*step; a real range gives from + i*step rounded
// to `decimals` places (the digits the range is written with), in its
// shortest form.
struct FieldRange {
    enum class Kind { plain, whole, real };
    Kind kind = Kind::plain;
    std::string text;           // the plain value
    std::int64_t whole_from = 0;
    std::uint64_t whole_step = 1;
    double from = 0.0;
    double step = 1.0;
    int decimals = 0;
    std::uint64_t count = 1;    // the number of values
};

// Takes a field, whether it is a whole number and its text: a plain value, or
// "FROM:TO" or "FROM:TO:STEP" (step 1 by default, positive). A range gives
// FROM, FROM + STEP, ... up to TO and never past it (TO itself when it lies on
// the grid, within a millionth of a step), at most a million values. Throws
// SweepError naming the field for a range that does not read.
FieldRange field_range(const FormField& field, bool whole, const std::string& text);

// Takes a range and i below its count; gives the i-th value as text, in its
// shortest form, so that it reads back to the same number.
std::string range_value(const FieldRange& range, std::uint64_t i);

// Every value of a field's text in order (field_range, then range_value).
std::vector<std::string> field_values(const FormField& field, bool whole, const std::string& text);

// The ranges of every form field (index 0, the file name, has one value),
// the form every design starts from (the colour, the extra outputs and their
// settings as given, so every option of a run reaches every design) and the
// two fabrication tolerances the kinds are counted at.
struct SweepPlan {
    std::array<FieldRange, FORM_FIELD_COUNT> fields;
    FormSnapshot base = default_form();
    std::string length_tol = LENGTH_TOL_FIELD.default_text;
    std::string angle_tol = ANGLE_TOL_FIELD.default_text;
};

// Takes a form whose field texts may hold ranges; gives the sweep. Throws
// SweepError for a range that does not read.
SweepPlan sweep_plan(const FormSnapshot& form);

// The number of designs; throws SweepError when it does not fit in 64 bits.
std::uint64_t design_count(const SweepPlan& plan);

// The form of design index (below design_count): the plan's base form with
// each field's value of the design and the tolerances of the sweep.
FormSnapshot design_form(const SweepPlan& plan, std::uint64_t index);

// The K-th of N interleaved slices (1 <= K <= N): designs K - 1, K - 1 + N, ...
struct Shard {
    std::uint64_t k = 1;
    std::uint64_t n = 1;
};

// Takes the number of designs of a sweep and a shard; gives how many of them
// the shard evaluates.
std::uint64_t shard_designs(std::uint64_t count, const Shard& shard);

// Throws SweepError when a shard of this many designs is more than one run
// may hold (MAX_SHARD_DESIGNS).
void check_shard_size(std::uint64_t designs);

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
// taking the next design number from a shared counter; the finished rows are
// put in design order, so the result does not depend on the threads' timing,
// and only finished designs take memory. Returns
// when all are done or, after a stop, when the workers have left. Throws
// SweepError for a shard of more than MAX_SHARD_DESIGNS designs.
SweepResult run_sweep(const SweepPlan& plan, const SweepControl& control = {});

}  // namespace sarvel
