#pragma once
// A fixed set of worker threads, one per core, that every formatting of output
// blocks shares: threads are started once for the life of the program rather
// than once per block or per file. Tasks run in the order they were queued.

#include <cstddef>
#include <functional>
#include <string>

namespace sarvel {

struct WorkerPool;

// The program's pool (made on first use, its threads stopped and joined at exit).
WorkerPool& shared_worker_pool();

// Number of worker threads of the pool (at least 1).
std::size_t worker_count(const WorkerPool& pool);

// Queues task to run on one of the pool's threads. The task must not throw;
// the caller learns of its end by its own means.
void submit(WorkerPool& pool, std::function<void()> task);

// Text buffers for formatted blocks, kept by the pool from one write to the
// next so that a block is formatted into memory that is already mapped and
// large enough, rather than into a new buffer grown (and page-faulted) anew
// for every file. take_buffer gives an empty buffer, with the capacity it had
// when given back; give_back_buffer keeps it for a later take (a few are
// kept; the rest are freed).
std::string take_buffer(WorkerPool& pool);
void give_back_buffer(WorkerPool& pool, std::string buffer);

}  // namespace sarvel
