#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <iterator>
#include <thread>

#include "explore/sweep.h"

// Evaluating a sweep's designs, apart from its plan so that what reads plans
// and tables does not carry the whole run.

namespace sarvel {

SweepResult run_sweep(const SweepPlan& plan, const SweepControl& control) {
    const Shard shard = control.shard;
    const std::uint64_t first = shard.k - 1;
    const std::uint64_t total = shard_designs(design_count(plan), shard);
    check_shard_size(total);

    // Each worker keeps the rows it finished; nothing is held for a design
    // before it is done.
    std::atomic<std::uint64_t> next{0}, done{0};
    const auto stopped = [&] { return control.stop && control.stop->load(std::memory_order_relaxed); };
    const auto work = [&](std::vector<DesignRow>& finished) {
        for (std::uint64_t slot; !stopped() && (slot = next.fetch_add(1)) < total;) {
            DesignRow row = design_row(plan, first + slot * shard.n);
            try {
                row.outcome = evaluate_design(design_form(plan, row.index), control.stop);
            } catch (const RunStopped&) {
                return;
            }
            finished.push_back(std::move(row));
            done.fetch_add(1);
        }
    };

    const unsigned hardware = std::max(1u, std::thread::hardware_concurrency());
    const unsigned threads = static_cast<unsigned>(
        std::min<std::uint64_t>(control.threads ? control.threads : hardware, std::max<std::uint64_t>(total, 1)));
    std::vector<std::vector<DesignRow>> finished(threads);
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < threads; ++t) workers.emplace_back(work, std::ref(finished[t]));
    // The caller's thread reports progress until the workers are done or stopped.
    for (int tick = 0; control.progress && done.load() < total && !stopped(); ++tick) {
        if (tick % 20 == 0) control.progress(done.load(), total);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    for (std::thread& w : workers) w.join();
    if (control.progress) control.progress(done.load(), total);

    SweepResult result;
    result.total = total;
    for (std::vector<DesignRow>& rows : finished) {
        std::move(rows.begin(), rows.end(), std::back_inserter(result.rows));
        std::vector<DesignRow>().swap(rows);
    }
    std::sort(result.rows.begin(), result.rows.end(),
              [](const DesignRow& a, const DesignRow& b) { return a.index < b.index; });
    result.stopped = result.rows.size() < total;
    return result;
}

}  // namespace sarvel
