#include "explore/sweep.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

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

// Rounding to more places than this changes no double (the smallest one needs
// 1074 places to be written exactly, but 330 are far beyond any range a
// person types), and keeps the fixed-point text of bounded length.
constexpr int kMostDecimals = 330;

FieldRange whole_range(const FormField& field, const std::string& text, const std::vector<std::string>& parts) {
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
    // The span fits in 64 unsigned bits for any two 64-bit values; the count
    // is compared before one is added, so nothing wraps.
    const std::uint64_t steps =
        (static_cast<std::uint64_t>(to) - static_cast<std::uint64_t>(from)) / static_cast<std::uint64_t>(step);
    if (steps >= kMaxValues) throw range_error(field, text, "više od 1000000 vrednosti");
    FieldRange range;
    range.kind = FieldRange::Kind::whole;
    range.whole_from = from;
    range.whole_step = static_cast<std::uint64_t>(step);
    range.count = steps + 1;
    return range;
}

// The decimal places a real is written with: digits after the point less the
// exponent, 0 at least (0.25 has 2, 1e-3 has 3, 2.5e1 has 0).
int decimals_of(std::string_view text) {
    const std::string_view t = trim(text);
    const std::size_t point = t.find('.');
    const std::size_t e = t.find_first_of("eE");
    std::int64_t places = 0;
    if (point != std::string_view::npos) places = static_cast<std::int64_t>(std::min(e, t.size()) - point - 1);
    if (e != std::string_view::npos) {
        std::int64_t exponent = 0;
        try {
            exponent = parse_int(t.substr(e + 1));
        } catch (const NumberError&) {
            exponent = t[e + 1] == '-' ? -kMostDecimals : kMostDecimals;  // more digits than any double needs
        }
        places -= std::clamp<std::int64_t>(exponent, -kMostDecimals, kMostDecimals);
    }
    return static_cast<int>(std::clamp<std::int64_t>(places, 0, kMostDecimals));
}

FieldRange real_range(const FormField& field, const std::string& text, const std::vector<std::string>& parts) {
    const auto bound = [&](const std::string& part) {
        return parse_real_field(part, RealBounds{}, [&](const RealFault& f) {
            if (f.kind == RealFault::Kind::not_a_real) throw range_error(field, text, f.reason);
            throw range_error(field, text, "granice i korak moraju biti konačni brojevi");
        });
    };
    const double from = bound(parts[0]);
    const double to = bound(parts[1]);
    const double step = parts.size() == 3 ? bound(parts[2]) : 1.0;
    if (!(step > 0.0)) throw range_error(field, text, "korak mora biti veći od nule");
    if (to < from) throw range_error(field, text, "kraj je manji od početka");
    const double steps = std::floor((to - from) / step + 1e-6);
    if (!(steps < static_cast<double>(kMaxValues))) throw range_error(field, text, "više od 1000000 vrednosti");
    FieldRange range;
    range.kind = FieldRange::Kind::real;
    range.from = from;
    range.step = step;
    range.decimals = 0;
    for (const std::string& part : parts) range.decimals = std::max(range.decimals, decimals_of(part));
    range.count = static_cast<std::uint64_t>(steps) + 1;
    // Rounding may carry the last value past the end: the range stops before.
    while (range.count > 1 && parse_real(range_value(range, range.count - 1)) > to) --range.count;
    return range;
}

}  // namespace

FieldRange field_range(const FormField& field, bool whole, const std::string& text) {
    const std::vector<std::string> parts = split_colons(text);
    if (parts.size() == 1) {
        FieldRange plain;
        plain.text = text;
        return plain;
    }
    if (parts.size() > 3) throw range_error(field, text, "očekuje se OD:DO ili OD:DO:KORAK");
    return whole ? whole_range(field, text, parts) : real_range(field, text, parts);
}

std::string range_value(const FieldRange& range, std::uint64_t i) {
    switch (range.kind) {
        case FieldRange::Kind::plain:
            return range.text;
        case FieldRange::Kind::whole:
            // In unsigned arithmetic, which wraps to the right 64-bit value.
            return std::to_string(
                static_cast<std::int64_t>(static_cast<std::uint64_t>(range.whole_from) + i * range.whole_step));
        case FieldRange::Kind::real:
            break;
    }
    const double exact = range.from + static_cast<double>(i) * range.step;
    // The value rounded to the range's decimal places, read back as a double.
    char digits[2 * kMostDecimals + 40];
    const auto written = std::to_chars(digits, digits + sizeof digits, exact, std::chars_format::fixed, range.decimals);
    double rounded = exact;
    if (written.ec == std::errc()) std::from_chars(digits, written.ptr, rounded);
    if (rounded == 0.0) rounded = 0.0;  // no negative zero
    return format_double(rounded);
}

std::vector<std::string> field_values(const FormField& field, bool whole, const std::string& text) {
    const FieldRange range = field_range(field, whole, text);
    std::vector<std::string> values;
    for (std::uint64_t i = 0; i < range.count; ++i) values.push_back(range_value(range, i));
    return values;
}

SweepPlan sweep_plan(const FormSnapshot& form) {
    SweepPlan plan;
    plan.fields[0].text = form.texts[0];
    for (std::size_t f = SWEEP_FIRST_FIELD; f < FORM_FIELD_COUNT; ++f) {
        plan.fields[f] = field_range(FORM_FIELDS[f], f == 1 || f == 2, form.texts[f]);
    }
    plan.base = form;
    plan.length_tol = form.extras.length_tol;
    plan.angle_tol = form.extras.angle_tol;
    return plan;
}

std::uint64_t design_count(const SweepPlan& plan) {
    std::uint64_t count = 1;
    for (const FieldRange& field : plan.fields) {
        if (field.count == 0) return 0;
        if (count > std::numeric_limits<std::uint64_t>::max() / field.count) {
            throw SweepError("previše dizajna za jedno istraživanje");
        }
        count *= field.count;
    }
    return count;
}

FormSnapshot design_form(const SweepPlan& plan, std::uint64_t index) {
    FormSnapshot form = plan.base;
    for (std::size_t f = FORM_FIELD_COUNT; f-- > 0;) {
        const std::uint64_t size = plan.fields[f].count;
        form.texts[f] = range_value(plan.fields[f], index % size);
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

void check_shard_size(std::uint64_t designs) {
    if (designs > MAX_SHARD_DESIGNS) {
        throw SweepError(std::to_string(designs) + " dizajna u jednom delu je previše (najviše " +
                         std::to_string(MAX_SHARD_DESIGNS) + "); podeli istraživanje opcijom --shard");
    }
}

std::uint64_t shard_designs(std::uint64_t count, const Shard& shard) {
    const std::uint64_t first = shard.k - 1;
    // Designs first, first + n, ...: one and then one per further n, counted
    // so that nothing wraps for any count and slicing.
    return first < count ? (count - first - 1) / shard.n + 1 : 0;
}

}  // namespace sarvel
