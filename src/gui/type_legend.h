#pragma once
// The type legend beside the view: one row per triangle type with its colour
// swatch, type number, three side lengths and triangle count, sortable by any
// column, rows selectable one or several at a time. The rows live in a model
// of plain numbers that gives a cell's text only when the table asks for it,
// so a legend of 16,000 types fills and sorts in a few milliseconds.

#include <QTableView>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "analysis/type_grouping.h"
#include "run/panel_groups.h"
#include "common/named_colors.h"

class QWidget;

// Column positions of the legend.
enum LegendColumn { legend_swatch = 0, legend_type, legend_l1, legend_l2, legend_l3, legend_count, legend_columns };

// One row of a legend: its colour, the number each column shows and sorts by
// (the swatch column sorts by the row's own number), and the text of a name
// column where the legend has one.
struct LegendRow {
    sarvel::Rgb colour;
    std::array<double, legend_columns> numbers{};
    std::string name;
};

// Gives the text of one cell of a row (the swatch column has none).
using LegendText = QString (*)(const LegendRow& row, int column);

class LegendModel;

// A read-only, sortable table of legend rows; Tab leaves it rather than
// walking its cells.
class LegendTable : public QTableView {
public:
    // Takes the column headers, how a cell's text is made and the column
    // whose text is a name (left aligned; -1 for none).
    LegendTable(const QStringList& headers, LegendText cell_text, int name_column, QWidget* parent);
    ~LegendTable() override;

    // Replaces the rows, sorted as the header's sort indicator says, with no
    // row selected. O(r log r).
    void set_rows(std::vector<LegendRow> rows);
    int rowCount() const;
    // A cell's text and its data for a role, as the table shows them.
    QString text(int row, int column) const;
    QVariant cell(int row, int column, int role) const;
    QString header(int column) const;
    void set_header(int column, const QString& label);

private:
    LegendModel* model_;
};

// Makes the empty legend: headers, whole-row multiple selection, sorting on,
// no editing.
LegendTable* make_type_legend(QWidget* parent);

// Takes the legend, a grouping and the type colour list; fills one row per
// type of the grouping, sorted as the legend is sorted: swatch of colour
// t - 1, type number, the key's lengths written as in the type report, the
// count. Numbers sort as numbers. Clears the selection. O(t log t).
void fill_type_legend(LegendTable* table, const sarvel::TriangleGrouping& grouping,
                      const std::vector<sarvel::Rgb>& palette);

// Takes the legend; gives the types of its selected rows, ascending.
std::vector<int> selected_types(const LegendTable* table);

// Selects the row of type alone and scrolls to it; no row selected when the
// legend has no such type.
void select_type_row(LegendTable* table, int type);

// Column positions of the strut part legend.
enum StrutLegendColumn { strut_legend_swatch = 0, strut_legend_part, strut_legend_length, strut_legend_count, strut_legend_columns };

// Makes the empty strut part legend: colour, part, centre length and count;
// sortable, read only.
LegendTable* make_strut_legend(QWidget* parent);

// Takes the strut legend, the struts with their parts and the parts' colours
// (part p takes palette[p - 1]); fills one row per part in part order, the
// length in metres as the workshop table rounds it to 0.1 mm.
void fill_strut_legend(LegendTable* table, const sarvel::StrutPartLines& struts,
                       const std::vector<sarvel::Rgb>& palette);
