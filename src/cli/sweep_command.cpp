#include "cli/sweep_command.h"

#include <cmath>
#include <exception>
#include <vector>

#include "common/file_io.h"
#include "common/name_check.h"
#include "common/number_parse.h"
#include "explore/sweep.h"
#include "explore/sweep_table.h"
#include "run/dome_lattice.h"

namespace sarvel {
namespace {

// The values every design shares (fixed fields, the tolerances) read as a
// design's run reads them, so one that does not read fails the sweep once
// rather than every design.
void check_fixed_values(const SweepPlan& plan) {
    FormSnapshot form = design_form(plan, 0);
    // A varied field's values are each a design's own business (a design
    // with n = 0 fails alone): they stand in as the default here.
    for (std::size_t f = SWEEP_FIRST_FIELD; f < FORM_FIELD_COUNT; ++f) {
        if (plan.fields[f].kind != FieldRange::Kind::plain) form.texts[f] = FORM_FIELDS[f].default_text;
    }
    form.extras.fabrication = true;
    parse_form(form);
}

// The largest table a merge reads: a shard of a million designs at about
// half a kilobyte each, twice over.
constexpr std::size_t kMaxTableBytes = std::size_t{1} << 30;

// The identity of the sweep the options describe: its fields, tolerances and
// limits as given, its designs, its shard, complete unless stopped.
SweepIdentity sweep_identity(const BatchOptions& options, std::uint64_t designs, bool complete) {
    SweepIdentity id;
    for (std::size_t f = 0; f < id.fields.size(); ++f) id.fields[f] = options.form.texts[f + SWEEP_FIRST_FIELD];
    id.length_tol = options.form.extras.length_tol;
    id.angle_tol = options.form.extras.angle_tol;
    id.limits = {options.sweep.min_angle,  options.sweep.max_strut, options.sweep.min_height,
                 options.sweep.max_height, options.sweep.max_util,  options.sweep.min_lambda,
                 options.sweep.min_stability};
    const ExtraOutputs& extras = options.form.extras;
    if (extras.structure || extras.stability) {
        const StructureOptions& s = extras.structure_options;
        id.structure = "da;" + s.joints + ";" + s.supports + ";" + s.section + ";" + s.material + ";" + s.gp + ";" +
                       s.sk + ";" + s.qp;
        if (extras.stability) id.structure += ";stabilnost;" + extras.imperfection;
    }
    id.designs = designs;
    id.shard = options.sweep.shard;
    id.complete = complete;
    return id;
}

// Ranks the designs, writes the table to out (opened before any work, so a
// table that cannot be written fails first) and logs it.
void write_table(const BatchOptions& options, std::vector<DesignRow> rows, const SweepIdentity& identity,
                 bool stability, OutputFile& out, const LogSink& log) {
    RankedTable table = ranked_table(options.sweep, std::move(rows));
    table.stability = stability;
    write_output(out, sweep_table_csv(table, identity));
    commit_output(out);
    log("✅ Sačuvan: " + options.sweep.out + " (rangirano " + std::to_string(table.ranked.size()) +
        ", van ograničenja " + std::to_string(table.dropped.size()) + ", neuspešno " +
        std::to_string(table.failed.size()) + ")");
    const std::string misses = limit_misses_line(table);
    if (!misses.empty()) log(misses);
    std::size_t skipped = 0;
    for (const DesignRow& row : table.failed) {
        skipped += row.outcome.failure.rfind(NO_TRIANGLES_SKIPPED, 0) == 0 ? 1 : 0;
    }
    if (skipped > 0) {
        log("⏭️ Preskočeno " + std::to_string(skipped) +
            " dizajna čiji n i segs nemaju zajednički delilac: spirale ne čine nijedan trougao.");
    }
}

// The worker count of --threads: a whole number from 1 to 1024.
unsigned thread_count(const std::string& text) {
    const auto refuse = [&] { return SweepError("opcija --threads: ceo broj niti od 1 do 1024, a ne '" + text + "'"); };
    const double threads = parse_real_field(text, RealBounds{1.0, 1024.0}, [&](const RealFault& f) {
        if (f.kind == RealFault::Kind::not_a_real) throw SweepError("opcija --threads: " + f.reason);
        throw refuse();
    });
    if (threads != std::floor(threads)) throw refuse();
    return static_cast<unsigned>(threads);
}

}  // namespace

int run_sweep_command(const BatchOptions& options, const StopFlag* stop, const LogSink& log,
                      const std::function<void(const std::string&)>& progress_line) {
    try {
        // Options that do not read fail before any design is evaluated, and
        // a table name no file may have before anything is opened.
        if (const auto fault = output_name_fault(options.sweep.out, TEMPORARY_NAME_EXTRA)) {
            throw SweepError("opcija --out: " + *fault + ": '" + printable_text(options.sweep.out) + "'");
        }
        rank_order(options.sweep);
        sweep_constraints(options.sweep);
        pareto_keys(options.sweep);
        if (!options.sweep.merge.empty()) {
            OutputFile out = open_output(options.sweep.out, TempFile::unnamed_where_possible, SpecialTarget::write_through);
            std::vector<SweepTable> tables;
            for (const std::string& path : options.sweep.merge) {
                tables.push_back(read_sweep_table(read_regular_file(path, kMaxTableBytes), path));
            }
            MergedTables merged = merge_sweep_tables(tables, options.sweep.merge, options.sweep.allow_partial);
            merged.identity.limits = sweep_identity(options, 0, true).limits;
            if (!merged.missing.empty()) log("⚠ Spajanje: " + merged.missing + ".");
            write_table(options, std::move(merged.rows), merged.identity, merged.stability, out, log);
            return 0;
        }
        // The structural limits read columns only the structural check fills
        // (the nonlinear check turns it on too), and Λ only the nonlinear check.
        const ExtraOutputs& extras = options.form.extras;
        if ((!options.sweep.max_util.empty() || !options.sweep.min_lambda.empty()) &&
            !(extras.structure || extras.stability)) {
            throw SweepError("opcije --max-util i --min-lambda traže --structure");
        }
        if (!options.sweep.min_stability.empty() && !extras.stability) {
            throw SweepError("opcija --min-stability traži --stability (nelinearnu proveru stabilnosti svakog dizajna)");
        }
        const SweepPlan plan = sweep_plan(options.form);
        const std::uint64_t count = design_count(plan);
        SweepControl control;
        if (!options.sweep.shard.empty()) control.shard = parse_shard(options.sweep.shard);
        check_shard_size(shard_designs(count, control.shard));
        if (!options.sweep.threads.empty()) control.threads = thread_count(options.sweep.threads);
        check_fixed_values(plan);
        OutputFile out = open_output(options.sweep.out, TempFile::unnamed_where_possible, SpecialTarget::write_through);
        control.stop = stop;
        control.progress = [&](std::uint64_t done, std::uint64_t total) {
            progress_line("🔎 Istraživanje: " + std::to_string(done) + "/" + std::to_string(total) + " dizajna");
        };
        log("🔎 Istraživanje: " + std::to_string(count) + " dizajna" +
            (options.sweep.shard.empty() ? std::string() : ", deo " + options.sweep.shard));
        SweepResult result = run_sweep(plan, control);
        if (result.stopped) {
            log("⛔ Istraživanje je prekinuto: urađeno " + std::to_string(result.rows.size()) + " od " +
                std::to_string(result.total) + " dizajna.");
        }
        write_table(options, std::move(result.rows), sweep_identity(options, count, !result.stopped),
                    extras.stability, out, log);
        return result.stopped ? 1 : 0;
    } catch (const std::exception& e) {
        log(std::string("❌ Greška: ") + e.what());
    }
    return 1;
}

}  // namespace sarvel
