#include "common/block_stream.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <vector>

#include "common/worker_pool.h"

namespace sarvel {
namespace {

// One block in flight: its buffer (kept from block to block) and whether the
// worker formatting it has ended.
struct Slot {
    std::string text;
    std::exception_ptr failure;
    bool done = true;
};

// The slots of one format_and_write_blocks call and the lock over their done
// flags. Their buffers come from the pool and go back to it.
struct Slots {
    WorkerPool& pool;
    std::vector<Slot> slots;
    std::mutex mutex;
    std::condition_variable changed;

    Slots(WorkerPool& p, std::size_t count) : pool(p), slots(count) {
        for (Slot& s : slots) s.text = take_buffer(pool);
    }
    Slots(const Slots&) = delete;
    Slots& operator=(const Slots&) = delete;

    void wait_done(Slot& slot) {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return slot.done; });
    }

    // Every block still being formatted ends before the buffers go back.
    ~Slots() {
        for (Slot& s : slots) {
            wait_done(s);
            give_back_buffer(pool, std::move(s.text));
        }
    }
};

}  // namespace

void format_and_write_blocks(OutputFile& file, std::size_t count, std::size_t block_items,
                             const BlockFormatter& format, const StopFlag* stop) {
    if (count == 0) return;
    block_items = std::max<std::size_t>(block_items, 1);
    const std::size_t blocks = (count + block_items - 1) / block_items;
    WorkerPool& pool = shared_worker_pool();
    // One block more than there are workers, so a worker is never idle while
    // this thread writes.
    Slots state(pool, std::min(blocks, worker_count(pool) + 1));
    const std::size_t ring = state.slots.size();

    const auto start = [&](std::size_t b) {
        Slot& slot = state.slots[b % ring];
        slot.done = false;
        slot.text.clear();
        const std::size_t first = b * block_items;
        const std::size_t last = std::min(count, first + block_items);
        submit(pool, [&state, &slot, &format, first, last] {
            std::exception_ptr failure;
            try {
                format(slot.text, first, last);
            } catch (...) {
                failure = std::current_exception();
            }
            // Notified under the lock: once the writing thread sees the last
            // block done it may return and destroy state, which must not
            // happen while this thread is still notifying through it.
            const std::lock_guard lock(state.mutex);
            slot.failure = failure;
            slot.done = true;
            state.changed.notify_all();
        });
    };

    std::size_t next = 0;
    for (; next < ring; ++next) start(next);
    for (std::size_t b = 0; b < blocks; ++b) {
        Slot& slot = state.slots[b % ring];
        state.wait_done(slot);
        if (slot.failure) std::rethrow_exception(slot.failure);
        check_stop(stop);
        write_output(file, slot.text);
        if (next < blocks) start(next++);
    }
}

}  // namespace sarvel
