#pragma once
// A fixed set of worker threads, one per core, that every formatting of output
// blocks shares: threads are started once for the life of the program rather
// than once per block or per file. Tasks run in the order they were queued.

#include <cstddef>
#include <functional>

namespace sarvel {

struct WorkerPool;

// The program's pool (made on first use, its threads stopped and joined at exit).
WorkerPool& shared_worker_pool();

// Number of worker threads of the pool (at least 1).
std::size_t worker_count(const WorkerPool& pool);

// Queues task to run on one of the pool's threads. The task must not throw;
// the caller learns of its end by its own means.
void submit(WorkerPool& pool, std::function<void()> task);

}  // namespace sarvel
