#include "explore/sweep.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <optional>
#include <thread>

#include "common/number_format.h"
#include "common/number_parse.h"

namespace sarvel {
namespace {

SweepError range_error(const FormField& field, const std::string& text, const std::string& why) {
    return SweepError(std::string("opseg ") + field.option + " '" + text + "': " + why);
}

// Splits text at ':'.
std::vector<std::string> split_colons(const std::string& text) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t colon; (colon = text.find(':', start)) != std::string::npos; start = colon + 1) {
        parts.push_back(text.substr(start, colon - start));
    }
    parts.push_back(text.substr(start));
    return parts;
}

// At most this many values per field, so that a typo in a step cannot ask
// for billions of designs.
constexpr std::uint64_t kMaxValues = 1000000;

std::vector<std::string> whole_values(const FormField& field, const std::string& text,
                                      const std::vector<std::string>& parts) {
    std::int64_t from = 0, to = 0, step = 1;
    try {
        from = parse_int(parts[0]);
        to = parse_int(parts[1]);
        if (parts.size() == 3) step = parse_int(parts[2]);
    } catch (const NumberError& e) {
        throw range_error(field, text, e.what());
    }
    if (step <= 0) throw range_error(field, text, "korak mora biti veći od nule");
    if (to < from) throw range_error(field, text, "kraj je manji od početka");
    const std::uint64_t count = (static_cast<std::uint64_t>(to) - static_cast<std::uint64_t>(from)) /
                                    static_cast<std::uint64_t>(step) + 1;
    if (count > kMaxValues) throw range_error(field, text, "više od 1000000 vrednosti");
    std::vector<std::string> values;
    for (std::uint64_t i = 0; i < count; ++i) {
        values.push_back(std::to_string(from + static_cast<std::int64_t>(i) * step));
    }
    return values;
}

std::vector<std::string> real_values(const FormField& field, const std::string& text,
                                     const std::vector<std::string>& parts) {
    double from = 0, to = 0, step = 1;
    try {
        from = parse_real(parts[0]);
        to = parse_real(parts[1]);
        if (parts.size() == 3) step = parse_real(parts[2]);
    } catch (const NumberError& e) {
        throw range_error(field, text, e.what());
    }
    if (!std::isfinite(from) || !std::isfinite(to) || !std::isfinite(step)) {
        throw range_error(field, text, "granice i korak moraju biti konačni brojevi");
    }
    if (!(step > 0.0)) throw range_error(field, text, "korak mora biti veći od nule");
    if (to < from) throw range_error(field, text, "kraj je manji od početka");
    const double steps = std::floor((to - from) / step + 1e-6);
    if (!(steps < static_cast<double>(kMaxValues))) throw range_error(field, text, "više od 1000000 vrednosti");
    std::vector<std::string> values;
    for (std::int64_t i = 0; i <= static_cast<std::int64_t>(steps); ++i) {
        values.push_back(format_double(from + static_cast<double>(i) * step));
    }
    return values;
}

}  // namespace

std::vector<std::string> field_values(const FormField& field, bool whole, const std::string& text) {
    const std::vector<std::string> parts = split_colons(text);
    if (parts.size() == 1) return {text};
    if (parts.size() > 3) throw range_error(field, text, "očekuje se OD:DO ili OD:DO:KORAK");
    return whole ? whole_values(field, text, parts) : real_values(field, text, parts);
}

SweepPlan sweep_plan(const FormSnapshot& form) {
    SweepPlan plan;
    plan.values[0] = {form.texts[0]};
    for (std::size_t f = SWEEP_FIRST_FIELD; f < FORM_FIELD_COUNT; ++f) {
        plan.values[f] = field_values(FORM_FIELDS[f], f == 1 || f == 2, form.texts[f]);
    }
    plan.length_tol = form.extras.length_tol;
    plan.angle_tol = form.extras.angle_tol;
    return plan;
}

