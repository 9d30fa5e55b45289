#pragma once
// The sweep table as CSV: one header row, then one row per design (ranked
// designs first, best first, then designs a limit dropped, then failed
// designs). Columns: rang (empty unless ranked), dizajn (design number from
// 1), the values n, segs, h, a, b, cx, cy, tol, zcut, length-tol, angle-tol as
// the run reads them, the figures (FIGURE_COLUMNS; empty for a failed design
// or a figure that is not a number), pareto (1 for a ranked design on the
// Pareto front), ogranicenje (the first limit a dropped design breaks),
// prekoracenje (by how much it misses each limit it breaks) and greska (the
// failure text of a failed design). Reals are written
// in their shortest form, so reading a table back gives the same numbers and
// merging shard tables gives the table of the whole sweep.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "explore/ranking.h"
#include "explore/sweep.h"

namespace sarvel {

// The header row's column names, in order; the nonlinear stability check's
// column (Lambda_stabilnost) only when stability is set.
std::vector<std::string> sweep_table_columns(bool stability = false);

// Takes the ranked table; gives the cells of its rows, in table order and
// column order, as the CSV holds them.
std::vector<std::vector<std::string>> sweep_table_rows(const RankedTable& table);

// The same with the stability column there or not as asked.
std::vector<std::vector<std::string>> sweep_table_rows(const RankedTable& table, bool stability);

// Takes the ranked table; gives its CSV text (rows end in "\n"; a field with
// a comma, a quote or a line end is quoted, its quotes doubled).
std::string sweep_table_csv(const RankedTable& table);

// What sweep a table belongs to, written as its first line (a comment, "# "
// then CSV fields key=value): the nine fields' texts (ranges or values), the
// two tolerances, the six limits (empty when not given), the structural
// check and its settings, the number of
// designs of the whole sweep, the shard ("K/N", empty for the whole sweep)
// and whether every design of the shard was evaluated.
struct SweepIdentity {
    std::array<std::string, FORM_FIELD_COUNT - SWEEP_FIRST_FIELD> fields;
    std::string length_tol, angle_tol;
    // min-angle, max-strut, min-height, max-height, max-util, min-lambda,
    // min-stability (the last written only when given)
    std::array<std::string, 7> limits;
    // "ne" without the structural check, else "da" and its settings
    // (joints;supports;section;material;gp;sk;qp), then ";stabilnost;" and
    // the imperfection when the nonlinear stability check is asked for
    std::string structure = "ne";
    std::uint64_t designs = 0;
    std::string shard;
    bool complete = true;
    friend bool operator==(const SweepIdentity&, const SweepIdentity&) = default;
};

// Takes the identity; gives its line, ending in "\n".
std::string sweep_identity_line(const SweepIdentity& identity);

// The table with its identity line first.
std::string sweep_table_csv(const RankedTable& table, const SweepIdentity& identity);

// Reads a sweep table written by sweep_table_csv (its rank and limit columns
// are ignored; an identity line first is skipped); source names the text in
// failure texts; stability, when given, is set when the table has the
// stability column. Throws SweepError for a header or row that does not read,
// naming the row and the column.
std::vector<DesignRow> parse_sweep_table(std::string_view text, const std::string& source, bool* stability = nullptr);

// A table read for a merge: its identity and its designs.
struct SweepTable {
    SweepIdentity identity;
    std::vector<DesignRow> rows;
    bool stability = false;  // the table has the stability column
};

// The longest line a merge reads: far beyond any row the sweep writes.
inline constexpr std::size_t MAX_TABLE_LINE = 65536;

// Reads a table for a merge: it must start with its identity line, end with a
// line end, hold no line longer than MAX_TABLE_LINE, and every row must be a
// design of its sweep (a number up to the sweep's designs, the values of that
// design). Throws SweepError naming source, the row and the column at fault.
SweepTable read_sweep_table(std::string_view text, const std::string& source);

// Joins the designs of several tables (shards of one sweep); throws SweepError
// when a design number appears twice.
std::vector<DesignRow> merge_design_rows(const std::vector<std::vector<DesignRow>>& tables);

// The designs of tables of one sweep, joined, and the identity of the whole:
// the sweep's fields, tolerances and count, no shard, complete when every
// design is there.
struct MergedTables {
    SweepIdentity identity;
    std::vector<DesignRow> rows;
    std::string missing;  // the designs missing, as merge_sweep_tables names them; empty when none
    bool stability = false;  // the tables have the stability column
};

// Takes the tables, their names and whether a partial sweep is accepted.
// Throws SweepError when a table is of another sweep or other tolerances than
// the first, when a design appears twice, and unless allow_partial when a
// table is of an interrupted sweep or designs are missing ("nedostaju
// dizajni 3, 6 (2 od 6)", at most ten numbers named).
MergedTables merge_sweep_tables(const std::vector<SweepTable>& tables, const std::vector<std::string>& sources,
                                bool allow_partial);

}  // namespace sarvel
