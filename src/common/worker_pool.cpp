#include "common/worker_pool.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace sarvel {

struct WorkerPool {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> tasks;
    std::vector<std::string> spare_buffers;
    bool closing = false;
    std::vector<std::thread> threads;

    explicit WorkerPool(std::size_t count) {
        threads.reserve(count);
        for (std::size_t i = 0; i < count; ++i) threads.emplace_back([this] { work(); });
    }

    ~WorkerPool() {
        {
            const std::lock_guard lock(mutex);
            closing = true;
        }
        wake.notify_all();
        for (std::thread& t : threads) t.join();
    }

    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    void work() {
        for (;;) {
            std::function<void()> task;
            {
                std::unique_lock lock(mutex);
                wake.wait(lock, [this] { return closing || !tasks.empty(); });
                if (tasks.empty()) return;
                task = std::move(tasks.front());
                tasks.pop_front();
            }
            task();
        }
    }
};

WorkerPool& shared_worker_pool() {
    // Threads are a resource of the process, so the pool is made once; it
    // holds no state that outlives a task.
    static WorkerPool pool(std::max(1u, std::thread::hardware_concurrency()));
    return pool;
}

std::size_t worker_count(const WorkerPool& pool) { return pool.threads.size(); }

std::string take_buffer(WorkerPool& pool) {
    const std::lock_guard lock(pool.mutex);
    if (pool.spare_buffers.empty()) return {};
    std::string buffer = std::move(pool.spare_buffers.back());
    pool.spare_buffers.pop_back();
    return buffer;
}

void give_back_buffer(WorkerPool& pool, std::string buffer) {
    // Two writes side by side each use a block more than there are workers;
    // buffers beyond that, or grown by an unusually large block, are freed.
    constexpr std::size_t LARGEST_KEPT = std::size_t{16} << 20;
    buffer.clear();
    const std::lock_guard lock(pool.mutex);
    if (buffer.capacity() <= LARGEST_KEPT && pool.spare_buffers.size() < 2 * (pool.threads.size() + 1)) {
        pool.spare_buffers.push_back(std::move(buffer));
    }
}

void submit(WorkerPool& pool, std::function<void()> task) {
    {
        const std::lock_guard lock(pool.mutex);
        pool.tasks.push_back(std::move(task));
    }
    pool.wake.notify_one();
}

}  // namespace sarvel
