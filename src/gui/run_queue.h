#pragma once
// The window's processing runs, one at a time on a worker thread the queue
// owns: a form submitted during a run waits, in order, and starts when the run
// before it ends, so two runs never write the same files at once (a form equal
// to one already waiting adds nothing). What the run logs, its stage progress
// and what it computed come back to the main thread through the hooks.
// Destroying the queue stops the run and waits for its thread; nothing it
// posted afterwards reaches the hooks.

#include <QString>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "gui/run_controller.h"
#include "run/form.h"
#include "run/processing_run.h"

class RunQueue {
public:
    // What the queue tells the main thread.
    struct Hooks {
        std::function<void(const sarvel::FormSnapshot& form)> started;  // a run begins with this form
        std::function<void(const QString& line)> log;                    // a line of the run's log
        std::function<void(const sarvel::StageProgress& progress)> progress;
        // A run ended: what it computed, or null after a failure or a stop,
        // with the form it ran; the next waiting run starts after this returns.
        std::function<void(std::shared_ptr<const sarvel::RunResult> result, const sarvel::FormSnapshot& form)>
            finished;
    };
    enum class Submitted { started, queued, already_waiting };

    explicit RunQueue(Hooks hooks) : hooks_(std::move(hooks)) {}
    RunQueue(const RunQueue&) = delete;
    RunQueue& operator=(const RunQueue&) = delete;

    // Starts a run of form, or queues it behind the one going on (unless an
    // equal form already waits). Main thread only.
    Submitted submit(sarvel::FormSnapshot form);

    // Asks the run going on (if any) to stop at its next safe point and
    // drops the runs waiting after it.
    void stop();

    // True from a run's start until its finished hook returned with nothing
    // waiting.
    bool busy() const { return runs_.active() || !waiting_.empty(); }
    bool running() const { return runs_.active(); }

    // Free bytes for an output path (-1 unknown); empty asks the file system.
    std::function<std::int64_t(const std::string& path)> free_space;

private:
    void start(sarvel::FormSnapshot form);
    void finish(std::shared_ptr<const sarvel::RunResult> result);

    Hooks hooks_;
    sarvel::FormSnapshot running_form_;
    std::deque<sarvel::FormSnapshot> waiting_;
    RunController runs_;  // declared last, so its thread is joined before the rest goes
};
