#include "gui/gui_fixture.h"

#include <QChart>
#include <QScatterSeries>
#include <QScreen>
#include <QValueAxis>

#include "explore/sweep_options.h"
#include "gui/window_placement.h"

namespace {

using namespace gui_testing;

// Lets the event loop run until the explorer's sweep has ended (at most 60 s).
bool wait_for_sweep(const ExploreDialog& explorer) {
    const bool ended = wait_for([&explorer] { return !explorer.running(); });
    QCoreApplication::processEvents();
    return ended;
}

// A new window opens beside the main one on the side with room, and is
// otherwise moved (and shrunk) until all of it is on the screen.
TEST(WindowPlacement, BesideTheWindowAndAlwaysOnItsScreen) {
    const QRect screen(0, 0, 1600, 900);
    struct Case {
        const char* what;
        QRect window;
        QSize size;
        QRect placed;
    };
    const Case cases[] = {
        {"room on the right", QRect(0, 50, 500, 600), QSize(1000, 700), QRect(500, 50, 1000, 700)},
        {"room on the left only", QRect(1100, 50, 500, 600), QSize(1000, 700), QRect(100, 50, 1000, 700)},
        {"room on neither side, more on the left", QRect(303, 0, 1100, 800), QSize(1100, 760),
         QRect(0, 0, 1100, 760)},
        {"room on neither side, more on the right", QRect(200, 0, 1100, 800), QSize(1100, 760),
         QRect(500, 0, 1100, 760)},
        {"more room on the left", QRect(900, 0, 600, 800), QSize(1100, 760), QRect(0, 0, 1100, 760)},
        {"too tall, low on the screen", QRect(0, 500, 400, 300), QSize(700, 1200), QRect(400, 0, 700, 900)},
        {"wider than the screen", QRect(0, 0, 400, 300), QSize(2000, 500), QRect(0, 0, 1600, 500)},
    };
    for (const Case& c : cases) {
        const QRect placed = place_beside(c.window, c.size, screen);
        EXPECT_EQ(placed, c.placed) << c.what << ": " << placed.x() << "," << placed.y() << " " << placed.width()
                                    << "x" << placed.height();
        EXPECT_TRUE(screen.contains(placed)) << c.what;
    }
    // A second screen to the right: placed on it, not on the first.
    const QRect second(1600, 0, 1920, 1080);
    EXPECT_TRUE(second.contains(place_beside(QRect(2500, 100, 800, 600), QSize(1100, 760), second)));
}

bool no_design_files(const sarvel::testing::TempDir& dir) {
    return std::filesystem::is_empty(dir.path());
}

// A limit on Λ runs the nonlinear check for each design: the table gains its
// column with the batch command's values, and loses it again without the
// limit, while the structural check the form's stability box asks for stays.
TEST_F(Gui, ExplorerWithAStabilityLimitShowsLambdaOnlyThen) {
    sarvel::testing::TempDir dir;
    sarvel::testing::ScopedCwd cwd(dir.path());
    sarvel::FormSnapshot with_stability = app_->form->snapshot();
    with_stability.extras.stability = true;
    app_->form->set_form(with_stability);
    ExploreDialog* explorer = open_explorer();
    ASSERT_NE(explorer, nullptr);
    explorer->ranges[1]->setText(QStringLiteral("6:8:2"));
    explorer->ranges[2]->setText(QStringLiteral("6"));
    explorer->min_stability_entry->setText(QStringLiteral("0.1"));
    explorer->start_button->click();
    ASSERT_TRUE(wait_for_sweep(*explorer));
    sarvel::FormSnapshot form = with_stability;
    form.texts[1] = "6:8:2";
    form.texts[2] = "6";
    sarvel::SweepOptions options;
    options.min_stability = "0.1";
    sarvel::RankedTable expected = sarvel::ranked_table(options, sarvel::run_sweep(sarvel::sweep_plan(form)).rows);
    expected.stability = true;
    EXPECT_EQ(explorer->cells(), sarvel::sweep_table_rows(expected));
    const std::vector<std::string> columns = sarvel::sweep_table_columns(true);
    ASSERT_EQ(explorer->table->columnCount(), static_cast<int>(columns.size()));
    const int lambda = static_cast<int>(std::find(columns.begin(), columns.end(), "Lambda_stabilnost") - columns.begin());
    EXPECT_EQ(explorer->table->horizontalHeaderItem(lambda)->text(), QStringLiteral("Nelinearna stabilnost Λ"));
    EXPECT_FALSE(explorer->cells().front()[static_cast<std::size_t>(lambda)].empty());

    explorer->min_stability_entry->clear();
    explorer->start_button->click();
    ASSERT_TRUE(wait_for_sweep(*explorer));
    const std::vector<std::string> plain = sarvel::sweep_table_columns();
    EXPECT_EQ(explorer->table->columnCount(), static_cast<int>(plain.size()));
    const auto buckling = static_cast<std::size_t>(std::find(plain.begin(), plain.end(), "lambda") - plain.begin());
    EXPECT_FALSE(explorer->cells().front()[buckling].empty()) << "the structural check still runs";
    EXPECT_TRUE(no_design_files(dir));
}

// "Istraži" sweeps beside the window, shows the same table the batch command
// writes (numbers rounded on screen, every digit kept), sorts it by any
// column; a click on a point previews its design in the view and a
// double-click fills the form, neither writing a file nor running.
TEST_F(Gui, ExplorerSweepsPlotsPreviewsAndFillsTheForm) {
    sarvel::testing::TempDir dir;
    sarvel::testing::ScopedCwd cwd(dir.path());
    ExploreDialog* explorer = open_explorer();
    ASSERT_NE(explorer, nullptr);
    EXPECT_TRUE(explorer->dialog->isVisible());
    // Wholly on the window's screen (beside the window when there is room).
    const QRect screen = root_->screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(explorer->dialog->frameGeometry()))
        << explorer->dialog->frameGeometry().x() << " " << explorer->dialog->frameGeometry().width() << " min "
        << explorer->dialog->minimumSizeHint().width();
    EXPECT_EQ(explorer->ranges[1]->text(), QStringLiteral("12"));  // starts from the form
    explorer->ranges[1]->setText(QStringLiteral("8:12:2"));
    explorer->ranges[2]->setText(QStringLiteral("8:12:2"));
    explorer->ranges[9]->setText(QStringLiteral("0:1"));
    explorer->min_angle_entry->setText(QStringLiteral("20"));
    explorer->start_button->click();
    EXPECT_TRUE(explorer->running());
    ASSERT_TRUE(wait_for_sweep(*explorer));
    EXPECT_EQ(explorer->progress_bar->value(), explorer->progress_bar->maximum());

