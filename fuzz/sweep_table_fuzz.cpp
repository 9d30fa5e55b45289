// The merge's table reader: any text either reads as a table of its sweep or
// fails with SweepError. A table read has an identity whose line reads back
// the same, rows numbered within its sweep, and merged with itself it fails
// on the repeated designs (or, empty, gives the same identity whole).

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "explore/sweep_table.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        sarvel::parse_sweep_table(text, "fuzz.csv");
    } catch (const sarvel::SweepError&) {
    }
    sarvel::SweepTable table;
    try {
        table = sarvel::read_sweep_table(text, "fuzz.csv");
    } catch (const sarvel::SweepError&) {
        return 0;
    }
    // The identity written again in place of its first line reads back the
    // same (a first line with quotes may span lines: left alone).
    const std::string_view first_line = text.substr(0, text.find('\n'));
    if (first_line.find('"') == std::string_view::npos) {
        const std::string line = sarvel::sweep_identity_line(table.identity);
        const std::string again = line + std::string(text.substr(first_line.size() + 1));
        if (!(sarvel::read_sweep_table(again, "again.csv").identity == table.identity)) std::abort();
    }
    for (const sarvel::DesignRow& row : table.rows) {
        if (row.index >= table.identity.designs) std::abort();
    }
    try {
        const sarvel::MergedTables merged = sarvel::merge_sweep_tables({table, table}, {"a.csv", "b.csv"}, true);
        if (!table.rows.empty() || merged.identity.designs != table.identity.designs) std::abort();
    } catch (const sarvel::SweepError&) {
        if (table.rows.empty() && table.identity.complete) std::abort();
    }
    return 0;
}
