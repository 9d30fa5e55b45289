#include "cli/sweep_command.h"

#include <exception>
#include <vector>

#include "common/file_io.h"
#include "common/number_parse.h"
#include "explore/sweep.h"
#include "explore/sweep_table.h"

namespace sarvel {
namespace {

// Ranks the designs, writes the table and logs it.
void write_table(const BatchOptions& options, std::vector<DesignRow> rows, const LogSink& log) {
    const RankedTable table = ranked_table(options.sweep, std::move(rows));
    write_file(options.sweep.out, sweep_table_csv(table));
    log("✅ Sačuvan: " + options.sweep.out + " (rangirano " + std::to_string(table.ranked.size()) +
        ", van ograničenja " + std::to_string(table.dropped.size()) + ", neuspešno " +
        std::to_string(table.failed.size()) + ")");
    const std::string misses = limit_misses_line(table);
    if (!misses.empty()) log(misses);
}

// The worker count of --threads: a whole number from 1 to 1024.
unsigned thread_count(const std::string& text) {
    double threads = 0;
    try {
        threads = parse_real(text);
    } catch (const NumberError& e) {
        throw SweepError(std::string("opcija --threads: ") + e.what());
    }
    if (!(threads >= 1 && threads <= 1024 && threads == static_cast<int>(threads))) {
        throw SweepError("opcija --threads: ceo broj niti od 1 do 1024, a ne '" + text + "'");
    }
    return static_cast<unsigned>(threads);
}

}  // namespace

int run_sweep_command(const BatchOptions& options, const StopFlag* stop, const LogSink& log,
                      const std::function<void(const std::string&)>& progress_line) {
    try {
        // Options that do not read fail before any design is evaluated.
        rank_order(options.sweep);
        sweep_constraints(options.sweep);
        pareto_keys(options.sweep);
        if (!options.sweep.merge.empty()) {
            std::vector<std::vector<DesignRow>> tables;
            for (const std::string& path : options.sweep.merge) {
                tables.push_back(parse_sweep_table(read_file(path), path));
            }
            write_table(options, merge_design_rows(tables), log);
            return 0;
        }
        const SweepPlan plan = sweep_plan(options.form);
        SweepControl control;
        if (!options.sweep.shard.empty()) control.shard = parse_shard(options.sweep.shard);
        if (!options.sweep.threads.empty()) control.threads = thread_count(options.sweep.threads);
        control.stop = stop;
        control.progress = [&](std::uint64_t done, std::uint64_t total) {
            progress_line("🔎 Istraživanje: " + std::to_string(done) + "/" + std::to_string(total) + " dizajna");
        };
        log("🔎 Istraživanje: " + std::to_string(design_count(plan)) + " dizajna" +
            (options.sweep.shard.empty() ? std::string() : ", deo " + options.sweep.shard));
        SweepResult result = run_sweep(plan, control);
        if (result.stopped) {
            log("⛔ Istraživanje je prekinuto: urađeno " + std::to_string(result.rows.size()) + " od " +
                std::to_string(result.total) + " dizajna.");
        }
        write_table(options, std::move(result.rows), log);
        return result.stopped ? 1 : 0;
    } catch (const std::exception& e) {
        log(std::string("❌ Greška: ") + e.what());
    }
    return 1;
}

}  // namespace sarvel