    // The rows are those of the batch command's table for the same sweep.
    sarvel::FormSnapshot form = sarvel::default_form();
    form.texts[1] = form.texts[2] = "8:12:2";
    form.texts[9] = "0:1";
    sarvel::SweepOptions options;
    options.min_angle = "20";
    const auto expected =
        sarvel::sweep_table_rows(sarvel::ranked_table(options, sarvel::run_sweep(sarvel::sweep_plan(form)).rows));
    ASSERT_EQ(explorer->table->rowCount(), 18);
    ASSERT_EQ(explorer->cells(), expected);
    for (int r = 0; r < 18; ++r) {
        for (int c = 0; c < explorer->table->columnCount(); ++c) {
            EXPECT_EQ(explorer->table->item(r, c)->data(Qt::UserRole).toString().toStdString(), expected[r][c])
                << r << "," << c;
        }
    }
    // Headers in words with units, reals to three decimals, unchanged values hidden.
    const int longest = explorer->column("najduzi_stap");
    EXPECT_EQ(explorer->table->horizontalHeaderItem(longest)->text(), QStringLiteral("Najduži štap (m)"));
    const QString shown = explorer->table->item(0, longest)->text();
    EXPECT_EQ(shown.size() - shown.indexOf('.'), 4) << shown.toStdString();
    EXPECT_TRUE(explorer->table->isColumnHidden(explorer->column("h")));
    EXPECT_FALSE(explorer->table->isColumnHidden(explorer->column("zcut")));
    EXPECT_LT(explorer->table->horizontalHeader()->visualIndex(explorer->column("trouglovi")),
              explorer->table->horizontalHeader()->visualIndex(explorer->column("h")));
    explorer->all_columns->setChecked(true);
    EXPECT_FALSE(explorer->table->isColumnHidden(explorer->column("h")));

    // Sorting by a column orders its numbers; empty cells go last.
    const int types = explorer->column("tipovi_trouglova");
    explorer->table->sortByColumn(types, Qt::DescendingOrder);
    double previous = 1e300;
    for (int r = 0; r < 18; ++r) {
        const QString text = explorer->table->item(r, types)->text();
        if (text.isEmpty()) continue;
        EXPECT_LE(text.toDouble(), previous) << r;
        previous = text.toDouble();
    }

