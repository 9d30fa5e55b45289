#pragma once
// Command-line options of sarvel_batch: one option per form field with the
// form's defaults, and --color taking a colour name or its number 1 to 10.

#include <stdexcept>
#include <string>
#include <vector>

#include "app/form.h"

namespace sarvel {

// The options of a sweep (sarvel_batch --sweep) and of a merge of sweep
// tables, kept as text for the design explorer; the form's field texts may
// then hold ranges ("8:24", "0:2.5:0.5").
struct SweepOptions {
    bool sweep = false;               // --sweep
    std::vector<std::string> merge;   // --merge A.csv B.csv ...: tables to join
    bool allow_partial = false;       // --allow-partial: a merge may miss designs
    std::string out = "sarvel_istrazivanje.csv";  // --out
    std::string rank;                 // --rank, empty for the default order
    std::string shard;                // --shard K/N, empty for the whole sweep
    std::string threads;              // --threads, empty for one per hardware thread
    std::string min_angle, max_strut, min_height, max_height;  // limits, empty when not given
};

struct BatchOptions {
    FormSnapshot form = default_form();
    SweepOptions sweep;
    bool yes = false;  // run even when the files would exceed LARGE_RUN_BYTES
    bool help = false;
};

// Thrown for an unknown option, a missing value or a colour not in the list;
// the batch command prints the text and the usage and exits with status 2.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Reads the arguments after the program name. Accepts "--opt value" and
// "--opt=value"; option values are kept as text for the processing run.
BatchOptions parse_batch_options(const std::vector<std::string>& args);

// The usage text, ending with a line end.
std::string batch_usage();

}  // namespace sarvel
