/*
 * Shows coloured, sortable legend tables of triangle types and strut parts. The fill functions
 * turn results into rows that carry a colour and one number per column; LegendTable hands them to
 * LegendModel, which sorts by those numbers and calls a text function for what a cell displays.
 * Sorting rearranges the stored rows themselves, so a row's position says nothing about its type:
 * selected_types and select_type_row read the type number through sort_role instead. The model
 * remembers the last sort column and order and applies them again to each new set of rows.
 */
#include "gui/type_legend.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QHeaderView>
#include <QStringList>
#include <algorithm>
#include <numeric>

#include "common/number_format.h"
#include "view/frame.h"

// The role holding the number a cell sorts by.
static constexpr int sort_role = Qt::UserRole;

// The legend's rows, sorted in place when the header asks; a cell's text is
// made when the table asks for it.
class LegendModel : public QAbstractTableModel {
public:
    // Each header needs a matching entry in a row's numbers, because data() and sorting index that
    // array by column. A name_column that matches no column leaves every cell right-aligned.
    LegendModel(const QStringList& headers, LegendText text, int name_column, QObject* parent)
        : QAbstractTableModel(parent), headers_(headers), text_(text), name_column_(name_column) {}

    int rowCount(const QModelIndex& parent = {}) const override {
        // A table has no child rows, so a valid parent has none; the same holds for columns.
        return parent.isValid() ? 0 : static_cast<int>(rows_.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(headers_.size());
    }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount()) return {};
        const LegendRow& row = rows_[static_cast<std::size_t>(index.row())];
        const int column = index.column();
        switch (role) {
        case Qt::DisplayRole:
            return column == legend_swatch ? QVariant() : QVariant(text_(row, column));
        case Qt::DecorationRole:
            return column == legend_swatch ? QVariant(QColor(row.colour.red, row.colour.green, row.colour.blue))
                                           : QVariant();
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(Qt::Alignment((column == name_column_ ? Qt::AlignLeft : Qt::AlignRight) |
                                                     Qt::AlignVCenter));
        case sort_role:
            // The raw number, not the displayed text, so that callers can read a type number back
            // whatever the cell shows.
            return row.numbers[static_cast<std::size_t>(column)];
        default:
            return {};
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < headers_.size()) {
            return headers_[section];
        }
        // Vertical headers, other roles and sections outside the list get Qt's default, which for
        // display is the section number counted from 1.
        return QAbstractTableModel::headerData(section, orientation, role);
    }

    void set_header(int column, const QString& text) {
        if (column < 0 || column >= headers_.size() || headers_[column] == text) return;
        headers_[column] = text;
        Q_EMIT headerDataChanged(Qt::Horizontal, column, column);
    }

    // Sorts the rows by a column's numbers, ties in their present order, and
    // moves the table's selection with its rows.
    void sort(int column, Qt::SortOrder order) override {
        // Stored before the range check, since sorted_order() reads both members and set_rows()
        // uses them later. A column of -1, Qt's sign for no sorting, leaves the rows in their
        // present order.
        column_ = column;
        order_ = order;
        if (column < 0 || column >= columnCount()) return;
        // Has to come before the persistent indexes are read below: on this signal the view and
        // its selection save their state as such indexes.
        Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
        // from gives the old row for each new place, and to is its inverse. Numbers 3, 1, 2 sorted
        // ascending give from = 1, 2, 0 and to = 2, 0, 1, so the row that was first ends up last.
        const std::vector<int> from = sorted_order();
        std::vector<int> to(from.size());
        for (std::size_t i = 0; i < from.size(); ++i) to[static_cast<std::size_t>(from[i])] = static_cast<int>(i);
        apply(from);
        const QModelIndexList old = persistentIndexList();
        QModelIndexList moved;
        moved.reserve(old.size());
        // Points each saved index at the new place of its row. Without this the selection would
        // stay at the same position and cover other rows.
        for (const QModelIndex& i : old) moved.push_back(index(to[static_cast<std::size_t>(i.row())], i.column()));
        changePersistentIndexList(old, moved);
        Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    }

    void set_rows(std::vector<LegendRow> rows) {
        beginResetModel();
        rows_ = std::move(rows);
        // Sorted inside the reset, so the view never sees the unsorted rows. A reset drops the
        // persistent indexes, which is why nothing is remapped here as it is in sort().
        if (column_ >= 0 && column_ < columnCount()) apply(sorted_order());
        endResetModel();
    }

    const LegendRow& row(int r) const { return rows_[static_cast<std::size_t>(r)]; }

