#pragma once
// The type legend beside the view: one row per triangle type with its colour
// swatch, type number, three side lengths and triangle count, sortable by any
// column, rows selectable one or several at a time.

#include <vector>

#include "analysis/type_grouping.h"
#include "run/panel_groups.h"
#include "tubes/boje.h"

class QTableWidget;
class QWidget;

// Column positions of the legend.
enum LegendColumn { legend_swatch = 0, legend_type, legend_l1, legend_l2, legend_l3, legend_count, legend_columns };

// Makes the empty legend: headers, whole-row multiple selection, sorting on,
// no editing.
QTableWidget* make_type_legend(QWidget* parent);

// Takes the legend, a grouping and the type colour list; fills one row per
// type of the grouping, sorted by type number: swatch of colour t - 1, type
// number, the key's lengths written as in the type report, the count. Numbers
// sort as numbers. Clears the selection.
void fill_type_legend(QTableWidget* table, const sarvel::TriangleGrouping& grouping,
                      const std::vector<sarvel::Rgb>& palette);

// Takes the legend; gives the types of its selected rows, ascending.
std::vector<int> selected_types(const QTableWidget* table);

// Selects the row of type alone and scrolls to it; no row selected when the
// legend has no such type.
void select_type_row(QTableWidget* table, int type);

// Column positions of the strut part legend.
enum StrutLegendColumn { strut_legend_swatch = 0, strut_legend_part, strut_legend_length, strut_legend_count, strut_legend_columns };

// Makes the empty strut part legend: colour, part, centre length and count;
// sortable, read only.
QTableWidget* make_strut_legend(QWidget* parent);

// Takes the strut legend, the struts with their parts and the parts' colours
// (part p takes palette[p - 1]); fills one row per part in part order, the
// length in metres as the workshop table rounds it to 0.1 mm.
void fill_strut_legend(QTableWidget* table, const sarvel::StrutPartLines& struts,
                       const std::vector<sarvel::Rgb>& palette);
