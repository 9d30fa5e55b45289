#include "run/parallel_stages.h"

#include <chrono>
#include <utility>

namespace sarvel {

ParallelStages::ParallelStages(std::size_t count) : slots(count) {}

ParallelStages::~ParallelStages() {
    halt = true;
    for (std::thread& t : threads) t.join();
}

void start_thread(ParallelStages& stages, std::function<void()> body) {
    stages.threads.emplace_back(std::move(body));
}

bool run_held_stage(ParallelStages& stages, std::size_t k, const StageWork& work) {
    ParallelStages::Slot& slot = stages.slots[k];
    std::exception_ptr failure;
    try {
        work(slot.hold, &stages.halt);
    } catch (...) {
        failure = std::current_exception();
    }
    const std::lock_guard lock(stages.mutex);
    slot.failure = failure;
    slot.ended = true;
    stages.changed.notify_all();
    return !failure;
}

void release_stage(ParallelStages& stages, std::size_t k, const StopFlag* outside) {
    ParallelStages::Slot& slot = stages.slots[k];
    // The outside stop flag is read often enough for a stop to end the run
    // within a few tens of milliseconds, as between the blocks of a write.
    constexpr auto POLL = std::chrono::milliseconds(10);
    {
        std::unique_lock lock(stages.mutex);
        while (!slot.ended) {
            if (outside && outside->load(std::memory_order_relaxed)) break;
            stages.changed.wait_for(lock, POLL);
        }
    }
    if (outside && outside->load(std::memory_order_relaxed)) {
        stages.halt = true;
        throw RunStopped();
    }
    release_held(slot.hold);
    if (slot.failure) std::rethrow_exception(slot.failure);
}

}  // namespace sarvel