private:
    std::vector<int> sorted_order() const {
        std::vector<int> order(rows_.size());
        std::iota(order.begin(), order.end(), 0);
        const auto c = static_cast<std::size_t>(column_);
        const auto number = [&](int r) { return rows_[static_cast<std::size_t>(r)].numbers[c]; };
        if (order_ == Qt::AscendingOrder) {
            std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return number(a) < number(b); });
        } else {
            // The operands are swapped rather than the ascending result reversed, because
            // reversing would also flip the ties. Ties keeping their order lets a user sort by
            // length and then by count, and find equal counts still ordered by length.
            std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return number(b) < number(a); });
        }
        return order;
    }

    void apply(const std::vector<int>& order) {
        std::vector<LegendRow> sorted;
        sorted.reserve(rows_.size());
        // Each row is moved out once, so order must hold every row index exactly once; a repeated
        // index would pick up an emptied row.
        for (int r : order) sorted.push_back(std::move(rows_[static_cast<std::size_t>(r)]));
        rows_ = std::move(sorted);
    }

    QStringList headers_;
    LegendText text_;
    int name_column_;
    std::vector<LegendRow> rows_;
    int column_ = -1;
    Qt::SortOrder order_ = Qt::AscendingOrder;
};

// The model is a child of the table, which deletes it.
LegendTable::LegendTable(const QStringList& headers, LegendText cell_text, int name_column, QWidget* parent)
    : QTableView(parent), model_(new LegendModel(headers, cell_text, name_column, this)) {
    setModel(model_);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    verticalHeader()->setVisible(false);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    horizontalHeader()->setStretchLastSection(true);
    // Tab moves on to the next control rather than from cell to cell.
    setTabKeyNavigation(false);
    setSortingEnabled(true);
    // The table is still empty here, but the call makes the model remember column 1 ascending, so
    // the first rows set arrive sorted by it.
    sortByColumn(1, Qt::AscendingOrder);
    setMinimumHeight(4 * (fontMetrics().height() + 6));
}

LegendTable::~LegendTable() = default;

void LegendTable::set_rows(std::vector<LegendRow> rows) {
    // Done before the reset because a reset drops the selection without a signal; clearing it
    // first lets listeners hear that nothing is selected any more.
    clearSelection();
    model_->set_rows(std::move(rows));
}

int LegendTable::rowCount() const { return model_->rowCount(); }

QString LegendTable::text(int row, int column) const { return cell(row, column, Qt::DisplayRole).toString(); }

// Outside the table the index is invalid and its data empty, so text() then gives an empty string,
// as it does for the colour column.
QVariant LegendTable::cell(int row, int column, int role) const { return model_->index(row, column).data(role); }

QString LegendTable::header(int column) const {
    return model_->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
}

void LegendTable::set_header(int column, const QString& label) { model_->set_header(column, label); }

namespace {

// Through an integer, because QString::number on a double turns to exponent form for large values:
// 1234567 would read "1.23457e+06".
QString whole(double number) { return QString::number(static_cast<long long>(number)); }

QString type_text(const LegendRow& row, int column) {
    const double number = row.numbers[static_cast<std::size_t>(column)];
    // Relies on the three length columns being consecutive, as does the loop that fills them in
    // fill_type_legend.
    if (column >= legend_l1 && column <= legend_l3) {
        return QString::fromStdString(sarvel::format_float(static_cast<float>(number)));
    }
    return column == legend_swatch ? QString() : whole(number);
}

// The part column shows the name while sorting uses the part's number, so a tenth part follows the
// second instead of preceding it as text would.
QString strut_text(const LegendRow& row, int column) {
    const double number = row.numbers[static_cast<std::size_t>(column)];
    switch (column) {
    case strut_legend_part:
        return QString::fromStdString(row.name);
    case strut_legend_length:
        return QString::number(number, 'f', 4);
    case strut_legend_count:
        return whole(number);
    default:
        return {};
    }
}

}  // namespace

