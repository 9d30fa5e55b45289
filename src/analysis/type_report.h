#pragma once
// The type report: a CSV file with one row per triangle type.
//
// UTF-8 without a byte order mark, "\n" after every line, nine fields per line
// joined by "," with no quoting. Two heading lines, then per type in ascending
// type number: the type number, the three rounded side lengths (shortest form of
// their single-precision values), the three rounded angles (shortest form of the
// doubles, "nan" when undefined), the count and the area total rounded to 6
// decimal places.

#include <string>

#include "analysis/type_grouping.h"
#include "common/output_hold.h"
#include "common/stop.h"

namespace sarvel {

// Takes an area total; gives it rounded to 6 decimal places: the product with
// 1e6 as a double, to the nearest whole number with ties to even, divided by 1e6.
double round_area_total(double area);

// Takes the grouping's statistics and key map (entries in any order); gives the
// report text. Throws std::invalid_argument when a type has no statistics.
std::string type_report_text(const TypeStatsMap& group_stats, const TypeGroups& groups);

// Writes the report text to report_path, creating or replacing the file, its
// rows formatted in blocks. Throws std::invalid_argument as type_report_text
// does before the file is opened, FileError when it cannot be written; a set
// stop flag is checked between blocks. A failure leaves the file as it was.
// With a hold, the finished file is kept there uncommitted.
void save_csv(const std::string& report_path, const TypeStatsMap& group_stats, const TypeGroups& groups,
              const StopFlag* stop = nullptr, OutputHold* hold = nullptr);

}  // namespace sarvel
