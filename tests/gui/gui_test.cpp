/*
 * Drives a complete application window from inside the process and compares what the user would
 * see with what the library computes. A test sets form fields, presses a button and lets the event
 * loop turn until the background work ends; then it reads the log, the files on disk, the pixels
 * of the view, the legend or the explorer's table. The window and its settings are rebuilt for
 * each test, while one QApplication serves the whole process. Output names are mostly relative, so
 * a test that writes files first moves into a temporary directory and has to wait for the run
 * before leaving it.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QSplitter>
#include <QTableWidget>
#include <QTest>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QThread>
#include <QRegularExpression>
#include <QToolBar>
#include <QTranslator>
#include <QUrl>
#include <QWidget>
#include <QMessageBox>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>
#include <memory>
#include <numbers>
#include <optional>

#include "gui/qt_texts.h"
#include "gui/dome_view.h"
#include "gui/explore_dialog.h"
#include "explore/sweep_table.h"
#include "gui/sarvel_dunak_app.h"
#include "gui/type_legend.h"
#include "analysis/type_colors.h"
#include "view/view_text.h"
#include "support/test_support.h"

namespace {

// Gives each test its own root widget and application object over empty settings. The helpers
// below rely on the window's public widgets, and those that start or await a run must be called
// from the GUI thread, because they turn the event loop themselves.
class Gui : public ::testing::Test {
protected:
    // Runs once before the first test of the suite. The organization and application names have to
    // be in place before SetUp makes its first default-constructed QSettings, since Qt derives the
    // storage place from them.
    static void SetUpTestSuite() {
        // Static because QApplication keeps a reference to argc and goes on using argv for its
        // whole life, which is longer than this call.
        static int argc = 1;
        static char name[] = "gui_tests";
        static char* argv[] = {name, nullptr};
        // Qt permits a single application object per process, so an existing one is reused.
        if (!QApplication::instance()) application_ = new QApplication(argc, argv);
        // Settings go to a test location, never the user's own.
        QStandardPaths::setTestModeEnabled(true);
        QCoreApplication::setOrganizationName(QStringLiteral("SarvelDunakTest"));
        // One settings file per test process, since CTest runs them side by side.
        QCoreApplication::setApplicationName(QStringLiteral("gui_tests_%1").arg(QCoreApplication::applicationPid()));
    }

    void SetUp() override {
        // Must come before the window is built: a new window fills its form from saved settings,
        // and values left by an earlier test would replace the defaults that tests count on.
        QSettings().clear();
        root_ = std::make_unique<QWidget>();
        // The application object gets a plain pointer to the root widget, so the root has to exist
        // first and outlive it. TearDown takes them apart in the opposite order.
        app_ = std::make_unique<SarvelDunakApp>(root_.get());
    }
    void TearDown() override {
        // Waits so that no run is in progress while the window is destroyed. If the wait times
        // out, the fatal assertion leaves just wait_idle, and the cleanup below still happens.
        wait_idle();
        app_.reset();
        root_.reset();
        QSettings settings;
        settings.clear();
        // Writes the cleared state out now. With nothing left pending, the destructor of settings
        // has no reason to create the file again after it is removed on the next line.
        settings.sync();
        QFile::remove(settings.fileName());
    }

    // The form's entry whose label is label (the window holds them by position).
    QLineEdit* field(const char* label) {
        // Form fields and line edits share one order, so the index of a matching label is also the
        // index of its entry. The comparison is on the text, which lets tests pass a literal as
        // well as a label taken from FORM_FIELDS.
        for (std::size_t i = 0; i < sarvel::FORM_FIELD_COUNT; ++i) {
            if (std::string_view(sarvel::FORM_FIELDS[i].label) == label) return app_->entries[i];
        }
        // A mistyped label ends the test with an exception that carries the label, instead of
        // handing a null pointer to the caller.
        throw std::out_of_range(label);
    }

    // The log's lines; without the window's own lines (the separator that
    // opens each run and the list of written files) unless all is set.
    QStringList log_lines(bool all = false) const {
        QStringList lines = app_->log_output->toPlainText().split(QLatin1Char('\n'));
        // Splitting keeps empty parts, so a final newline leaves an empty last element: "a\nb\n"
        // splits into "a", "b" and "". Dropping it also turns an empty log, which splits into one
        // empty string, into an empty list, so tests can use size() as the number of messages.
        if (!lines.isEmpty() && lines.back().isEmpty()) lines.pop_back();
        if (!all) {
            lines.removeIf([](const QString& l) {
                return l.startsWith(QStringLiteral("——— Proračun ")) || l.startsWith(QStringLiteral("📄 "));
            });
        }
        return lines;
    }

    // Lets the event loop run until every run has ended (at most 60 s).
    void wait_idle() {
        // Polls busy() while handling events, since the window reports a run's progress and end
        // through the event loop; sleeping alone would not let it get there. The short sleep
        // between passes leaves processor time to the run.
        QElapsedTimer timer;
        timer.start();
        while (app_->busy() && timer.elapsed() < 60000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(5);
        }
        // One more pass handles events that were queued just as the run ended, so that the log and
        // the view are up to date when the caller reads them.
        QCoreApplication::processEvents();
        ASSERT_FALSE(app_->busy()) << "run did not end";
    }

    // Shows the window and presses "Pokreni" with the form as it stands, in dir.
    void run_in(const sarvel::testing::TempDir& dir) {
        // Has to stay in scope until wait_idle returns, because the run resolves a relative output
        // name against the current directory while it works.
        sarvel::testing::ScopedCwd cwd(dir.path());
        root_->show();
        app_->run_button->click();
        wait_idle();
    }

    // Set once by SetUpTestSuite and shared by the tests; no fixture object owns it.
    static inline QApplication* application_ = nullptr;
    // Declared before app_, so that even implicit destruction, which goes in reverse order, takes
    // the application object first.
    std::unique_ptr<QWidget> root_;
    std::unique_ptr<SarvelDunakApp> app_;
};

// Checks the grid cell by cell: the text fields fill rows 0 to 9 in the order of FORM_FIELDS, and
// the remaining controls and the log take rows 10 to 14. A new field or row shifts the fixed row
// numbers used here.
TEST_F(Gui, FormIsLaidOutWithItsDefaults) {
    EXPECT_EQ(root_->windowTitle(), QStringLiteral("Sarvel Dunak Kupola - Generator"));
    ASSERT_EQ(app_->entries.size(), 10u);
    auto* grid = qobject_cast<QGridLayout*>(app_->form_panel->layout());
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->rowCount(), 15);
    for (int row = 0; row < 10; ++row) {
        const auto& f = sarvel::FORM_FIELDS[static_cast<std::size_t>(row)];
        auto* label = qobject_cast<QLabel*>(grid->itemAtPosition(row, 0)->widget());
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), QString::fromUtf8(f.label));
        // The file name shares its cell with the "…" button.
        QWidget* cell = grid->itemAtPosition(row, 1)->widget();
        EXPECT_TRUE(cell == field(f.label) || (row == 0 && cell->isAncestorOf(field(f.label)))) << row;
        EXPECT_EQ(field(f.label)->text(), QString::fromUtf8(f.default_text));
        EXPECT_FALSE(field(f.label)->toolTip().isEmpty()) << row;
    }
    EXPECT_TRUE(grid->itemAtPosition(0, 1)->widget()->isAncestorOf(app_->browse_button));
    EXPECT_FALSE(app_->color_combo->isEditable());
    ASSERT_EQ(app_->color_combo->count(), 10);
    EXPECT_EQ(app_->color_combo->currentIndex(), 0);
    EXPECT_EQ(app_->color_combo->itemText(0), QStringLiteral("bela"));
    EXPECT_EQ(app_->color_combo->itemText(9), QStringLiteral("crna"));
    EXPECT_EQ(app_->run_button->text(), QStringLiteral("Pokreni"));
    EXPECT_EQ(grid->columnStretch(1), 1);
    EXPECT_EQ(grid->columnStretch(0), 0);
    EXPECT_EQ(grid->itemAtPosition(13, 0)->widget(), app_->log_output);
    // Row 13 holds the log and is given the stretch, while its neighbours have none, so extra
    // window height goes to the log and not to the rows around it.
    EXPECT_EQ(grid->rowStretch(13), 1);
    EXPECT_EQ(grid->rowStretch(12), 0);
    EXPECT_EQ(grid->rowStretch(14), 0);
    EXPECT_TRUE(app_->log_output->toPlainText().isEmpty());
    EXPECT_TRUE(app_->log_output->isReadOnly());
    EXPECT_FALSE(app_->stop_button->isEnabled());
    // Every widget of the form, the log included, sits in the grid of its panel.
    for (QWidget* w : std::initializer_list<QWidget*>{app_->color_combo, app_->fabrication_check, app_->gltf_check,
                                                       app_->run_button, app_->log_output}) {
        EXPECT_TRUE(app_->form_panel->isAncestorOf(w));
    }
    EXPECT_EQ(grid->itemAtPosition(13, 0)->widget(), app_->log_output);
}

// The form and log on the left, the view's side on the right, in a splitter,
// and the window fits a 1280 x 1024 screen at 2x scaling (640 x 512 logical
// pixels, less a title bar).
TEST_F(Gui, FormAndViewSitSideBySideAndTheWindowFitsASmallScreen) {
    ASSERT_NE(app_->splitter, nullptr);
    ASSERT_EQ(app_->splitter->count(), 2);
    EXPECT_TRUE(app_->splitter->widget(0)->isAncestorOf(app_->form_panel));
    EXPECT_EQ(app_->splitter->widget(1), app_->view_panel);
    for (QWidget* w : std::initializer_list<QWidget*>{app_->summary_label, app_->view_tools, app_->view, app_->legend,
                                                       app_->status_label}) {
        EXPECT_TRUE(app_->view_panel->isAncestorOf(w));
    }
    EXPECT_EQ(app_->view_tools->actions().size(), 6);  // four views, a separator, the wireframe toggle
    EXPECT_TRUE(app_->wireframe_action->isCheckable());
    EXPECT_FALSE(app_->wireframe_action->isChecked());
    // The layout's own minimum is tested before the window is shown. The height limit is 480 and
    // not 512, which leaves 32 logical pixels for the title bar.
    const QSize minimum = root_->minimumSizeHint();
    EXPECT_LE(minimum.width(), 640);
    EXPECT_LE(minimum.height(), 480);
    root_->show();
    // Qt does not shrink a window below its minimum size, so the checks after this fail if some
    // widget demands more than 640 x 480. The event pass lets the layout settle before sizes are
    // read, and the view must still get a useful share of the space.
    root_->resize(640, 480);
    QCoreApplication::processEvents();
    EXPECT_LE(root_->width(), 640);
    EXPECT_LE(root_->height(), 480);
    EXPECT_GE(app_->view->width(), 150);
    EXPECT_GE(app_->view->height(), 100);
    // Before the first run the view says there is nothing to show yet.
    EXPECT_EQ(app_->view->result(), nullptr);
    EXPECT_TRUE(app_->view->notice().contains(QStringLiteral("još nije napravljena")));
    EXPECT_TRUE(app_->summary_label->text().isEmpty());
    EXPECT_EQ(app_->legend->rowCount(), 0);
}

TEST_F(Gui, QtsOwnTextsAreTranslated) {
    QTranslator translator;
    ASSERT_TRUE(install_qt_texts(translator)) << "qt6-translations-l10n is not installed";
    // The line edit's context menu.
    EXPECT_NE(QCoreApplication::translate("QLineEdit", "&Copy"), QStringLiteral("&Copy"));
    // Takes the translator out before it leaves scope, so the tests that follow see Qt's texts as
    // they were.
    QCoreApplication::removeTranslator(&translator);
}

// The tolerance entries follow the fabrication box: disabled while it is off, enabled once it is
// ticked. The snapshot carries the tolerances as the text typed, "1.5" and not 1.5, so a bad value
// can still be reported when the run is started.
TEST_F(Gui, ExtraOutputsStartOffAndReachTheSnapshot) {
    EXPECT_FALSE(app_->fabrication_check->isChecked());
    EXPECT_FALSE(app_->gltf_check->isChecked());
    EXPECT_FALSE(app_->length_tol_entry->isEnabled());
    EXPECT_EQ(app_->length_tol_entry->text(), QStringLiteral("0.001"));
    EXPECT_EQ(app_->angle_tol_entry->text(), QStringLiteral("0.5"));
    EXPECT_FALSE(app_->snapshot().extras.fabrication);

    app_->fabrication_check->setChecked(true);
    EXPECT_TRUE(app_->length_tol_entry->isEnabled());
    EXPECT_TRUE(app_->angle_tol_entry->isEnabled());
    app_->angle_tol_entry->setText(QStringLiteral("1.5"));
    app_->gltf_check->setChecked(true);
    const sarvel::ExtraOutputs extras = app_->snapshot().extras;
    EXPECT_TRUE(extras.fabrication);
    EXPECT_EQ(extras.length_tol, "0.001");
    EXPECT_EQ(extras.angle_tol, "1.5");
    EXPECT_TRUE(extras.gltf);
}

TEST_F(Gui, PressWithDefaultsLogsStepsAndWritesObj) {
    sarvel::testing::TempDir dir;
    sarvel::testing::ScopedCwd cwd(dir.path());
    app_->run_button->click();
    wait_idle();
    // The filtered log leaves out the separator before a run and the file list after it. That is
    // why front() is the first step of the run and back() its closing message.
    const QStringList lines = log_lines();
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines.front(), QStringLiteral("🔄 Generisanje spiralne kupole..."));
    EXPECT_EQ(lines[1], QStringLiteral("✅ Sačuvan: sarvel_dunak_ellipse.obj"));
    EXPECT_EQ(lines.back(), QStringLiteral("✅ Gotovo!"));
    EXPECT_TRUE(std::filesystem::exists(dir.file("sarvel_dunak_ellipse.obj")));
}

TEST_F(Gui, BadFieldAndMissingDirectoryFailWithOneLine) {
    sarvel::testing::TempDir dir;
    sarvel::testing::ScopedCwd cwd(dir.path());
    // An integer field refuses "12.0" even though its value is whole. The run fails while the form
    // is being read, so the error is its single line and no generation step is logged.
    field("Broj spirala (n)")->setText(QStringLiteral("12.0"));
    app_->run_button->click();
    wait_idle();
    QStringList lines = log_lines();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("❌ Greška: "))) << lines[0].toStdString();

    field("Broj spirala (n)")->setText(QStringLiteral("12"));
    field("Naziv izlaznog fajla [.obj]")->setText(QStringLiteral("nema/kupola.obj"));
    app_->run_button->click();
    wait_idle();
    lines = log_lines();
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[1], QStringLiteral("🔄 Generisanje spiralne kupole..."));
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("❌ Greška: ")));
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST_F(Gui, SecondPressDuringARunIsQueuedAndLogsFollowInOrder) {
    sarvel::testing::TempDir dir;
    sarvel::testing::ScopedCwd cwd(dir.path());
    field("Naziv izlaznog fajla [.obj]")->setText(QStringLiteral("prva"));
    app_->run_button->click();
    field("Naziv izlaznog fajla [.obj]")->setText(QStringLiteral("druga"));
    app_->run_button->click();  // the form is read at the press, the run waits for the first
    EXPECT_TRUE(app_->busy());
    wait_idle();
    const QStringList lines = log_lines();
    // indexOf gives -1 for a line that is not there. Requiring the first index to be at least 0
    // and the second to be greater than it therefore proves both presence and order.
    const int first_done = static_cast<int>(lines.indexOf(QStringLiteral("✅ Sačuvan: prva.obj")));
    const int second_done = static_cast<int>(lines.indexOf(QStringLiteral("✅ Sačuvan: druga.obj")));
    ASSERT_GE(first_done, 0);
    ASSERT_GT(second_done, first_done);
    EXPECT_EQ(lines.count(QStringLiteral("✅ Gotovo!")), 2);
    // Every line of the first run comes before the first line of the second.
    EXPECT_LT(lines.indexOf(QStringLiteral("✅ Gotovo!")), second_done);
}

// Lets the event loop run until pred holds (at most 60 s).
template <typename Pred>
bool wait_for(Pred pred) {
    // Unlike wait_idle, this can stop in the middle of a run, which the tests below need in order
    // to act while a certain step is in progress. The predicate is called from this thread between
    // event passes, so it may read widgets directly.
    QElapsedTimer timer;
    timer.start();
    while (!pred() && timer.elapsed() < 60000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    // Asks again instead of looking at the timer, so a condition that came true in the last pass
    // before the limit still counts. A timeout gives false, and the caller has to assert on it.
    return pred();
}

using sarvel::testing::names_in;

TEST_F(Gui, RunShowsProgressAndListsEveryFileWritten) {
    sarvel::testing::TempDir dir;
    sarvel::testing::ScopedCwd cwd(dir.path());
    app_->run_button->click();
    // Read straight after the click with no event pass in between: the buttons have to switch as
    // part of the press itself.
    EXPECT_TRUE(app_->stop_button->isEnabled());
    EXPECT_NE(app_->run_button->text(), QStringLiteral("Pokreni"));
    wait_idle();
    EXPECT_EQ(app_->progress_bar->value(), app_->progress_bar->maximum());
    EXPECT_EQ(app_->progress_bar->maximum(), 10);
    EXPECT_EQ(app_->run_button->text(), QStringLiteral("Pokreni"));
    EXPECT_FALSE(app_->stop_button->isEnabled());

    const QStringList all = log_lines(true);
    ASSERT_FALSE(all.isEmpty());
    EXPECT_TRUE(all.front().startsWith(QStringLiteral("——— Proračun "))) << all.front().toStdString();
    QStringList files = all.filter(QRegularExpression(QStringLiteral("^📄 ")));
    ASSERT_EQ(files.size(), 8);
    for (const char* name : {"sarvel_dunak_ellipse_romb.ply", "sarvel_dunak_ellipse_labeled.stl"}) {
        EXPECT_TRUE(files.contains(QStringLiteral("📄 ") + QString::fromStdString(dir.file(name))));
    }
    // The eight file lines close the log and the done message stands right before them. In a log
    // of N lines the files take N-8 to N-1, which puts the message at N-9. Another output file
    // changes both this 9 and the 8 above.
    EXPECT_EQ(all.indexOf(QStringLiteral("✅ Gotovo!")), all.size() - 9);

    app_->clear_log_button->click();
    EXPECT_TRUE(app_->log_output->toPlainText().isEmpty());
}

TEST_F(Gui, StopDuringTheTubeFileKeepsItsEarlierBytes) {
    sarvel::testing::TempDir dir;
    sarvel::testing::ScopedCwd cwd(dir.path());
    // Puts an older file where the run's second output goes. Its content shows later whether a
    // stopped write touched the target.
    sarvel::testing::spit("kupola.ply", "stari fajl");
    field("Naziv izlaznog fajla [.obj]")->setText(QStringLiteral("kupola"));
    // A mesh of 200 by 200 makes the steps last long enough for the test to see the second one on
    // the progress bar and press stop while it is still being written.
    field("Broj spirala (n)")->setText(QStringLiteral("200"));
    field("Broj segmenata po spirali (segs)")->setText(QStringLiteral("200"));
    field("Z ravnina preseka (z_cut)")->setText(QStringLiteral("0"));
    app_->run_button->click();
    ASSERT_TRUE(wait_for([&] { return app_->progress_bar->format().startsWith(QStringLiteral("2/5")); }));
    app_->stop_button->click();
    wait_idle();
    const QStringList lines = log_lines();
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.back(), QString::fromUtf8(sarvel::RUN_STOPPED_LINE));
    // The old text survives, so a file may take its final name only once it is complete. The exact
    // list of names below adds that an abandoned write leaves no partial file behind, while the
    // file finished in the first step stays.
    EXPECT_EQ(sarvel::testing::slurp("kupola.ply"), "stari fajl");
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"kupola.obj", "kupola.ply"}));
    EXPECT_FALSE(app_->stop_button->isEnabled());
}

TEST_F(Gui, ClosingDuringARunStopsItFirst) {
    sarvel::testing::TempDir dir;
    sarvel::testing::ScopedCwd cwd(dir.path());
    root_->show();
    field("Broj spirala (n)")->setText(QStringLiteral("200"));
    field("Broj segmenata po spirali (segs)")->setText(QStringLiteral("200"));
    field("Z ravnina preseka (z_cut)")->setText(QStringLiteral("0"));
    app_->run_button->click();
    ASSERT_TRUE(wait_for([&] { return app_->progress_bar->format().startsWith(QStringLiteral("2/5")); }));
    // The first close request is turned down and asks the run to stop instead. The window then
    // closes by itself when the run has ended, which is why the test waits for it to become
    // invisible without calling close() again.
    EXPECT_FALSE(root_->close());  // refused while the run stops
    EXPECT_TRUE(root_->isVisible());
    ASSERT_TRUE(wait_for([&] { return !root_->isVisible(); }));
    EXPECT_FALSE(app_->busy());
    EXPECT_EQ(log_lines().back(), QString::fromUtf8(sarvel::RUN_STOPPED_LINE));
    // Just the output of the finished first step is there; the one in progress when the window was
    // closed has left nothing.
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"sarvel_dunak_ellipse.obj"}));
}

TEST_F(Gui, AnIdenticalPressWhileOneWaitsIsNotQueuedTwice) {
    sarvel::testing::TempDir dir;
    sarvel::testing::ScopedCwd cwd(dir.path());
    // Makes the run heavier than the default one, so that it is still going while the other
    // presses arrive.
    field("Broj spirala (n)")->setText(QStringLiteral("60"));
    app_->run_button->click();
    app_->run_button->click();
    app_->run_button->click();
    app_->run_button->click();
    wait_idle();
    const QStringList lines = log_lines();
    // Four presses give two runs: the first starts, the second waits and logs that it waits, and
    // the third and fourth equal the waiting one and are dropped with a message each. So there are
    // two done lines, one waiting line and two duplicate lines.
    EXPECT_EQ(lines.count(QStringLiteral("✅ Gotovo!")), 2);
    EXPECT_EQ(lines.count(QStringLiteral("⏳ Proračun čeka da se završi prethodni.")), 1);
    EXPECT_EQ(lines.count(QStringLiteral("⏳ Isti proračun već čeka na red.")), 2);
}

TEST_F(Gui, FailingFieldsAreMarkedUntilEdited) {
    sarvel::testing::TempDir dir;
    sarvel::testing::ScopedCwd cwd(dir.path());
    // The entry "folder" in the table below gets the suffix .obj added by the program, so it meets
    // this directory and not a missing file.
    std::filesystem::create_directory("folder.obj");
    const struct {
        const char* label;
        const char* text;
        const char* says;
    } cases[] = {
        {"Naziv izlaznog fajla [.obj]", "", "naziv fajla je prazan"},
        {"Naziv izlaznog fajla [.obj]", "folder", "na mestu izlaznog fajla je folder"},
        {"Visina kupole (h)", "1,5", "koristi decimalnu tačku"},
        {"Broj spirala (n)", "0", "broj spirala mora biti bar 1"},
        {"Visina kupole (h)", "nan", "nije konačan broj"},
    };
    // Starts each case from the default form, so the field under test is the one thing wrong. The
    // single log line shows that the run was refused before generation, and the inner loop checks
    // that no other field of the form carries a mark.
    for (const auto& c : cases) {
        app_->log_output->clear();
        app_->set_form(sarvel::default_form());
        field(c.label)->setText(QString::fromUtf8(c.text));
        app_->run_button->click();
        wait_idle();
        const QStringList lines = log_lines();
        ASSERT_EQ(lines.size(), 1) << c.text;
        EXPECT_TRUE(lines[0].contains(QString::fromUtf8(c.says))) << lines[0].toStdString();
        EXPECT_FALSE(field(c.label)->styleSheet().isEmpty()) << c.label;
        for (const auto& other : sarvel::FORM_FIELDS) {
            if (std::string(other.label) != c.label) {
                EXPECT_TRUE(field(other.label)->styleSheet().isEmpty()) << other.label;
            }
        }
        // setText does not send textEdited, which Qt keeps for typing by the user, so the signal
        // is sent by hand. It is the signal that removes the mark.
        emit field(c.label)->textEdited(QStringLiteral("x"));
        EXPECT_TRUE(field(c.label)->styleSheet().isEmpty()) << c.label;
    }
    // A bad tolerance marks its own field.
    app_->set_form(sarvel::default_form());
    app_->fabrication_check->setChecked(true);
    app_->length_tol_entry->setText(QStringLiteral("-1"));
    app_->run_button->click();
    wait_idle();
    EXPECT_FALSE(app_->length_tol_entry->styleSheet().isEmpty());
    // After all the refused runs the directory holds nothing but the folder made at the start.
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"folder.obj"}));
}

// A folder that is not there marks the file name; the run says why.
TEST_F(Gui, FolderProblemsMarkTheFileName) {
    sarvel::testing::TempDir dir;
    sarvel::testing::ScopedCwd cwd(dir.path());
    sarvel::testing::spit("plain", "a file, not a folder");
    // The two names fail for different reasons: the folder "nema" does not exist, while "plain"
    // exists but is a file and cannot hold another one. Both must put the mark on the file name.
    for (const char* name : {"nema/dome.obj", "plain/dome.obj"}) {
        app_->log_output->clear();
        app_->set_form(sarvel::default_form());
        field("Naziv izlaznog fajla [.obj]")->setText(QString::fromUtf8(name));
        app_->run_button->click();
        wait_idle();
        const QStringList lines = log_lines();
        // The last line is examined and no line count is assumed, because a run with a bad folder
        // can log its first step before the error.
        ASSERT_FALSE(lines.isEmpty()) << name;
        EXPECT_TRUE(lines.back().startsWith(QStringLiteral("❌ Greška: "))) << lines.back().toStdString();
        EXPECT_FALSE(field("Naziv izlaznog fajla [.obj]")->styleSheet().isEmpty()) << name;
        EXPECT_TRUE(field("Tolerancija preseka")->styleSheet().isEmpty()) << name;
    }
}

// The question before a large run defaults to "Ne": Enter does not start it.
TEST_F(Gui, LargeRunQuestionDefaultsToNo) {
    bool default_no = false;
    // Has to be queued before the question is asked, because the call below blocks in the dialog's
    // own event loop. The timer fires inside that loop, finds the open box and answers it.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        // Read before the key is sent, since the box closes in answer to Return. Return presses
        // the default button, so a result of false means that "Ne" was the one chosen.
        default_no = box->defaultButton() == box->button(QMessageBox::No);
        QTest::keyClick(box, Qt::Key_Return);
    });
    EXPECT_FALSE(app_->confirm_large_run(QStringLiteral("Ovaj proračun bi napisao oko 2.2 GB fajlova.")));
    EXPECT_TRUE(default_no);
}

TEST_F(Gui, LargeRunsAskAndFullDisksFailBeforeWriting) {
    sarvel::testing::TempDir dir;
    sarvel::testing::ScopedCwd cwd(dir.path());
    QString asked;
    // Stands in for the dialog, so nothing blocks the test. It keeps the question for the check
    // below and answers no.
    app_->confirm_large_run = [&](const QString& question) {
        asked = question;
        return false;
    };
    field("Broj spirala (n)")->setText(QStringLiteral("400"));
    field("Broj segmenata po spirali (segs)")->setText(QStringLiteral("400"));
    app_->run_button->click();
    wait_idle();
    EXPECT_TRUE(asked.contains(QStringLiteral("2.2 GB"))) << asked.toStdString();
    QStringList lines = log_lines();
    // A refused run logs its refusal and nothing else, not even the first step.
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("⛔ Proračun nije pokrenut"))) << lines[0].toStdString();

    // A small run on a nearly full disk.
    app_->log_output->clear();
    app_->set_form(sarvel::default_form());
    // Reports less room than even the default run needs. The answer of no set above is still in
    // force, so reaching the disk error also shows that a run of this size is started without a
    // question.
    app_->free_space = [](const std::string&) { return std::int64_t{4096}; };
    app_->run_button->click();
    wait_idle();
    lines = log_lines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("❌ Greška: nema dovoljno mesta na disku"))) << lines[1].toStdString();
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST_F(Gui, FormIsRememberedAndDefaultsComeBack) {
    field("Broj spirala (n)")->setText(QStringLiteral("24"));
    field("Naziv izlaznog fajla [.obj]")->setText(QStringLiteral("moja.obj"));
    app_->color_combo->setCurrentIndex(3);
    app_->gltf_check->setChecked(true);
    app_->angle_tol_entry->setText(QStringLiteral("1.5"));
    // Taken before saving and compared as a whole with the second window's snapshot, so that the
    // colour, the boxes and the tolerances are covered as well as the text fields.
    const sarvel::FormSnapshot entered = app_->snapshot();
    app_->save_settings();

    QWidget other_root;
    // Built while the first window still exists, so what it shows can come just from the stored
    // settings. Its root is declared first and is therefore destroyed after it.
    SarvelDunakApp other(&other_root);
    EXPECT_TRUE(other.snapshot() == entered);

    other.defaults_button->click();
    EXPECT_TRUE(other.snapshot() == sarvel::default_form());
}

TEST_F(Gui, OutputFileAndFolderButtons) {
    sarvel::testing::TempDir dir;
    QString offered;
    // Replaces the file dialog. The answer has no suffix, so the test also shows that the program
    // adds .obj before it fills the field.
    app_->choose_output_file = [&](const QString& current) {
        offered = current;
        return QString::fromStdString(dir.file("nova_kupola"));
    };
    app_->browse_button->click();
    // The field holds a bare file name, but the dialog is offered a path with a folder in front of
    // it.
    EXPECT_TRUE(offered.endsWith(QStringLiteral("/sarvel_dunak_ellipse.obj"))) << offered.toStdString();
    EXPECT_EQ(field("Naziv izlaznog fajla [.obj]")->text(), QString::fromStdString(dir.file("nova_kupola.obj")));
    // An empty answer means the user cancelled, and the field has to keep its text.
    app_->choose_output_file = [](const QString&) { return QString(); };  // cancelled
    app_->browse_button->click();
    EXPECT_EQ(field("Naziv izlaznog fajla [.obj]")->text(), QString::fromStdString(dir.file("nova_kupola.obj")));

    QUrl opened;
    // Catches the address instead of opening a file manager. What is opened is the folder that
    // holds the output file, not the file itself.
    app_->open_url = [&](const QUrl& url) {
        opened = url;
        return true;
    };
    app_->open_folder_button->click();
    EXPECT_EQ(opened, QUrl::fromLocalFile(QString::fromStdString(dir.path().string())));
    field("Naziv izlaznog fajla [.obj]")->setText(QString::fromStdString(dir.file("nema/x.obj")));
    app_->open_folder_button->click();
    EXPECT_TRUE(log_lines().back().startsWith(QStringLiteral("❌ Greška: folder ne postoji")));
}

// A pixel of the view where one triangle is drawn on top at the pixel's
// centre and 3 pixels around it, so neither an outline nor a neighbour is there.
struct Spot {
    // The triangle's index in the result, the same number that DrawTriangle and pick use; it also
    // indexes the grouping labels.
    std::size_t triangle = 0;
    QPoint pixel;
    double area = 0.0;  // of the triangle's image, in square pixels
};

// Tries the centroid of each drawn triangle and keeps those that pass the test of five points.
// Triangles hidden behind others, or too narrow at that place, drop out, so the result can be
// shorter than the frame or empty, and callers check for that before they use it.
std::vector<Spot> clear_spots(const std::vector<sarvel::view::DrawTriangle>& frame) {
    std::vector<Spot> spots;
    for (const auto& t : frame) {
        const double cx = (t.corners[0].x + t.corners[1].x + t.corners[2].x) / 3;
        const double cy = (t.corners[0].y + t.corners[1].y + t.corners[2].y) / 3;
        // Floor gives the pixel that contains the centroid: 10.7 falls in pixel 10, whose centre
        // is 10.5. The samples below therefore add 0.5, so that picking asks about the point the
        // pixel stands for.
        const QPoint pixel(static_cast<int>(std::floor(cx)), static_cast<int>(std::floor(cy)));
        bool clear = true;
        for (const auto& [dx, dy] : {std::pair{0, 0}, {3, 0}, {-3, 0}, {0, 3}, {0, -3}}) {
            const auto picked = sarvel::view::pick(frame, pixel.x() + dx + 0.5, pixel.y() + dy + 0.5);
            clear = clear && picked == t.index;
        }
        if (!clear) continue;
        spots.push_back({t.index, pixel, sarvel::view::image_area(t)});
    }
    return spots;
}

// Computes the colour a filled triangle should have from its type and its shade, with the same
// library functions on the view's own palette. The frame must match the image being checked,
// because both the shade and the pixel positions are taken from it.
QRgb expected_pixel(const DomeView& view, std::size_t triangle, const std::vector<sarvel::view::DrawTriangle>& frame,
                    bool dimmed) {
    const int type = view.result()->analysis.grouping.labels[triangle];
    // Stays -1 when the triangle is not in the frame, so callers pass triangles that come from
    // that same frame.
    double shade = -1;
    for (const auto& t : frame) {
        if (t.index == triangle) shade = t.shade;
    }
    const sarvel::Rgb c = sarvel::view::face_color(sarvel::view::type_color(view.palette(), type), shade, dimmed);
    return qRgb(c.red, c.green, c.blue);
}

// Reads the row as it stands now, after sorting, and not as it was filled. Text that is not a
// number gives 0.
int count_in_row(const QTableWidget* legend, int row) { return legend->item(row, legend_count)->text().toInt(); }
int type_in_row(const QTableWidget* legend, int row) { return legend->item(row, legend_type)->text().toInt(); }

// After a default run: the dome in its shaded type colours, a click picks the
// triangle drawn there, its row is selected and its measures shown; turning
// the view changes what is picked there as the projection says.
TEST_F(Gui, ViewShowsTheDomeInTypeColoursAndPicksTheTriangleSeen) {
    sarvel::testing::TempDir dir;
    run_in(dir);
    DomeView* view = app_->view;
    ASSERT_NE(view->result(), nullptr);
    EXPECT_TRUE(view->notice().isEmpty());
    const auto& result = *view->result();
    ASSERT_EQ(result.surface.triangles.size(), 156u);
    EXPECT_EQ(app_->summary_label->text().toStdString(),
              sarvel::view::summary_line(sarvel::view::summarize(result.surface.merged.verts, result.surface.edges,
                                                                156, 40, 2.0)));
    EXPECT_TRUE(app_->summary_label->text().startsWith(QStringLiteral("Tačaka: ")));

    const std::vector<sarvel::view::DrawTriangle> frame = view->frame();
    std::vector<Spot> spots = clear_spots(frame);
    ASSERT_FALSE(spots.empty());
    // The triangle with the largest image leaves the most room for the click and keeps the middles
    // of its sides well away from its centre.
    const Spot chosen = *std::max_element(spots.begin(), spots.end(),
                                          [](const Spot& a, const Spot& b) { return a.area < b.area; });
    const QImage image = view->grab().toImage();
    // Equal sizes mean one image pixel per widget pixel, so the positions in spots can be used on
    // the image directly.
    ASSERT_EQ(image.size(), view->size());
    EXPECT_EQ(image.pixel(chosen.pixel), expected_pixel(*view, chosen.triangle, frame, false));
    // Every clearly visible triangle, not only the chosen one.
    for (const Spot& s : spots) EXPECT_EQ(image.pixel(s.pixel), expected_pixel(*view, s.triangle, frame, false));

    // Its sides are drawn as thin dark lines: near the middle of each side is an edge-coloured pixel.
    const auto& corners = std::find_if(frame.begin(), frame.end(), [&](const auto& t) {
                              // The frame is sorted by depth and not by index, so the triangle has
                              // to be searched for. It was taken from this frame, so the search
                              // finds it.
                              return t.index == chosen.triangle;
                          })->corners;
    // The index wraps round, giving the sides 0-1, 1-2 and 2-0.
    for (int k = 0; k < 3; ++k) {
        const auto& a = corners[static_cast<std::size_t>(k)];
        const auto& b = corners[static_cast<std::size_t>((k + 1) % 3)];
        const QPoint middle(static_cast<int>(std::floor((a.x + b.x) / 2)),
                            static_cast<int>(std::floor((a.y + b.y) / 2)));
        bool edge_seen = false;
        // Looks at a block of 3 by 3 pixels, because rounding can put a thin line one pixel beside
        // the computed middle. One pixel with exactly the edge colour is enough.
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                const sarvel::Rgb e = sarvel::view::edge_color;
                edge_seen = edge_seen || image.pixel(middle + QPoint(dx, dy)) == qRgb(e.red, e.green, e.blue);
            }
        }
        EXPECT_TRUE(edge_seen) << "side " << k;
    }

    QTest::mouseClick(view, Qt::LeftButton, {}, chosen.pixel);
    const int type = result.analysis.grouping.labels[chosen.triangle];
    EXPECT_EQ(selected_types(app_->legend), std::vector<int>{type});
    EXPECT_EQ(app_->status_label->text().toStdString(),
              sarvel::view::triangle_status(chosen.triangle, type, result.analysis.triangles[chosen.triangle]));

    // Turn 5 degrees at a time with the arrow key; what is picked at the pixel
    // is what the turned projection puts on top there, until it changes.
    const sarvel::view::Camera start = view->camera();
    const double step = 5.0 * std::numbers::pi / 180;
    const QPointF centre(chosen.pixel.x() + 0.5, chosen.pixel.y() + 0.5);
    std::optional<std::size_t> now = chosen.triangle;
    int presses = 0;
    // At most 36 presses of 5 degrees, half a turn. The loop ends sooner once another triangle, or
    // none, is on top at the pixel.
    while (now == chosen.triangle && presses < 36) {
        QTest::keyClick(view, Qt::Key_Right);
        ++presses;
        // Worked out from the starting camera and not from the previous step, so an error in one
        // key press cannot hide in the next. The sign is negative because the right arrow lowers
        // the azimuth: after 3 presses it is 15 degrees, about 0.262 radians, below the start.
        const sarvel::view::Camera turned = sarvel::view::orbit(start, -presses * step, 0.0);
        EXPECT_NEAR(view->camera().azimuth, turned.azimuth, 1e-9);
        const auto predicted = sarvel::view::pick(
            sarvel::view::depth_sorted_triangles(turned, view->viewport(), result.surface.merged.verts,
                                                 result.surface.triangles),
            centre.x(), centre.y());
        now = view->triangle_at(centre);
        // Fatal, because the loop condition uses this value and further turns would mean little
        // after a mismatch.
        ASSERT_EQ(now, predicted) << presses;
    }
    EXPECT_NE(now, chosen.triangle) << "the picked triangle never changed";
    QTest::mouseClick(view, Qt::LeftButton, {}, chosen.pixel);
    // The turn may have brought another triangle or the empty background under the pixel, and the
    // expected selection depends on which.
    if (now) {
        EXPECT_EQ(selected_types(app_->legend), std::vector<int>{result.analysis.grouping.labels[*now]});
    } else {
        EXPECT_TRUE(selected_types(app_->legend).empty());  // a click beside the dome clears the selection
    }
}

TEST_F(Gui, LegendListsEveryTypeAndSelectingRowsDimsTheOthers) {
    sarvel::testing::TempDir dir;
    run_in(dir);
    QTableWidget* legend = app_->legend;
    const auto& grouping = app_->view->result()->analysis.grouping;
    ASSERT_EQ(legend->rowCount(), 40);
    std::int64_t total = 0;
    for (int row = 0; row < legend->rowCount(); ++row) {
        total += count_in_row(legend, row);
        // Type numbers begin at 1 while rows begin at 0.
        EXPECT_EQ(type_in_row(legend, row), row + 1) << "rows start in type order";
        const sarvel::Rgb c = sarvel::generate_colors(40)[static_cast<std::size_t>(row)];
        EXPECT_EQ(legend->item(row, legend_swatch)->data(Qt::DecorationRole).value<QColor>(),
                  QColor(c.red, c.green, c.blue));
    }
    // The counts add up to the number of triangles in the default dome, so none is missing from
    // the legend or counted twice.
    EXPECT_EQ(total, 156);

    // Sorting by count (as numbers) keeps each row's cells together.
    legend->sortByColumn(legend_count, Qt::DescendingOrder);
    for (int row = 0; row < legend->rowCount(); ++row) {
        if (row > 0) {
            EXPECT_GE(count_in_row(legend, row - 1), count_in_row(legend, row));
        }
        EXPECT_EQ(count_in_row(legend, row), grouping.group_stats.at(type_in_row(legend, row)).count);
    }
    legend->sortByColumn(legend_l3, Qt::AscendingOrder);
    for (int row = 1; row < legend->rowCount(); ++row) {
        EXPECT_LE(legend->item(row - 1, legend_l3)->text().toDouble(), legend->item(row, legend_l3)->text().toDouble());
    }

    // Select two rows: their triangles keep their colour, every other one is dimmed.
    legend->selectRow(0);
    // Select without Clear adds this row to the one already chosen, whereas selectRow would
    // replace it. Row 5 is counted in the current order, by the third length.
    legend->selectionModel()->select(legend->model()->index(5, 0),
                                     QItemSelectionModel::Select | QItemSelectionModel::Rows);
    std::vector<int> chosen = {type_in_row(legend, 0), type_in_row(legend, 5)};
    // The rows follow the sorted column, so their types can come in either order; ascending order
    // is what the selection and the status line are compared with.
    std::sort(chosen.begin(), chosen.end());
    ASSERT_EQ(selected_types(legend), chosen);
    const auto count_of = [&](int t) { return grouping.group_stats.at(t).count; };
    EXPECT_EQ(app_->status_label->text(), QStringLiteral("Istaknuti tipovi: %1, %2 · trouglova: %3")
                                              .arg(chosen[0])
                                              .arg(chosen[1])
                                              .arg(count_of(chosen[0]) + count_of(chosen[1])));
    const std::vector<sarvel::view::DrawTriangle> frame = app_->view->frame();
    const QImage image = app_->view->grab().toImage();
    int dimmed = 0, kept = 0;
    for (const Spot& s : clear_spots(frame)) {
        const int type = grouping.labels[s.triangle];
        // Dimming is expected for a triangle whose type is neither of the two selected. The
        // selected ones must match the colour they have with no selection at all.
        const bool other = type != chosen[0] && type != chosen[1];
        EXPECT_EQ(image.pixel(s.pixel), expected_pixel(*app_->view, s.triangle, frame, other)) << "type " << type;
        (other ? dimmed : kept) += 1;
    }
    // Makes sure that the loop met triangles of both kinds; without this it could pass having
    // checked just one of them.
    EXPECT_GT(dimmed, 20);
    EXPECT_GT(kept, 0);
}

TEST_F(Gui, FailedRunKeepsThePreviousDomeAndSaysSo) {
    sarvel::testing::TempDir dir;
    run_in(dir);
    const auto first = app_->view->result();
    ASSERT_NE(first, nullptr);
    const QString summary = app_->summary_label->text();
    field("Broj spirala (n)")->setText(QStringLiteral("12.0"));
    run_in(dir);
    EXPECT_TRUE(log_lines().back().startsWith(QStringLiteral("❌ Greška: ")));
    // The very same result is still shown, not an equal one computed again, and the legend and
    // summary that belong to it stay as well.
    EXPECT_EQ(app_->view->result(), first);
    EXPECT_TRUE(app_->view->notice().contains(QStringLiteral("prethodnog pokretanja")));
    EXPECT_EQ(app_->legend->rowCount(), 40);
    EXPECT_EQ(app_->summary_label->text(), summary);
    const auto frame = app_->view->frame();
    const auto spots = clear_spots(frame);
    ASSERT_FALSE(spots.empty());
    const QImage image = app_->view->grab().toImage();
    // The kept dome is drawn in its normal colours: the notice alone tells that it belongs to an
    // earlier run.
    EXPECT_EQ(image.pixel(spots.back().pixel), expected_pixel(*app_->view, spots.back().triangle, frame, false));

    // The next good run replaces it and clears the notice.
    field("Broj spirala (n)")->setText(QStringLiteral("10"));
    run_in(dir);
    ASSERT_NE(app_->view->result(), nullptr);
    EXPECT_NE(app_->view->result(), first);
    EXPECT_TRUE(app_->view->notice().isEmpty());
}

TEST_F(Gui, FailedFirstRunSaysThereIsNoDome) {
    sarvel::testing::TempDir dir;
    field("Visina kupole (h)")->setText(QStringLiteral("visoka"));
    run_in(dir);
    EXPECT_EQ(app_->view->result(), nullptr);
    // With no earlier dome to fall back on, the notice is neither the one shown before the first
    // run nor the one about a previous run: it says that the run did not finish.
    EXPECT_TRUE(app_->view->notice().contains(QStringLiteral("nije završeno")));
    EXPECT_EQ(app_->legend->rowCount(), 0);
}

TEST_F(Gui, ButtonsAndKeysMoveTheCameraAndTheWireframeShowsEdges) {
    sarvel::testing::TempDir dir;
    run_in(dir);
    DomeView* view = app_->view;
    const auto& verts = view->result()->surface.merged.verts;
    app_->top_action->trigger();
    EXPECT_DOUBLE_EQ(view->camera().elevation, std::numbers::pi / 2);
    const sarvel::view::Camera fitted = view->camera();
    // Fitting the fitted camera once more must give exactly the same scale, so the scale depends
    // on the direction, the viewport and the points but not on the zoom before it.
    EXPECT_EQ(fitted.scale, sarvel::view::fit(fitted, view->viewport(), verts, 12).scale);
    QTest::keyClick(view, Qt::Key_Plus);
    EXPECT_DOUBLE_EQ(view->camera().scale, fitted.scale * 1.25);
    QTest::keyClick(view, Qt::Key_Up);  // already straight down: the tilt stops there
    EXPECT_DOUBLE_EQ(view->camera().elevation, std::numbers::pi / 2);
    QTest::keyClick(view, Qt::Key_F);
    // Fitting undoes the zoom of 1.25 made above.
    EXPECT_DOUBLE_EQ(view->camera().scale, fitted.scale);
    app_->side_action->trigger();
    EXPECT_DOUBLE_EQ(view->camera().elevation, 0.0);
    QTest::keyClick(view, Qt::Key_3);
    EXPECT_DOUBLE_EQ(view->camera().azimuth, std::numbers::pi / 4);

    // Dragging turns: 50 pixels right turns the near side right, by 0.5 radians.
    const double azimuth = view->camera().azimuth;
    const QPoint from(view->width() / 2, view->height() / 2);
    QTest::mousePress(view, Qt::LeftButton, {}, from);
    QTest::mouseMove(view, from + QPoint(20, 0));
    // The second position is counted from the press, not from the first move: the moves are 20 and
    // then 30 pixels, 50 in total. At 0.01 radians a pixel this gives 0.5; adding up both offsets
    // would wrongly give 0.7.
    QTest::mouseMove(view, from + QPoint(50, 0));
    QTest::mouseRelease(view, Qt::LeftButton, {}, from + QPoint(50, 0));
    EXPECT_NEAR(view->camera().azimuth, azimuth - 0.5, 1e-9);

    // Found while the faces are still filled, because picking gives nothing in wireframe mode, as
    // the check below shows.
    const auto spots = clear_spots(view->frame());
    ASSERT_FALSE(spots.empty());
    app_->wireframe_action->setChecked(true);
    EXPECT_TRUE(view->wireframe());
    EXPECT_FALSE(view->triangle_at(QPointF(spots.front().pixel) + QPointF(0.5, 0.5)).has_value());
    const QImage image = view->grab().toImage();
    // No fill: the spot shows the background or an edge, and edges are drawn.
    EXPECT_NE(image.pixel(spots.front().pixel), expected_pixel(*view, spots.front().triangle, view->frame(), false));
    // Counts dark pixels over the whole image, since the previous check would also pass on an
    // empty view.
    int dark = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) dark += qGray(image.pixel(x, y)) < 120 ? 1 : 0;
    }
    EXPECT_GT(dark, 200);
}

}  // namespace

namespace {

// Lets the event loop run until the explorer's sweep has ended (at most 60 s).
bool wait_for_sweep(const ExploreDialog& explorer) {
    // Waits on the explorer's own state, because a sweep is started and stopped separately from
    // the runs that wait_idle watches.
    QElapsedTimer timer;
    timer.start();
    while (explorer.running() && timer.elapsed() < 60000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    // Handles what was queued at the end of the sweep, so that the table and the status text are
    // filled before the caller reads them.
    QCoreApplication::processEvents();
    return !explorer.running();
}

int column_of(const char* name) {
    const std::vector<std::string> columns = sarvel::sweep_table_columns();
    // A name that is not in the list gives the number of columns, one past the last valid index.
    return static_cast<int>(std::find(columns.begin(), columns.end(), name) - columns.begin());
}

}  // namespace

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
    // Reads as start, end and step: 8, 10 and 12. With three values of n, three of segs and the
    // two cut heights 0 and 1, the sweep has 3 x 3 x 2 = 18 designs.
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
    // Ranks the same sweep directly through the library, with the default ranking and the same
    // limit of 20 on the angle. The explorer has to agree with it cell by cell and in row order,
    // so this comparison must come before the table is sorted.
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
    // Larger than any number of types, so the first row passes whatever it holds.
    double previous = 1e300;
    for (int r = 0; r < 18; ++r) {
        const QString text = explorer->table->item(r, types)->text();
        // Empty text would convert to 0 and be taken for a number.
        if (text.isEmpty()) continue;
        EXPECT_LE(text.toDouble(), previous) << r;
        previous = text.toDouble();
    }

    // A double-click loads the design into the form and runs it.
    int row = 0;
    while (explorer->table->item(row, column_of("rang"))->text() != QStringLiteral("1")) ++row;
    // The texts are copied before the double-click, so the comparison does not depend on what the
    // table holds afterwards.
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
    // Two lines of the report are not type rows. What remains is one line for each triangle type,
    // which must equal the number the explorer showed for this design.
    EXPECT_EQ(std::count(report.begin(), report.end(), '\n') - 2, design_types.toLongLong());
}

TEST_F(Gui, ExplorerStopsAndShowsTheDesignsDone) {
    app_->explore_button->click();
    ExploreDialog* explorer = app_->explorer.get();
    // From 12 to 80 there are 69 values, so the two ranges make 69 x 69 = 4761 designs, enough to
    // keep the sweep busy until it is stopped.
    explorer->ranges[1]->setText(QStringLiteral("12:80"));
    explorer->ranges[2]->setText(QStringLiteral("12:80"));
    explorer->ranges[3]->setText(QStringLiteral("x:2"));  // a range that does not read starts nothing
    explorer->start_button->click();
    EXPECT_FALSE(explorer->running());
    EXPECT_TRUE(explorer->status_label->text().startsWith(QStringLiteral("❌ Greška: "))) << explorer->status_label->text().toStdString();
    explorer->ranges[3]->setText(QStringLiteral("5.0"));
    explorer->start_button->click();
    ASSERT_TRUE(explorer->running());
    // Keeps the event loop turning for 300 ms, which gives some designs time to finish before the
    // stop.
    QTest::qWait(300);
    explorer->stop_button->click();
    ASSERT_TRUE(wait_for_sweep(*explorer));
    EXPECT_TRUE(explorer->status_label->text().startsWith(QStringLiteral("⛔ Prekinuto"))) << explorer->status_label->text().toStdString();
    // More than none and fewer than 4761 rows: the finished designs are shown, and the sweep
    // really ended early.
    EXPECT_GT(explorer->table->rowCount(), 0);
    EXPECT_LT(explorer->table->rowCount(), 69 * 69);
    EXPECT_TRUE(explorer->start_button->isEnabled());
}
