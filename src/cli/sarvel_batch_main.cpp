// sarvel_batch: one processing run from command-line options, for scripts and
// parameter sweeps. Log lines go to standard error, the stages' console lines
// to standard output. Exit status 0 after "✅ Gotovo!", 1 after a failure, 2 for
// bad options. A run estimated above a gigabyte of files needs --yes.
// With --sweep (or --merge) it is the design explorer instead: Ctrl-C stops
// the sweep, and the designs already done are still written.

#include <atomic>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "cli/batch_options.h"
#include "run/design_file.h"
#include "run/lattice_limits.h"
#include "run/processing_run.h"
#include "common/console.h"
#include "cli/sweep_command.h"

namespace {

// Set by SIGINT during a sweep; the workers read it between designs and
// between the steps of a design. A lock-free atomic may be set from a signal
// handler.
sarvel::StopFlag sweep_interrupted{false};
static_assert(sarvel::StopFlag::is_always_lock_free);

// The first Ctrl-C stops the sweep and writes its table; a second one ends the
// program at once.
extern "C" void interrupt_sweep(int) {
    sweep_interrupted.store(true, std::memory_order_relaxed);
    std::signal(SIGINT, SIG_DFL);
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    sarvel::BatchOptions options;
    try {
        options = sarvel::parse_batch_options(args);
    } catch (const sarvel::UsageError& e) {
        sarvel::write_line(stderr, std::string("❌ Greška: ") + e.what());
        std::fputs(sarvel::batch_usage().c_str(), stderr);
        return 2;
    } catch (const sarvel::DesignError& e) {
        // A design file that cannot be read ends the run before anything is written.
        sarvel::write_line(stderr, std::string("❌ Greška: ") + e.what());
        return 1;
    }
    if (options.help) {
        std::fputs(sarvel::batch_usage().c_str(), stdout);
        return 0;
    }
    if (options.sweep.sweep || !options.sweep.merge.empty()) {
        std::signal(SIGINT, interrupt_sweep);
        bool drawn = false;
        const auto log = [&](const std::string& line) {
            if (drawn) std::fputs("\n", stderr);
            drawn = false;
            sarvel::write_line(stderr, line);
        };
        const int status = sarvel::run_sweep_command(options, &sweep_interrupted, log, [&](const std::string& line) {
            std::fputs(("\r" + line).c_str(), stderr);
            std::fflush(stderr);
            drawn = true;
        });
        if (drawn) std::fputs("\n", stderr);
        return status;
    }
    if (!options.yes) {
        // A run that would write more than a gigabyte needs --yes; a form that
        // does not parse is left to the run, which names the field.
        try {
            if (const auto bytes = sarvel::large_run_estimate(sarvel::parse_form(options.form))) {
                sarvel::write_line(stderr, "❌ Greška: " + sarvel::large_run_text(*bytes) + "; potvrdi opcijom --yes");
                return 1;
            }
        } catch (const std::exception&) {
        }
    }
    const bool ok = sarvel::run_processing(options.form, [](const std::string& line) { sarvel::write_line(stderr, line); });
    return ok ? 0 : 1;
}
