#include "analysis/type_report.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "common/file_io.h"
#include "common/number_format.h"

namespace sarvel {

double round_area_total(double area) {
    const double scaled = area * 1e6;
    return std::nearbyint(scaled) / 1e6;  // default rounding: ties to even
}

std::string type_report_text(const TypeStatsMap& group_stats, const TypeGroups& groups) {
    std::string out = ",Dužine stranica trouglova,,,Uglovi trouglova,,,,\n"
                      "Tip (ID),l1,l2,l3,a1,a2,a3,Broj trouglova,Ukupna površina (m²)\n";
    std::vector<const TypeGroup*> rows;
    rows.reserve(groups.size());
    for (const TypeGroup& group : groups) rows.push_back(&group);
    std::stable_sort(rows.begin(), rows.end(),
                     [](const TypeGroup* a, const TypeGroup* b) { return a->type_number < b->type_number; });
    for (const TypeGroup* group : rows) {
        const auto stats = group_stats.find(group->type_number);
        if (stats == group_stats.end()) {
            throw std::invalid_argument("tip " + std::to_string(group->type_number) +
                                        " nema broj trouglova ni površinu");
        }
        append_int(out, group->type_number);
        for (float length : group->key.lengths) {
            out.push_back(',');
            append_float(out, length);
        }
        for (double a : group->key.angles) {
            out.push_back(',');
            append_double(out, a);
        }
        out.push_back(',');
        append_int(out, stats->second.count);
        out.push_back(',');
        append_double(out, round_area_total(stats->second.area));
        out.push_back('\n');
    }
    return out;
}

void save_csv(const std::string& report_path, const TypeStatsMap& group_stats, const TypeGroups& groups) {
    write_file(report_path, type_report_text(group_stats, groups));
}

}  // namespace sarvel