std::uint64_t design_count(const SweepPlan& plan) {
    std::uint64_t count = 1;
    for (const auto& values : plan.values) {
        if (values.empty()) return 0;
        if (count > std::numeric_limits<std::uint64_t>::max() / values.size()) {
            throw SweepError("previše dizajna za jedno istraživanje");
        }
        count *= values.size();
    }
    return count;
}

FormSnapshot design_form(const SweepPlan& plan, std::uint64_t index) {
    FormSnapshot form = default_form();
    for (std::size_t f = FORM_FIELD_COUNT; f-- > 0;) {
        const std::uint64_t size = plan.values[f].size();
        form.texts[f] = plan.values[f][index % size];
        index /= size;
    }
    form.extras.length_tol = plan.length_tol;
    form.extras.angle_tol = plan.angle_tol;
    return form;
}

Shard parse_shard(const std::string& text) {
    const std::size_t slash = text.find('/');
    Shard shard;
    try {
        if (slash == std::string::npos) throw NumberError("nema '/'");
        const std::int64_t k = parse_int(std::string_view(text).substr(0, slash));
        const std::int64_t n = parse_int(std::string_view(text).substr(slash + 1));
        if (k < 1 || n < 1 || k > n) throw NumberError("mora važiti 1 <= K <= N");
        shard = {static_cast<std::uint64_t>(k), static_cast<std::uint64_t>(n)};
    } catch (const NumberError& e) {
        throw SweepError("deo '" + text + "' (očekuje se K/N): " + e.what());
    }
    return shard;
}

DesignRow design_row(const SweepPlan& plan, std::uint64_t index) {
    const FormSnapshot form = design_form(plan, index);
    DesignRow row;
    row.index = index;
    for (std::size_t f = SWEEP_FIRST_FIELD; f < FORM_FIELD_COUNT; ++f) {
        row.values[f - SWEEP_FIRST_FIELD] = form.texts[f];
    }
    row.values[row.values.size() - 2] = plan.length_tol;
    row.values[row.values.size() - 1] = plan.angle_tol;
    return row;
}

SweepResult run_sweep(const SweepPlan& plan, const SweepControl& control) {
    const std::uint64_t count = design_count(plan);
    const Shard shard = control.shard;
    const std::uint64_t first = shard.k - 1;
    const std::uint64_t total = first < count ? (count - first + shard.n - 1) / shard.n : 0;

    if (total > MAX_SHARD_DESIGNS) {
        throw SweepError(std::to_string(total) + " dizajna u jednom delu je previše (najviše " +
                         std::to_string(MAX_SHARD_DESIGNS) + "); podeli istraživanje opcijom --shard");
    }
    std::vector<std::optional<DesignRow>> slots(total);
    std::atomic<std::uint64_t> next{0}, done{0};
    const auto stopped = [&] { return control.stop && control.stop->load(std::memory_order_relaxed); };
    const auto work = [&] {
        for (std::uint64_t slot; !stopped() && (slot = next.fetch_add(1)) < total;) {
            DesignRow row = design_row(plan, first + slot * shard.n);
            try {
                row.outcome = evaluate_design(design_form(plan, row.index), control.stop);
            } catch (const RunStopped&) {
                return;
            }
            slots[slot] = std::move(row);
            done.fetch_add(1);
        }
    };

    const unsigned hardware = std::max(1u, std::thread::hardware_concurrency());
    const unsigned threads = static_cast<unsigned>(
        std::min<std::uint64_t>(control.threads ? control.threads : hardware, std::max<std::uint64_t>(total, 1)));
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < threads; ++t) workers.emplace_back(work);
    // The caller's thread reports progress until the workers are done or stopped.
    for (int tick = 0; control.progress && done.load() < total && !stopped(); ++tick) {
        if (tick % 20 == 0) control.progress(done.load(), total);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    for (std::thread& w : workers) w.join();
    if (control.progress) control.progress(done.load(), total);

    SweepResult result;
    result.total = total;
    for (auto& slot : slots) {
        if (slot) result.rows.push_back(std::move(*slot));
    }
    result.stopped = result.rows.size() < total;
    return result;
}

}  // namespace sarvel