    // The plot: the front apart, joined by a line; a click on a front point
    // shows that design in the view.
    QScatterSeries* front = nullptr;
    for (QAbstractSeries* series : explorer->plot->chart->series()) {
        if (series->name() == QStringLiteral("na frontu")) front = static_cast<QScatterSeries*>(series);
    }
    ASSERT_NE(front, nullptr);
    ASSERT_GT(front->count(), 0);
    const QPointF point = front->at(front->count() - 1);
    EXPECT_FALSE(explorer->plot->marker_position());
    emit front->clicked(point);
    const int row = explorer->table->currentRow();
    ASSERT_GE(row, 0);
    // The design shown is ringed on the plot.
    EXPECT_EQ(explorer->plot->marker_position(), std::optional<QPointF>(point));
    EXPECT_EQ(explorer->plot->marked_row(),
              std::optional<std::size_t>(explorer->table->item(row, 0)->data(Qt::UserRole + 1).toULongLong()));
    // The axes end and are ticked at round numbers: a step of 1, 2 or 5 times a power of ten.
    for (QAbstractAxis* axis : explorer->plot->chart->axes()) {
        const auto* values = static_cast<QValueAxis*>(axis);
        const double step = (values->max() - values->min()) / (values->tickCount() - 1);
        const double mantissa = step / std::pow(10.0, std::floor(std::log10(step)));
        EXPECT_TRUE(std::fabs(mantissa - 1) < 1e-9 || std::fabs(mantissa - 2) < 1e-9 ||
                    std::fabs(mantissa - 5) < 1e-9 || std::fabs(mantissa - 10) < 1e-9)
            << values->min() << " " << values->max() << " " << values->tickCount();
        EXPECT_NEAR(values->min() / step, std::round(values->min() / step), 1e-9);
    }
    // The design is computed on a worker thread, then shown.
    QTRY_VERIFY_WITH_TIMEOUT(!app_->previewing(), 60000);
    ASSERT_NE(app_->views->view->result(), nullptr);
    EXPECT_EQ(QString::number(app_->views->view->result()->surface.triangles.size()),
              explorer->table->item(row, explorer->column("trouglovi"))->text());
    EXPECT_TRUE(app_->views->view->result()->written_files.empty());
    EXPECT_TRUE(no_design_files(dir));

    // A double-click puts the design into the form and runs nothing.
    const QString n = explorer->table->item(row, explorer->column("n"))->text();
    const QString segs = explorer->table->item(row, explorer->column("segs"))->text();
    const QString zcut = explorer->table->item(row, explorer->column("zcut"))->data(Qt::UserRole).toString();
    emit explorer->table->cellDoubleClicked(row, 0);
    EXPECT_EQ(field(sarvel::FORM_FIELDS[1].label)->text(), n);
    EXPECT_EQ(field(sarvel::FORM_FIELDS[2].label)->text(), segs);
    EXPECT_EQ(field(sarvel::FORM_FIELDS[9].label)->text(), zcut);
    QTest::qWait(100);
    EXPECT_TRUE(no_design_files(dir));

    // The plot saves as PNG and SVG; the CSV export is the batch command's table.
    EXPECT_TRUE(explorer->plot->save_png(QString::fromStdString(dir.file("plot.png"))));
    EXPECT_TRUE(explorer->plot->save_svg(QString::fromStdString(dir.file("plot.svg"))));
    EXPECT_GT(std::filesystem::file_size(dir.file("plot.png")), 1000u);
    EXPECT_NE(sarvel::testing::slurp(dir.file("plot.svg")).find("<svg"), std::string::npos);
    ASSERT_TRUE(explorer->export_csv(QString::fromStdString(dir.file("t.csv"))));
    const std::string csv = sarvel::testing::slurp(dir.file("t.csv"));
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 19);
    EXPECT_EQ(csv.substr(0, 12), "rang,dizajn,");

    // Ranges, limits and axes come back in the next explorer.
    explorer->x_axis->setCurrentIndex(explorer->x_axis->findText(QStringLiteral("Visina (m)")));
    ExploreDialog again(nullptr, sarvel::default_form(), {});
    EXPECT_EQ(again.ranges[1]->text(), QStringLiteral("8:12:2"));
    EXPECT_EQ(again.min_angle_entry->text(), QStringLiteral("20"));
    EXPECT_EQ(again.x_axis->currentText(), QStringLiteral("Visina (m)"));
}

TEST_F(Gui, ExplorerStopsAndShowsTheDesignsDone) {
    app_->form->explore_button->click();
    ExploreDialog* explorer = app_->explorer.get();
    explorer->ranges[1]->setText(QStringLiteral("12:80"));
    explorer->ranges[2]->setText(QStringLiteral("12:80"));
    explorer->ranges[3]->setText(QStringLiteral("x:2"));  // a range that does not read starts nothing
    explorer->start_button->click();
    EXPECT_FALSE(explorer->running());
    EXPECT_TRUE(explorer->status_label->text().startsWith(QStringLiteral("❌ Greška: ")))
        << explorer->status_label->text().toStdString();
    explorer->ranges[3]->setText(QStringLiteral("5.0"));
    explorer->start_button->click();
    ASSERT_TRUE(explorer->running());
    QTest::qWait(300);
    explorer->stop_button->click();
    ASSERT_TRUE(wait_for_sweep(*explorer));
    EXPECT_TRUE(explorer->status_label->text().startsWith(QStringLiteral("⛔ Prekinuto")))
        << explorer->status_label->text().toStdString();
    EXPECT_GT(explorer->table->rowCount(), 0);
    EXPECT_LT(explorer->table->rowCount(), 69 * 69);
    EXPECT_TRUE(explorer->start_button->isEnabled());
}

}  // namespace