// The headers must stand in the order of the legend_ column constants. There is no name column,
// hence -1.
LegendTable* make_type_legend(QWidget* parent) {
    return new LegendTable({QStringLiteral("Boja"), QStringLiteral("Tip"), QStringLiteral("l1 (m)"),
                            QStringLiteral("l2 (m)"), QStringLiteral("l3 (m)"), QStringLiteral("Broj")},
                           type_text, -1, parent);
}

LegendTable* make_strut_legend(QWidget* parent) {
    return new LegendTable(
        {QStringLiteral("Boja"), QStringLiteral("Deo"), QStringLiteral("Dužina (m)"), QStringLiteral("Broj")},
        strut_text, strut_legend_part, parent);
}

void fill_strut_legend(LegendTable* table, const sarvel::StrutPartLines& struts,
                       const std::vector<sarvel::Rgb>& palette) {
    std::vector<LegendRow> rows(struts.parts.size());
    for (std::size_t p = 0; p < struts.parts.size(); ++p) {
        const sarvel::StrutPartRow& part = struts.parts[p];
        // Parts are numbered from 1 by their place in struts.parts, and the same number picks the
        // colour: the first part gets number 1 and type_color(palette, 1).
        const double number = static_cast<double>(p + 1);
        LegendRow& row = rows[p];
        row.colour = sarvel::view::type_color(palette, static_cast<int>(p) + 1);
        // The colour column carries the number too, so a click on its header sorts by part number.
        row.numbers[strut_legend_swatch] = number;
        row.numbers[strut_legend_part] = number;
        row.numbers[strut_legend_length] = part.length;
        row.numbers[strut_legend_count] = static_cast<double>(part.count);
        row.name = part.name;
    }
    table->set_rows(std::move(rows));
}

void fill_type_legend(LegendTable* table, const sarvel::TriangleGrouping& grouping,
                      const std::vector<sarvel::Rgb>& palette) {
    // Pointers are sorted because the grouping is const and its groups need not be copied. The
    // table then applies its own sort, so this order by type number shows where that sort finds
    // ties.
    std::vector<const sarvel::TypeGroup*> groups;
    groups.reserve(grouping.groups.size());
    for (const sarvel::TypeGroup& g : grouping.groups) groups.push_back(&g);
    std::stable_sort(groups.begin(), groups.end(),
                     [](const auto* a, const auto* b) { return a->type_number < b->type_number; });
    std::vector<LegendRow> rows(groups.size());
    for (std::size_t i = 0; i < groups.size(); ++i) {
        const sarvel::TypeGroup& g = *groups[i];
        LegendRow& row = rows[i];
        row.colour = sarvel::view::type_color(palette, g.type_number);
        row.numbers[legend_swatch] = g.type_number;
        row.numbers[legend_type] = g.type_number;
        for (std::size_t k = 0; k < 3; ++k) row.numbers[legend_l1 + k] = g.key.lengths[k];
        const auto stats = grouping.group_stats.find(g.type_number);
        // A type without an entry in group_stats is listed with a count of 0.
        row.numbers[legend_count] = stats == grouping.group_stats.end() ? 0.0 : static_cast<double>(stats->second.count);
    }
    table->set_rows(std::move(rows));
}

std::vector<int> selected_types(const LegendTable* table) {
    std::vector<int> types;
    const QModelIndexList rows = table->selectionModel()->selectedRows(legend_type);
    for (const QModelIndex& index : rows) types.push_back(index.data(sort_role).toInt());
    // selectedRows() promises no useful order, so the result is sorted: picking type 5 and then
    // type 2 gives 2, 5, however the table is sorted.
    std::sort(types.begin(), types.end());
    return types;
}

void select_type_row(LegendTable* table, int type) {
    // Cleared first, so a type that is not in the table leaves nothing selected.
    table->clearSelection();
    // The row has to be searched for, as its position changes with the sorting; the first match
    // ends the search.
    for (int row = 0; row < table->rowCount(); ++row) {
        const QModelIndex index = table->model()->index(row, legend_type);
        if (index.data(sort_role).toInt() == type) {
            table->selectRow(row);
            table->scrollTo(index);
            return;
        }
    }
}
