#pragma once
// Stages that run at the same time, on threads of their own, while the run's
// thread hands out what they made strictly in stage order.
//
// Every stage writes through its own OutputHold, so its console lines and
// finished files wait until the run releases the stage; a stage is released
// only after every earlier one was released without failure. What a user sees
// (lines, their order, which files are replaced after a failure or a stop) is
// therefore what running the stages one after another shows.

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "common/output_hold.h"
#include "common/stop.h"

namespace sarvel {

struct ParallelStages {
    // One stage's held output and how it ended.
    struct Slot {
        OutputHold hold;
        std::exception_ptr failure;
        bool ended = false;
    };

    // Seen by every stage as its stop flag: set when the run stops or fails,
    // so stages whose work will be dropped end early.
    StopFlag halt{false};

    std::vector<Slot> slots;
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::thread> threads;

    // Makes room for stages 0 .. count - 1.
    explicit ParallelStages(std::size_t count);
    ParallelStages(const ParallelStages&) = delete;
    ParallelStages& operator=(const ParallelStages&) = delete;
    // Sets halt and waits for every thread; held output not yet released is
    // dropped (targets untouched).
    ~ParallelStages();
};

// Work of one stage: writes its lines and files through the hold it is given
// and checks the stop flag at its safe points.
using StageWork = std::function<void(OutputHold& hold, const StopFlag* stop)>;

// Starts body on a new thread of stages; body calls run_held_stage for the
// stages it completes in turn.
void start_thread(ParallelStages& stages, std::function<void()> body);

// Runs work as stage k on the calling thread, with stages.halt as its stop
// flag; an exception becomes the stage's failure. Marks stage k ended and
// gives whether work succeeded.
bool run_held_stage(ParallelStages& stages, std::size_t k, const StageWork& work);

// On the run's thread: waits for stage k to end, then releases its lines and
// files in order and throws its failure, if any (what it held before failing
// is released first, as it would have been written). A stop set on outside
// while waiting, or already set, throws RunStopped without releasing stage k.
void release_stage(ParallelStages& stages, std::size_t k, const StopFlag* outside);

}  // namespace sarvel
