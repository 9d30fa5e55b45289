#pragma once
// Command-line options of sarvel_batch: one option per form field with the
// form's defaults, and --color taking a colour name or its number 1 to 10.

#include <stdexcept>
#include <string>
#include <vector>

#include "explore/sweep_options.h"
#include "run/form.h"

namespace sarvel {

struct BatchOptions {
    FormSnapshot form = default_form();
    SweepOptions sweep;
    bool yes = false;  // run even when the files would exceed LARGE_RUN_BYTES
    bool no_wait = false;  // fail at once when another run writes the same name
    bool help = false;
    std::vector<std::string> warnings;  // "⚠️ Upozorenje: " lines for options that still work but are old
};

// Thrown for an unknown option, a missing value or a colour not in the list;
// the batch command prints the text and the usage and exits with status 2.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Reads the arguments after the program name. Accepts "--opt value" and
// "--opt=value"; option values are kept as text for the processing run.
// "--design FILE" puts the design file's form in place of the form so far,
// but a --file given before it keeps its name; it throws DesignError when the
// file cannot be read. "--length-tol-mm MM" sets the length tolerance from
// millimetres (FieldError, as a run's, for a value the form refuses);
// "--length-tol" still takes metres and adds a warning. Book options with
// --sweep or --merge, which write no book, throw UsageError.
BatchOptions parse_batch_options(const std::vector<std::string>& args);

// The usage text, ending with a line end.
std::string batch_usage();

// The one line printed after a bad option: how the command is called and
// where the whole usage is.
std::string batch_usage_hint();

}  // namespace sarvel
