#include "gui/type_legend.h"

#include <QHeaderView>
#include <QStringList>
#include <QTableWidget>
#include <QTableWidgetItem>
#include <algorithm>

#include "common/number_format.h"
#include "view/frame.h"

namespace {

// The role holding the number a cell sorts by.
constexpr int sort_role = Qt::UserRole;

// A cell that sorts by its number rather than its text.
class LegendNumberItem : public QTableWidgetItem {
public:
    LegendNumberItem(const QString& text, double number) : QTableWidgetItem(text) {
        setData(sort_role, number);
        setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    bool operator<(const QTableWidgetItem& other) const override {
        return data(sort_role).toDouble() < other.data(sort_role).toDouble();
    }
};

// While it lives, a legend is emptied to the given number of rows with
// sorting off, since rows move while sorting is on; at its end the legend is
// sorted again as it was.
class Refill {
public:
    Refill(QTableWidget* table, std::size_t rows)
        : table_(table),
          column_(table->horizontalHeader()->sortIndicatorSection()),
          order_(table->horizontalHeader()->sortIndicatorOrder()) {
        table->setSortingEnabled(false);
        table->clearSelection();
        table->setRowCount(0);
        table->setRowCount(static_cast<int>(rows));
    }
    ~Refill() {
        table_->setSortingEnabled(true);
        table_->sortByColumn(column_, order_);
    }
    Refill(const Refill&) = delete;
    Refill& operator=(const Refill&) = delete;

private:
    QTableWidget* table_;
    int column_;
    Qt::SortOrder order_;
};

}  // namespace

// A read-only table of whole rows with the given headers, sortable, that Tab
// leaves rather than walking its cells.
QTableWidget* make_legend_table(QWidget* parent, const QStringList& headers) {
    auto* table = new QTableWidget(0, static_cast<int>(headers.size()), parent);
    table->setHorizontalHeaderLabels(headers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->verticalHeader()->setVisible(false);
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 6);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table->horizontalHeader()->setStretchLastSection(true);
    // Tab moves on to the next control rather than from cell to cell.
    table->setTabKeyNavigation(false);
    table->setSortingEnabled(true);
    table->sortByColumn(1, Qt::AscendingOrder);
    table->setMinimumHeight(4 * (table->fontMetrics().height() + 6));
    return table;
}

QTableWidget* make_type_legend(QWidget* parent) {
    return make_legend_table(parent, {QStringLiteral("Boja"), QStringLiteral("Tip"), QStringLiteral("l1 (m)"),
                                      QStringLiteral("l2 (m)"), QStringLiteral("l3 (m)"), QStringLiteral("Broj")});
}

QTableWidget* make_strut_legend(QWidget* parent) {
    return make_legend_table(parent,
                             {QStringLiteral("Boja"), QStringLiteral("Deo"), QStringLiteral("Dužina (m)"), QStringLiteral("Broj")});
}

void fill_strut_legend(QTableWidget* table, const sarvel::StrutPartLines& struts,
                       const std::vector<sarvel::Rgb>& palette) {
    const Refill refill(table, struts.parts.size());
    for (std::size_t p = 0; p < struts.parts.size(); ++p) {
        const int row = static_cast<int>(p);
        const sarvel::StrutPartRow& part = struts.parts[p];
        const sarvel::Rgb c = sarvel::view::type_color(palette, row + 1);
        auto* swatch = new LegendNumberItem(QString(), row + 1);
        swatch->setData(Qt::DecorationRole, QColor(c.red, c.green, c.blue));
        table->setItem(row, strut_legend_swatch, swatch);
        auto* name = new LegendNumberItem(QString::fromStdString(part.name), row + 1);
        name->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        table->setItem(row, strut_legend_part, name);
        table->setItem(row, strut_legend_length,
                       new LegendNumberItem(QString::number(part.length, 'f', 4), part.length));
        table->setItem(row, strut_legend_count,
                       new LegendNumberItem(QString::number(part.count), static_cast<double>(part.count)));
    }
}

void fill_type_legend(QTableWidget* table, const sarvel::TriangleGrouping& grouping,
                      const std::vector<sarvel::Rgb>& palette) {
    const Refill refill(table, grouping.groups.size());
    std::vector<const sarvel::TypeGroup*> rows;
    for (const sarvel::TypeGroup& g : grouping.groups) rows.push_back(&g);
    std::stable_sort(rows.begin(), rows.end(),
                     [](const auto* a, const auto* b) { return a->type_number < b->type_number; });
    int row = 0;
    for (const sarvel::TypeGroup* g : rows) {
        const sarvel::Rgb c = sarvel::view::type_color(palette, g->type_number);
        auto* swatch = new LegendNumberItem(QString(), g->type_number);
        swatch->setData(Qt::DecorationRole, QColor(c.red, c.green, c.blue));
        table->setItem(row, legend_swatch, swatch);
        table->setItem(row, legend_type, new LegendNumberItem(QString::number(g->type_number), g->type_number));
        for (int k = 0; k < 3; ++k) {
            const float length = g->key.lengths[static_cast<std::size_t>(k)];
            table->setItem(row, legend_l1 + k,
                           new LegendNumberItem(QString::fromStdString(sarvel::format_float(length)), length));
        }
        const auto stats = grouping.group_stats.find(g->type_number);
        const auto count = stats == grouping.group_stats.end() ? 0 : stats->second.count;
        table->setItem(row, legend_count, new LegendNumberItem(QString::number(count), static_cast<double>(count)));
        ++row;
    }
}

std::vector<int> selected_types(const QTableWidget* table) {
    std::vector<int> types;
    const QModelIndexList rows = table->selectionModel()->selectedRows(legend_type);
    for (const QModelIndex& index : rows) types.push_back(index.data(sort_role).toInt());
    std::sort(types.begin(), types.end());
    return types;
}

void select_type_row(QTableWidget* table, int type) {
    table->clearSelection();
    for (int row = 0; row < table->rowCount(); ++row) {
        const QTableWidgetItem* item = table->item(row, legend_type);
        if (item && item->data(sort_role).toInt() == type) {
            table->selectRow(row);
            table->scrollToItem(item);
            return;
        }
    }
}
