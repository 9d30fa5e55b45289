/*
 * Joins the key map with the statistics into sorted rows and prints each row as one CSV line. The
 * text and file versions share the heading, the row builder and the row formatter, so their
 * content agrees. The file version formats its rows in blocks instead of building one large
 * string.
 */
#include "analysis/type_report.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "common/block_stream.h"
#include "common/output_hold.h"
#include "common/number_format.h"

namespace sarvel {

double round_area_total(double area) {
    // For example 1.23456789 scales to about 1234567.89, rounds to 1234568 and comes back as
    // 1.234568.
    const double scaled = area * 1e6;
    return std::nearbyint(scaled) / 1e6;  // default rounding: ties to even
}

namespace {

constexpr std::string_view HEADING = ",Dužine stranica trouglova,,,Uglovi trouglova,,,,\n"
                                     "Tip (ID),l1,l2,l3,a1,a2,a3,Broj trouglova,Ukupna površina (m²)\n";

// Types per formatted block of rows.
constexpr std::size_t ROWS_PER_BLOCK = 16384;

// A report row: a type and its statistics.
struct ReportRow {
    // Both pointers refer into the caller's containers, which must stay alive and unchanged while
    // the rows are in use.
    const TypeGroup* group;
    const TypeStats* stats;
};

// The rows in ascending type number. Throws std::invalid_argument when a type
// has no statistics.
std::vector<ReportRow> report_rows(const TypeStatsMap& group_stats, const TypeGroups& groups) {
    std::vector<const TypeGroup*> sorted;
    sorted.reserve(groups.size());
    for (const TypeGroup& group : groups) sorted.push_back(&group);
    // Sorting pointers leaves the caller's vector untouched and copies no keys; entries with equal
    // numbers would keep their given order.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const TypeGroup* a, const TypeGroup* b) { return a->type_number < b->type_number; });
    std::vector<ReportRow> rows;
    rows.reserve(sorted.size());
    for (const TypeGroup* group : sorted) {
        // The groups decide which rows exist: statistics whose number has no group entry are left
        // out without an error.
        const auto stats = group_stats.find(group->type_number);
        if (stats == group_stats.end()) {
            throw std::invalid_argument("tip " + std::to_string(group->type_number) +
                                        " nema broj trouglova ni površinu");
        }
        rows.push_back({group, &stats->second});
    }
    return rows;
}

void append_row(std::string& out, const ReportRow& row) {
    append_int(out, row.group->type_number);
    for (float length : row.group->key.lengths) {
        out.push_back(',');
        append_float(out, length);
    }
    for (double a : row.group->key.angles) {
        out.push_back(',');
        append_double(out, a);
    }
    out.push_back(',');
    append_int(out, row.stats->count);
    out.push_back(',');
    // Rounding happens only here, on the finished total, so rounding errors of single triangles do
    // not add up.
    append_double(out, round_area_total(row.stats->area));
    out.push_back('\n');
}

}  // namespace

std::string type_report_text(const TypeStatsMap& group_stats, const TypeGroups& groups) {
    std::string out(HEADING);
    for (const ReportRow& row : report_rows(group_stats, groups)) append_row(out, row);
    return out;
}

void save_csv(const std::string& report_path, const TypeStatsMap& group_stats, const TypeGroups& groups,
              const StopFlag* stop, OutputHold* hold) {
    // This must stay ahead of open_output, so that missing statistics throw while the target is
    // still untouched.
    const std::vector<ReportRow> rows = report_rows(group_stats, groups);
    OutputFile file = open_output(report_path);
    write_output(file, HEADING);
    format_and_write_blocks(
        file, rows.size(), ROWS_PER_BLOCK,
        [&](std::string& out, std::size_t first, std::size_t last) {
            // The range is half open, and a row's text depends on that row alone, so block
            // boundaries leave no trace in the output.
            for (std::size_t k = first; k < last; ++k) append_row(out, rows[k]);
        },
        stop);
    finish_output(file, hold);
}

}  // namespace sarvel
