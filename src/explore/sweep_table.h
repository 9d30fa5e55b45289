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

#include <string>
#include <string_view>
#include <vector>

#include "explore/ranking.h"
#include "explore/sweep.h"

namespace sarvel {

// The header row's column names, in order.
std::vector<std::string> sweep_table_columns();

// Takes the ranked table; gives the cells of its rows, in table order and
// column order, as the CSV holds them.
std::vector<std::vector<std::string>> sweep_table_rows(const RankedTable& table);

// Takes the ranked table; gives its CSV text (rows end in "\n"; a field with
// a comma, a quote or a line end is quoted, its quotes doubled).
std::string sweep_table_csv(const RankedTable& table);

// Reads a sweep table written by sweep_table_csv (its rank and limit columns
// are ignored); source names the text in failure texts. Throws SweepError for
// a header or row that does not read.
std::vector<DesignRow> parse_sweep_table(std::string_view text, const std::string& source);

// Joins the designs of several tables (shards of one sweep); throws SweepError
// when a design number appears twice.
std::vector<DesignRow> merge_design_rows(const std::vector<std::vector<DesignRow>>& tables);

}  // namespace sarvel
