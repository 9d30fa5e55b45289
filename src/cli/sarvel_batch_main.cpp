// sarvel_batch: one processing run from command-line options, for scripts and
// parameter sweeps. Log lines go to standard error, the stages' console lines
// to standard output. Exit status 0 after "✅ Gotovo!", 1 after a failure, 2 for
// bad options. A run estimated above a gigabyte of files needs --yes.
// With --sweep (or --merge) it is the design explorer instead. SIGINT (Ctrl-C)
// or SIGTERM stops a run as the window's stop button does, and a sweep with
// the designs already done still written; a second one ends at once.

#include <QByteArray>
#include <QGuiApplication>
#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <stop_token>
#include <thread>
#include <vector>

#include "book/book_pdf.h"
#include "cli/batch_options.h"
#include "run/design_file.h"
#include "run/lattice_limits.h"
#include "run/processing_run.h"
#include "run/stale_files.h"
#include "common/console.h"
#include "common/file_io.h"
#include "common/output_lock.h"
#include "cli/sweep_command.h"

namespace {

// SIGINT and SIGTERM are taken by one thread that waits for them, so what they
// do runs as ordinary code rather than in a signal handler: the first sets
// stop, which the run or sweep reads at its next safe point (as the window's
// stop button does); a second removes this process's pending temporary files
// and the lock files it holds, and ends the program at once with status 1.
// The watcher owns its thread;
// going, it wakes the thread with a signal of its own and joins it.
class StopSignalWatcher {
public:
    // Takes the flag to set; must be made before any other thread starts, so
    // that every thread keeps the two signals blocked.
    explicit StopSignalWatcher(sarvel::StopFlag& stop) {
        sigemptyset(&signals_);
        sigaddset(&signals_, SIGINT);
        sigaddset(&signals_, SIGTERM);
        // A shell starts background commands with SIGINT ignored; a stop asked
        // for by signal is still a stop.
        std::signal(SIGINT, SIG_DFL);
        std::signal(SIGTERM, SIG_DFL);
        pthread_sigmask(SIG_BLOCK, &signals_, nullptr);
        thread_ = std::jthread([this, &stop](const std::stop_token& token) { watch(token, stop); });
    }
    ~StopSignalWatcher() {
        thread_.request_stop();
        // Sent to the watcher alone: sigwait returns and it sees the request.
        pthread_kill(thread_.native_handle(), SIGTERM);
    }
    StopSignalWatcher(const StopSignalWatcher&) = delete;
    StopSignalWatcher& operator=(const StopSignalWatcher&) = delete;

private:
    void watch(const std::stop_token& token, sarvel::StopFlag& stop) const {
        for (bool first = true;;) {
            int signal = 0;
            if (sigwait(&signals_, &signal) != 0) continue;
            if (token.stop_requested()) return;
            if (first) {
                stop.store(true, std::memory_order_relaxed);
                first = false;
                continue;
            }
            sarvel::remove_pending_temporaries();
            sarvel::remove_held_locks();
            std::_Exit(1);
        }
    }

    sigset_t signals_{};
    std::jthread thread_;  // last: joined before the signal set goes
};

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    sarvel::BatchOptions options;
    try {
        options = sarvel::parse_batch_options(args);
    } catch (const sarvel::UsageError& e) {
        sarvel::write_line(stderr, std::string("❌ Greška: ") + e.what());
        std::fputs(sarvel::batch_usage_hint().c_str(), stderr);
        return 2;
    } catch (const sarvel::DesignError& e) {
        // A design file that cannot be read ends the run before anything is written.
        sarvel::write_line(stderr, std::string("❌ Greška: ") + e.what());
        return 1;
    } catch (const sarvel::FieldError& e) {
        // A value read with the options (the length tolerance in millimetres)
        // fails as the run would fail it.
        sarvel::write_line(stderr, std::string("❌ Greška: ") + e.what());
        return 1;
    }
    if (options.help) {
        std::fputs(sarvel::batch_usage().c_str(), stdout);
        return 0;
    }
    for (const std::string& warning : options.warnings) sarvel::write_line(stderr, warning);
    static sarvel::StopFlag stop{false};
    const StopSignalWatcher watcher(stop);
    if (options.sweep.sweep || !options.sweep.merge.empty()) {
        bool drawn = false;
        const auto log = [&](const std::string& line) {
            if (drawn) std::fputs("\n", stderr);
            drawn = false;
            sarvel::write_line(stderr, line);
        };
        const int status = sarvel::run_sweep_command(options, &stop, log, [&](const std::string& line) {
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
    // The book's pages are drawn with Qt's painter, which needs an application
    // object; the offscreen platform needs no display.
    std::unique_ptr<QGuiApplication> qt;
    int qt_argc = 1;
    if (options.form.extras.book) {
        qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
        // The command speaks through its log lines only, not Qt's notes
        // about the session it runs in.
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
        qt = std::make_unique<QGuiApplication>(qt_argc, argv);
    }
    sarvel::RunControl control;
    control.stop = &stop;
    control.write_book = sarvel::book::write_book_pdf;
    control.wait_for_other_run = !options.no_wait;
    sarvel::RunResult result;
    const bool ok =
        sarvel::run_processing(options.form, [](const std::string& line) { sarvel::write_line(stderr, line); }, &result, control);
    if (!ok) return 1;
    // Optional outputs of an earlier run under these names that this run did
    // not write: they belong to another design.
    for (const std::string& path : sarvel::stale_output_files(result.params.filename, result.written_files)) {
        sarvel::write_line(stderr, sarvel::stale_file_line(path));
    }
    return 0;
}
