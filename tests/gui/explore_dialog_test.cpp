#include "gui/gui_fixture.h"

namespace {

using namespace gui_testing;

// Lets the event loop run until the explorer's sweep has ended (at most 60 s).
bool wait_for_sweep(const ExploreDialog& explorer) {
    QElapsedTimer timer;
    timer.start();
    while (explorer.running() && timer.elapsed() < 60000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    QCoreApplication::processEvents();
    return !explorer.running();
}

int column_of(const char* name) {
    const std::vector<std::string> columns = sarvel::sweep_table_columns();
    return static_cast<int>(std::find(columns.begin(), columns.end(), name) - columns.begin());
}


// "Istraži" sweeps in the window, shows the same table the batch command
// writes, sorts it by any column, and a double-click runs a design from the form.
TEST_F(Gui, ExplorerSweepsSortsAndRunsADoubleClickedDesign) {
    sarvel::testing::TempDir dir;
    sarvel::testing::ScopedCwd cwd(dir.path());
    root_->show();
    app_->explore_button->click();
    ExploreDialog* explorer = app_->explorer.get();
    ASSERT_NE(explorer, nullptr);
    EXPECT_TRUE(explorer->dialog->isVisible());
    EXPECT_EQ(explorer->ranges[1]->text(), QStringLiteral("12"));  // starts from the form
    explorer->ranges[1]->setText(QStringLiteral("8:12:2"));
    explorer->ranges[2]->setText(QStringLiteral("8:12:2"));
    explorer->ranges[9]->setText(QStringLiteral("0:1"));
    explorer->min_angle_entry->setText(QStringLiteral("20"));
    explorer->start_button->click();
    EXPECT_TRUE(explorer->running());
    ASSERT_TRUE(wait_for_sweep(*explorer));
    EXPECT_EQ(explorer->progress_bar->value(), explorer->progress_bar->maximum());

    // The cells are the rows of the batch command's table for the same sweep.
    sarvel::FormSnapshot form = sarvel::default_form();
    form.texts[1] = form.texts[2] = "8:12:2";
    form.texts[9] = "0:1";
    sarvel::Constraints limits;
    limits.min_angle = 20.0;
    const auto expected = sarvel::sweep_table_rows(sarvel::rank_designs(
        sarvel::run_sweep(sarvel::sweep_plan(form)).rows, sarvel::parse_rank(sarvel::DEFAULT_RANK), limits));
    ASSERT_EQ(explorer->table->rowCount(), 18);
    ASSERT_EQ(expected.size(), 18u);
    for (int r = 0; r < 18; ++r) {
        for (int c = 0; c < explorer->table->columnCount(); ++c) {
            EXPECT_EQ(explorer->table->item(r, c)->text().toStdString(), expected[r][c]) << r << "," << c;
        }
    }

    // Sorting by a column orders its numbers; empty cells go last.
    const int types = column_of("tipovi_trouglova");
    explorer->table->sortByColumn(types, Qt::DescendingOrder);
    double previous = 1e300;
    for (int r = 0; r < 18; ++r) {
        const QString text = explorer->table->item(r, types)->text();
        if (text.isEmpty()) continue;
        EXPECT_LE(text.toDouble(), previous) << r;
        previous = text.toDouble();
    }

    // A double-click loads the design into the form and runs it.
    int row = 0;
    while (explorer->table->item(row, column_of("rang"))->text() != QStringLiteral("1")) ++row;
    const QString n = explorer->table->item(row, column_of("n"))->text();
    const QString segs = explorer->table->item(row, column_of("segs"))->text();
    const QString zcut = explorer->table->item(row, column_of("zcut"))->text();
    const QString design_types = explorer->table->item(row, types)->text();
    emit explorer->table->cellDoubleClicked(row, 0);
    EXPECT_EQ(field(sarvel::FORM_FIELDS[1].label)->text(), n);
    EXPECT_EQ(field(sarvel::FORM_FIELDS[2].label)->text(), segs);
    EXPECT_EQ(field(sarvel::FORM_FIELDS[9].label)->text(), zcut);
    wait_idle();
    EXPECT_EQ(log_lines().back(), QStringLiteral("✅ Gotovo!"));
    const std::string report = sarvel::testing::slurp(dir.file("sarvel_dunak_ellipse.csv"));
    EXPECT_EQ(std::count(report.begin(), report.end(), '\n') - 2, design_types.toLongLong());
}

TEST_F(Gui, ExplorerStopsAndShowsTheDesignsDone) {
    app_->explore_button->click();
    ExploreDialog* explorer = app_->explorer.get();
    explorer->ranges[1]->setText(QStringLiteral("12:80"));
    explorer->ranges[2]->setText(QStringLiteral("12:80"));
    explorer->ranges[3]->setText(QStringLiteral("x:2"));  // a range that does not read starts nothing
    explorer->start_button->click();
    EXPECT_FALSE(explorer->running());
    EXPECT_TRUE(explorer->status_label->text().startsWith(QStringLiteral("❌ Greška: "))) << explorer->status_label->text().toStdString();
    explorer->ranges[3]->setText(QStringLiteral("5.0"));
    explorer->start_button->click();
    ASSERT_TRUE(explorer->running());
    QTest::qWait(300);
    explorer->stop_button->click();
    ASSERT_TRUE(wait_for_sweep(*explorer));
    EXPECT_TRUE(explorer->status_label->text().startsWith(QStringLiteral("⛔ Prekinuto"))) << explorer->status_label->text().toStdString();
    EXPECT_GT(explorer->table->rowCount(), 0);
    EXPECT_LT(explorer->table->rowCount(), 69 * 69);
    EXPECT_TRUE(explorer->start_button->isEnabled());
}

}  // namespace
