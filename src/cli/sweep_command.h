#pragma once
// The design explorer of the batch command: a sweep (sarvel_batch --sweep)
// or a merge of sweep tables (--merge), ending in one ranked CSV table.

#include <cstdio>
#include <functional>
#include <string>

#include "cli/batch_options.h"
#include "common/stop.h"
#include "explore/sweep_options.h"
#include "run/processing_run.h"

namespace sarvel {

// Takes the batch options, a stop flag (set from a signal handler or another
// thread), the log and a sink for the progress line (the whole line, without a
// line end; the batch command redraws it in place). A sweep evaluates the
// designs of its shard and writes the ranked table of the finished ones to
// options.sweep.out, also after a stop; a merge reads the tables and writes
// their designs ranked. Logs "✅ Sačuvan: " and the path with the table's
// counts, a stop with one "⛔" line, a failure with one "❌ Greška: " line.
// Gives 0 when the table holds every design, 1 after a stop or a failure.
int run_sweep_command(const BatchOptions& options, const StopFlag* stop, const LogSink& log,
                      const std::function<void(const std::string&)>& progress_line);

}  // namespace sarvel
