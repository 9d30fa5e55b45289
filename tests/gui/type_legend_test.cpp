/*
 * Checks the type legend after one run: its rows against the grouping and the generated colours,
 * its sorting, and what selecting rows does to the drawn picture. The steps build on one another,
 * since the sort order decides which types the two selected rows stand for.
 */
#include "gui/gui_fixture.h"

namespace {

using namespace gui_testing;

TEST_F(Gui, LegendListsEveryTypeAndSelectingRowsDimsTheOthers) {
    sarvel::testing::TempDir dir;
    run_in(dir);
    LegendTable* legend = app_->views->legend;
    const auto& grouping = app_->views->view->result()->analysis.grouping;
    ASSERT_EQ(legend->rowCount(), 40);
    std::int64_t total = 0;
    for (int row = 0; row < legend->rowCount(); ++row) {
        total += count_in_row(legend, row);
        EXPECT_EQ(type_in_row(legend, row), row + 1) << "rows start in type order";
        // Types count from 1 and colours from 0: row 0 holds type 1 and takes colour 0.
        const sarvel::Rgb c = sarvel::generate_colors(40)[static_cast<std::size_t>(row)];
        EXPECT_EQ(legend->cell(row, legend_swatch, Qt::DecorationRole).value<QColor>(),
                  QColor(c.red, c.green, c.blue));
    }
    EXPECT_EQ(total, 156);

    // Sorting by count (as numbers) keeps each row's cells together.
    legend->sortByColumn(legend_count, Qt::DescendingOrder);
    for (int row = 0; row < legend->rowCount(); ++row) {
        if (row > 0) {
            EXPECT_GE(count_in_row(legend, row - 1), count_in_row(legend, row));
        }
        // Once sorted, a row's number no longer tells its type, so the type is read from the row
        // and its count looked up by it.
        EXPECT_EQ(count_in_row(legend, row), grouping.group_stats.at(type_in_row(legend, row)).count);
    }
    legend->sortByColumn(legend_l3, Qt::AscendingOrder);
    for (int row = 1; row < legend->rowCount(); ++row) {
        EXPECT_LE(legend->text(row - 1, legend_l3).toDouble(), legend->text(row, legend_l3).toDouble());
    }

    // Select two rows: their triangles keep their colour, every other one is dimmed.
    legend->selectRow(0);
    // Added through the selection model, because Select keeps row 0 selected where a second
    // selectRow could replace it.
    legend->selectionModel()->select(legend->model()->index(5, 0),
                                     QItemSelectionModel::Select | QItemSelectionModel::Rows);
    std::vector<int> chosen = {type_in_row(legend, 0), type_in_row(legend, 5)};
    // The rows follow the sorted column, so the larger type may come first; the status text names
    // the smaller one first.
    std::sort(chosen.begin(), chosen.end());
    ASSERT_EQ(selected_types(legend), chosen);
    const auto count_of = [&](int t) { return grouping.group_stats.at(t).count; };
    EXPECT_EQ(app_->views->status_label->text(), QStringLiteral("Istaknuti tipovi: %1, %2 · trouglova: %3")
                                              .arg(chosen[0])
                                              .arg(chosen[1])
                                              .arg(count_of(chosen[0]) + count_of(chosen[1])));
    const std::vector<sarvel::view::DrawTriangle> frame = app_->views->view->frame();
    const QImage image = app_->views->view->grab().toImage();
    int dimmed = 0, kept = 0;
    for (const Spot& s : clear_spots(frame)) {
        const int type = grouping.labels[s.triangle];
        const bool other = type != chosen[0] && type != chosen[1];
        EXPECT_EQ(image.pixel(s.pixel), expected_pixel(*app_->views->view, s.triangle, frame, other))
            << "type " << type;
        (other ? dimmed : kept) += 1;
    }
    // Without these two counts an empty list of spots would pass the loop unnoticed.
    EXPECT_GT(dimmed, 20);
    EXPECT_GT(kept, 0);
}

}  // namespace
