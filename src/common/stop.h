#pragma once
// Stopping a run from another thread. The caller owns a flag and sets it; the
// run reads it at safe points (between stages, between steps of a stage and
// between blocks of a long write) and ends there by throwing RunStopped. A file
// being written when the run stops is never put in place, so the file that
// was there before keeps its bytes.

#include <atomic>
#include <stdexcept>

namespace sarvel {

// Set to true to ask the run to stop.
using StopFlag = std::atomic<bool>;

// Thrown at the first safe point after a stop was asked for.
struct RunStopped : std::runtime_error {
    RunStopped() : std::runtime_error("proračun je prekinut") {}
};

// Takes a stop flag or none; throws RunStopped when it is set.
inline void check_stop(const StopFlag* stop) {
    if (stop && stop->load(std::memory_order_relaxed)) throw RunStopped();
}

}  // namespace sarvel
