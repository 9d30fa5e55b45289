// The sweep's range reading: any field text either reads or fails with
// SweepError. A range read gives at least one value and at most a million;
// its values read back as numbers, rise from its start and never pass its
// end; the plan of a form holding it counts its designs without failing.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "common/number_parse.h"
#include "explore/sweep.h"

namespace {

// The number a value or range end reads as (a whole field as a whole number).
double number(const std::string& text, bool whole) {
    return whole ? static_cast<double>(sarvel::parse_int(text)) : sarvel::parse_real(text);
}

void check(std::size_t field, const std::string& text) {
    const bool whole = field <= 2;
    sarvel::FieldRange range;
    try {
        range = sarvel::field_range(sarvel::FORM_FIELDS[field], whole, text);
    } catch (const sarvel::SweepError&) {
        return;
    }
    if (range.count < 1 || range.count > 1000000) std::abort();
    if (range.kind == sarvel::FieldRange::Kind::plain) {
        if (range.count != 1 || sarvel::range_value(range, 0) != text) std::abort();
        return;
    }
    const std::size_t first_colon = text.find(':');
    const std::size_t second_colon = text.find(':', first_colon + 1);
    const double from = number(text.substr(0, first_colon), whole);
    const double to = number(text.substr(first_colon + 1, second_colon - first_colon - 1), whole);
    double previous = -1.0 / 0.0;
    std::uint64_t next = 0;  // the first three values and the last two, each once, in order
    for (const std::uint64_t i : {std::uint64_t{0}, std::uint64_t{1}, std::uint64_t{2}, range.count - 2,
                                  range.count - 1}) {
        if (i >= range.count || i < next) continue;
        next = i + 1;
        const double value = number(sarvel::range_value(range, i), whole);
        if (!(value <= to) || (i == 0 && whole && value != from) || value < previous) std::abort();
        previous = value;
    }
    sarvel::FormSnapshot form = sarvel::default_form();
    form.texts[field] = text;
    try {
        if (sarvel::design_count(sarvel::sweep_plan(form)) != range.count) std::abort();
    } catch (const sarvel::SweepError&) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // The first byte picks the field (n, segs or a real one), the rest is its text.
    const std::size_t field = 1 + data[0] % (sarvel::FORM_FIELD_COUNT - 1);
    check(field, std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
    return 0;
}
