/*
 * Works the main window from outside: entries are filled, buttons clicked, and the outcome read
 * from the log, the widgets, the form's snapshot and the files in a temporary folder. A run
 * computes on a worker thread, so a test waits with wait_idle or wait_for before it looks at the
 * results. ScopedCwd makes the temporary folder the current one, because an output name without a
 * folder lands there. Questions to the user and to the disk go through replaceable functions such
 * as confirm_large_run, choose_output_file and free_space, which lets a test give the answer
 * itself.
 */
#include "gui/gui_fixture.h"

#include <QMessageBox>
#include <QTimer>

#include "run/design_file.h"

namespace {

using namespace gui_testing;

TEST_F(Gui, FormIsLaidOutWithItsDefaults) {
    EXPECT_EQ(root_->windowTitle(), QStringLiteral("Sarvel Dunak Kupola - Generator"));
    ASSERT_EQ(app_->form->entries.size(), 10u);
    auto* grid = qobject_cast<QGridLayout*>(app_->form->panel->layout());
    // The lines below use the grid through this pointer, so a panel with another kind of layout
    // must end the test here.
    ASSERT_NE(grid, nullptr);
    // Rows count from 0: the fields take 0 to 9 and the log takes 13, with row 14 the last.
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
    EXPECT_TRUE(grid->itemAtPosition(0, 1)->widget()->isAncestorOf(app_->form->browse_button));
    EXPECT_FALSE(app_->form->color_combo->isEditable());
    ASSERT_EQ(app_->form->color_combo->count(), 10);
    EXPECT_EQ(app_->form->color_combo->currentIndex(), 0);
    EXPECT_EQ(app_->form->color_combo->itemText(0), QStringLiteral("bela"));
    EXPECT_EQ(app_->form->color_combo->itemText(9), QStringLiteral("crna"));
    EXPECT_EQ(app_->form->run_button->text(), QStringLiteral("Pokreni"));
    // Column 1 and row 13 stretch while their neighbours do not, so room gained by enlarging the
    // window goes to the entries and the log.
    EXPECT_EQ(grid->columnStretch(1), 1);
    EXPECT_EQ(grid->columnStretch(0), 0);
    EXPECT_EQ(grid->itemAtPosition(13, 0)->widget(), app_->form->log_output);
    EXPECT_EQ(grid->rowStretch(13), 1);
    EXPECT_EQ(grid->rowStretch(12), 0);
    EXPECT_EQ(grid->rowStretch(14), 0);
    EXPECT_TRUE(app_->form->log_output->toPlainText().isEmpty());
    EXPECT_TRUE(app_->form->log_output->isReadOnly());
    EXPECT_FALSE(app_->form->stop_button->isEnabled());
    // Every widget of the form, the log included, sits in the grid of its panel.
    for (QWidget* w :
         std::initializer_list<QWidget*>{app_->form->color_combo, app_->form->fabrication_check, app_->form->gltf_check,
                                         app_->form->run_button, app_->form->log_output}) {
        EXPECT_TRUE(app_->form->panel->isAncestorOf(w));
    }
    EXPECT_EQ(grid->itemAtPosition(13, 0)->widget(), app_->form->log_output);
}

// The form and log on the left, the view's side on the right, in a splitter,
// and the window fits a 1280 x 1024 screen at 2x scaling (640 x 512 logical
// pixels, less a title bar).
TEST_F(Gui, FormAndViewSitSideBySideAndTheWindowFitsASmallScreen) {
    // An assertion rather than an expectation, since widget(0) and widget(1) are used right after
    // it.
    ASSERT_NE(app_->splitter, nullptr);
    ASSERT_EQ(app_->splitter->count(), 2);
    EXPECT_TRUE(app_->splitter->widget(0)->isAncestorOf(app_->form->panel));
    EXPECT_EQ(app_->splitter->widget(1), app_->views->panel);
    for (QWidget* w :
         std::initializer_list<QWidget*>{app_->views->summary_label, app_->views->view_tools, app_->views->view,
                                         app_->views->legend, app_->views->status_label}) {
        EXPECT_TRUE(app_->views->panel->isAncestorOf(w));
    }
    // Four views, a separator, the wireframe toggle; under them the label and
    // the five colour modes, utilisation the last.
    EXPECT_EQ(app_->views->view_tools->actions().size(), 6);
    // A tool bar keeps an action for an added widget too, so the label counts: 1 + 5 = 6.
    EXPECT_EQ(app_->views->colour_tools->actions().size(), 6);
    EXPECT_EQ(app_->views->colour_tools->actions().back(), app_->views->utilisation_action);
    EXPECT_TRUE(app_->views->panel->isAncestorOf(app_->views->colour_tools));
    EXPECT_TRUE(app_->views->wireframe_action->isCheckable());
    EXPECT_FALSE(app_->views->wireframe_action->isChecked());
    // The hint is the least size the layouts ask for; 480 is the 512 of the small screen less 32
    // for the title bar.
    const QSize minimum = root_->minimumSizeHint();
    EXPECT_LE(minimum.width(), 640);
    EXPECT_LE(minimum.height(), 480);
    root_->show();
    // A window does not shrink below the minimum of its layout, so the size read back shows
    // whether 640 x 480 was really reached.
    root_->resize(640, 480);
    QCoreApplication::processEvents();
    EXPECT_LE(root_->width(), 640);
    EXPECT_LE(root_->height(), 480);
    // The other side of the bargain: fitting the screen must not squeeze the view down to nothing.
    EXPECT_GE(app_->views->view->width(), 150);
    EXPECT_GE(app_->views->view->height(), 100);
    // Before the first run the view says there is nothing to show yet.
    EXPECT_EQ(app_->views->view->result(), nullptr);
    // The notice is the view's own text in place of a picture, so the user sees a reason and not
    // an empty area.
    EXPECT_TRUE(app_->views->view->notice().contains(QStringLiteral("još nije napravljena")));
    EXPECT_TRUE(app_->views->summary_label->text().isEmpty());
    EXPECT_EQ(app_->views->legend->rowCount(), 0);
}

TEST_F(Gui, ExtraOutputsStartOffAndReachTheSnapshot) {
    EXPECT_FALSE(app_->form->fabrication_check->isChecked());
    EXPECT_FALSE(app_->form->gltf_check->isChecked());
    // A tolerance matters only for the fabrication pack, so its entry waits for that box.
    EXPECT_FALSE(app_->form->length_tol_entry->isEnabled());
    EXPECT_EQ(app_->form->length_tol_entry->text(), QStringLiteral("0.001"));
    EXPECT_EQ(app_->form->angle_tol_entry->text(), QStringLiteral("0.5"));
    EXPECT_FALSE(app_->form->snapshot().extras.fabrication);

    app_->form->fabrication_check->setChecked(true);
    EXPECT_TRUE(app_->form->length_tol_entry->isEnabled());
    EXPECT_TRUE(app_->form->angle_tol_entry->isEnabled());
    app_->form->angle_tol_entry->setText(QStringLiteral("1.5"));
    app_->form->gltf_check->setChecked(true);
    // The snapshot is taken after all the changes and holds the tolerances as typed text: "1.5"
    // comes back as it was entered, and the untouched length keeps "0.001".
    const sarvel::ExtraOutputs extras = app_->form->snapshot().extras;
    EXPECT_TRUE(extras.fabrication);
    EXPECT_EQ(extras.length_tol, "0.001");
    EXPECT_EQ(extras.angle_tol, "1.5");
    EXPECT_TRUE(extras.gltf);
}

TEST_F(Gui, PartControlsFollowTheFabricationBoxAndReachTheSnapshot) {
    EXPECT_EQ(app_->form->one_sided_check->text(), QStringLiteral("Jednostrane ploče"));
    EXPECT_FALSE(app_->form->one_sided_check->isEnabled());
    EXPECT_FALSE(app_->form->strut_width_entry->isEnabled());
    EXPECT_FALSE(app_->form->hub_offset_entry->isEnabled());
    EXPECT_EQ(app_->form->strut_width_entry->text(), QStringLiteral("0"));
    app_->form->fabrication_check->setChecked(true);
    EXPECT_TRUE(app_->form->one_sided_check->isEnabled());
    EXPECT_TRUE(app_->form->strut_width_entry->isEnabled());
    // The hub offset counts only for the given system.
    EXPECT_FALSE(app_->form->hub_offset_entry->isEnabled());
    // The item is looked up by its data "rucno" and not by its shown text, so a new wording in the
    // list does not disturb the test.
    app_->form->hub_system_combo->setCurrentIndex(app_->form->hub_system_combo->findData(QStringLiteral("rucno")));
    EXPECT_TRUE(app_->form->hub_offset_entry->isEnabled());
    app_->form->one_sided_check->setChecked(true);
    app_->form->strut_width_entry->setText(QStringLiteral("18"));
    app_->form->hub_offset_entry->setText(QStringLiteral("40"));
    // Widths and offsets pass through as text; whether "18" is a usable number is not decided by
    // the snapshot.
    const sarvel::ExtraOutputs extras = app_->form->snapshot().extras;
    EXPECT_TRUE(extras.one_sided);
    EXPECT_EQ(extras.strut_width, "18");
    EXPECT_EQ(extras.hub_offset, "40");
}

TEST_F(Gui, PressWithDefaultsLogsStepsAndWritesObj) {
    sarvel::testing::TempDir dir;
    sarvel::testing::ScopedCwd cwd(dir.path());
    app_->form->run_button->click();
    wait_idle();
    const QStringList lines = log_lines();
    // lines[1] is read below, so a shorter log has to stop the test first.
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines.front(), QStringLiteral("🔄 Generisanje spiralne kupole..."));
    // The log names the file as the form does, without a folder, while the check on the disk uses
    // the full path.
    EXPECT_EQ(lines[1], QStringLiteral("✅ Sačuvan: sarvel_dunak_ellipse.obj"));
    EXPECT_EQ(lines.back(), QStringLiteral("✅ Gotovo!"));
    EXPECT_TRUE(std::filesystem::exists(dir.file("sarvel_dunak_ellipse.obj")));
}

// Every extra the run reads has its control: a form with each of them away
// from its default, words no list holds included (a design file may bring
// them), comes back from the panel unchanged.
TEST_F(Gui, EveryExtraComesBackFromTheFormEvenWordsItsListsDoNotHold) {
    // The joints are shown by two controls, the list of hubs and the spring entry, so both a
    // number and a word are tried.
    for (const char* joints : {"25", "rigid"}) {
        SCOPED_TRACE(joints);
        sarvel::FormSnapshot form = sarvel::default_form();
        for (std::size_t i = 0; i < sarvel::EXTRA_VALUES.size(); ++i) {
            const sarvel::ExtraValue& v = sarvel::EXTRA_VALUES[i];
            // text() gives access to the value inside the form's extras. Each value gets a word
            // made from its index, such as "w0" and "w1", so two controls that were mixed up would
            // not compare equal.
            v.text(form.extras) = v.field == &sarvel::JOINTS_FIELD ? joints : "w" + std::to_string(i);
        }
        // Each switch is named by a pointer to its member, so a switch added to the table is
        // tested here without a new line.
        for (const sarvel::ExtraSwitch& c : sarvel::EXTRA_SWITCHES) form.extras.*c.member = true;
        app_->form->set_form(form);
        EXPECT_EQ(app_->form->snapshot(), form);
        // The material is at index 8 of EXTRA_VALUES, hence "w8"; moving entries in that table
        // changes the word expected here. The combo box has to show it although its list does not
        // hold it.
        EXPECT_EQ(app_->form->material_combo->currentText(), QStringLiteral("w8"));
        // The reset must also clear the words from outside the lists, not just choose the first
        // items again.
        app_->form->reset();
        EXPECT_EQ(app_->form->snapshot(), sarvel::default_form());
    }
}

TEST_F(Gui, BadFieldAndMissingDirectoryFailWithOneLine) {
    sarvel::testing::TempDir dir;
    sarvel::testing::ScopedCwd cwd(dir.path());
    // The number of spirals has to be written as a whole number, so "12.0" is refused although its
    // value is whole. That happens before the run begins, which is why the log has one line and no
    // "🔄".
    field("Broj spirala (n)")->setText(QStringLiteral("12.0"));
    app_->form->run_button->click();
    wait_idle();
    QStringList lines = log_lines();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("❌ Greška: "))) << lines[0].toStdString();

    field("Broj spirala (n)")->setText(QStringLiteral("12"));
    // The missing folder is met only once the run is under way, so this time the "🔄" line comes
    // before the error.
    field("Naziv izlaznog fajla [.obj]")->setText(QStringLiteral("nema/kupola.obj"));
    app_->form->run_button->click();
    wait_idle();
    lines = log_lines();
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[1], QStringLiteral("🔄 Generisanje spiralne kupole..."));
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("❌ Greška: ")));
    // An empty folder shows that no output was written and that "nema" was not created to make the
    // name work.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST_F(Gui, SecondPressDuringARunIsQueuedAndLogsFollowInOrder) {
    sarvel::testing::TempDir dir;
    sarvel::testing::ScopedCwd cwd(dir.path());
    // The two runs differ in the output name alone, and that name tells their lines in the log
    // apart.
    field("Naziv izlaznog fajla [.obj]")->setText(QStringLiteral("prva"));
    app_->form->run_button->click();
    field("Naziv izlaznog fajla [.obj]")->setText(QStringLiteral("druga"));
    app_->form->run_button->click();  // the form is read at the press, the run waits for the first
    EXPECT_TRUE(app_->busy());
    wait_idle();
    const QStringList lines = log_lines();
    const int first_done = static_cast<int>(lines.indexOf(QStringLiteral("✅ Sačuvan: prva.obj")));
    const int second_done = static_cast<int>(lines.indexOf(QStringLiteral("✅ Sačuvan: druga.obj")));
    // indexOf gives -1 for a missing line. With first_done found, a second_done greater than it is
    // found as well.
    ASSERT_GE(first_done, 0);
    ASSERT_GT(second_done, first_done);
    // Two finished runs show that the second press was kept, neither dropped nor merged with the
    // first.
    EXPECT_EQ(lines.count(QStringLiteral("✅ Gotovo!")), 2);
    // Every line of the first run comes before the first line of the second.
    EXPECT_LT(lines.indexOf(QStringLiteral("✅ Gotovo!")), second_done);
}

using sarvel::testing::names_in;

TEST_F(Gui, RunShowsProgressAndListsEveryFileWritten) {
    sarvel::testing::TempDir dir;
    sarvel::testing::ScopedCwd cwd(dir.path());
    app_->form->run_button->click();
    // click() calls the connected code before it returns, so the buttons already show the running
    // state without any events being handled.
    EXPECT_TRUE(app_->form->stop_button->isEnabled());
    EXPECT_NE(app_->form->run_button->text(), QStringLiteral("Pokreni"));
    wait_idle();
    EXPECT_EQ(app_->form->progress_bar->value(), app_->form->progress_bar->maximum());
    // The maximum is checked by itself, since value and maximum would also agree in a bar that
    // never got a range.
    EXPECT_EQ(app_->form->progress_bar->maximum(), 10);
    EXPECT_EQ(app_->form->run_button->text(), QStringLiteral("Pokreni"));
    EXPECT_FALSE(app_->form->stop_button->isEnabled());

    // With true, log_lines also gives the heading and the list of files, which the plain call
    // leaves out. There "✅ Gotovo!" is the last line; here the files follow it.
    const QStringList all = log_lines(true);
    ASSERT_FALSE(all.isEmpty());
    EXPECT_TRUE(all.front().startsWith(QStringLiteral("——— Proračun "))) << all.front().toStdString();
    QStringList files = all.filter(QRegularExpression(QStringLiteral("^📄 ")));
    ASSERT_EQ(files.size(), 8);
    for (const char* name : {"sarvel_dunak_ellipse_romb.ply", "sarvel_dunak_ellipse_labeled.stl"}) {
        // The files are listed with their full paths although the form holds a bare name, so a
        // user can find them from the log.
        EXPECT_TRUE(files.contains(QStringLiteral("📄 ") + QString::fromStdString(dir.file(name))));
    }
    // The eight file lines close the log, with "✅ Gotovo!" just before them: in a log of 20 lines
    // it would be at index 11 and the files at 12 to 19.
    EXPECT_EQ(all.indexOf(QStringLiteral("✅ Gotovo!")), all.size() - 9);

    app_->form->clear_log_button->click();
    EXPECT_TRUE(app_->form->log_output->toPlainText().isEmpty());
}

TEST_F(Gui, StopDuringTheTubeFileKeepsItsEarlierBytes) {
    sarvel::testing::TempDir dir;
    sarvel::testing::ScopedCwd cwd(dir.path());
    // An earlier result under the name the run is about to write; its bytes show afterwards
    // whether the stopped run touched it.
    sarvel::testing::spit("kupola.ply", "stari fajl");
    field("Naziv izlaznog fajla [.obj]")->setText(QStringLiteral("kupola"));
    // 200 spirals of 200 segments keep the run busy long enough for the stop to arrive in the
    // middle of it.
    field("Broj spirala (n)")->setText(QStringLiteral("200"));
    field("Broj segmenata po spirali (segs)")->setText(QStringLiteral("200"));
    field("Z ravnina preseka (z_cut)")->setText(QStringLiteral("0"));
    app_->form->run_button->click();
    // The text of the bar begins with the number of the stage. Waiting for "2/5" puts the stop
    // after the OBJ file is finished and before the tube file has replaced the old one.
    ASSERT_TRUE(wait_for([&] { return app_->form->progress_bar->format().startsWith(QStringLiteral("2/5")); }));
    app_->form->stop_button->click();
    wait_idle();
    const QStringList lines = log_lines();
    ASSERT_FALSE(lines.isEmpty());
    // A stop has its own closing line and is not reported as an error.
    EXPECT_EQ(lines.back(), QString::fromUtf8(sarvel::RUN_STOPPED_LINE));
    EXPECT_EQ(sarvel::testing::slurp("kupola.ply"), "stari fajl");
    // The finished OBJ file stays, and the list shows no half-written file left beside the two.
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"kupola.obj", "kupola.ply"}));
    EXPECT_FALSE(app_->form->stop_button->isEnabled());
}

TEST_F(Gui, ClosingDuringARunStopsItFirst) {
    sarvel::testing::TempDir dir;
    sarvel::testing::ScopedCwd cwd(dir.path());
    root_->show();
    field("Broj spirala (n)")->setText(QStringLiteral("200"));
    field("Broj segmenata po spirali (segs)")->setText(QStringLiteral("200"));
    field("Z ravnina preseka (z_cut)")->setText(QStringLiteral("0"));
    app_->form->run_button->click();
    // The close has to come while the run is in a stage, and by the second one the OBJ file is
    // already there, as the last check expects.
    ASSERT_TRUE(wait_for([&] { return app_->form->progress_bar->format().startsWith(QStringLiteral("2/5")); }));
    EXPECT_FALSE(root_->close());  // refused while the run stops
    EXPECT_TRUE(root_->isVisible());
    // close() is not called again: the window remembers the refused request and closes by itself
    // once the worker has ended.
    ASSERT_TRUE(wait_for([&] { return !root_->isVisible(); }));
    EXPECT_FALSE(app_->busy());
    // The log can still be read, since closing hides the window without destroying it.
    EXPECT_EQ(log_lines().back(), QString::fromUtf8(sarvel::RUN_STOPPED_LINE));
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"sarvel_dunak_ellipse.obj"}));
}

// A large dome (about a second to compute) remembered as the last run's, with
// its OBJ file in dir, so that the next window starts by computing it again.
void remember_large_dome(const sarvel::testing::TempDir& dir) {
    sarvel::FormSnapshot form = sarvel::default_form();
    form.texts[sarvel::FILE_FIELD] = (dir.path() / "velika.obj").string();
    form.texts[sarvel::N_FIELD] = "200";
    form.texts[sarvel::SEGS_FIELD] = "200";
    form.texts[sarvel::ZCUT_FIELD] = "0";
    // One vertex is enough content, as the dome is computed again from the remembered form. The
    // tests need a file to be there under this name.
    sarvel::testing::spit((dir.path() / "velika.obj").string(), "v 0 0 0\n");
    // The form is stored as the text of a design file, under the key from which a new window takes
    // its last run.
    QSettings().setValue(QStringLiteral("prikaz/poslednja_forma"), QString::fromStdString(sarvel::design_text(form)));
}

// The worker threads belong to the window: closing it during the start-up
// restore or a run waits for them, and a window destroyed while they compute
// stops and joins them first, so nothing they post reaches a widget that is
// gone (the sanitized suite reports any such use).
TEST_F(Gui, ClosingDuringTheStartUpRestoreWaitsForIt) {
    sarvel::testing::TempDir dir;
    remember_large_dome(dir);
    // The restore begins when the window is made, so the settings above must be written before
    // this call.
    open_new_window();
    root_->show();
    EXPECT_TRUE(app_->busy());  // the restore counts as work going on
    EXPECT_FALSE(root_->close());
    // As with a run, the refused close is carried out later without a second request.
    ASSERT_TRUE(wait_for([&] { return !root_->isVisible(); }));
    EXPECT_FALSE(app_->busy());
    EXPECT_EQ(app_->views->view->result(), nullptr);  // stopped, and nothing shown while closing
    EXPECT_FALSE(log_lines().join(QLatin1Char('\n')).contains(QStringLiteral("🖼️")));
}

TEST_F(Gui, AWindowDestroyedWhileItsWorkersComputeJoinsThem) {
    sarvel::testing::TempDir dir;
    sarvel::testing::ScopedCwd cwd(dir.path());
    remember_large_dome(dir);
    // The first pass destroys the window during the restore. The second also presses the run
    // button, so a worker is inside a run when the window goes.
    for (const bool run : {false, true}) {
        SCOPED_TRACE(run ? "during a run" : "during the restore");
        open_new_window();
        root_->show();
        if (run) {
            field("Broj spirala (n)")->setText(QStringLiteral("200"));
            field("Broj segmenata po spirali (segs)")->setText(QStringLiteral("200"));
            field("Z ravnina preseka (z_cut)")->setText(QStringLiteral("0"));
            app_->form->run_button->click();
            // Destroyed once the run has begun its stages (it takes seconds).
            ASSERT_TRUE(wait_for([&] { return app_->form->progress_bar->format().contains(QStringLiteral("/5: ")); }))
                << log_lines(true).join(QLatin1Char('\n')).toStdString();
        }
        // Without work in progress the destruction below would test nothing.
        ASSERT_TRUE(app_->busy());
        // The order matters: app_ joins its workers in its destructor, while the widgets under
        // root_ still exist. With root_ gone first, the window's object would be left with
        // pointers to deleted widgets.
        app_.reset();
        root_.reset();
        // What the workers posted before they stopped is dropped with them.
        QCoreApplication::processEvents();
        // Both calls deliver what is still queued, so a leftover call to a destroyed object would
        // show up here and not in a later test.
        QCoreApplication::sendPostedEvents();
    }
    // The remembered form goes first, or the window opened next would start computing the large
    // dome again. That window leaves the fixture with live objects.
    QSettings().remove(QStringLiteral("prikaz/poslednja_forma"));
    open_new_window();
}

// Of the four presses the first starts and the second waits, although its form equals the one
// running. The third and fourth equal the one waiting and are turned away: two runs finished, one
// line about waiting, two about an equal run.
TEST_F(Gui, AnIdenticalPressWhileOneWaitsIsNotQueuedTwice) {
    sarvel::testing::TempDir dir;
    sarvel::testing::ScopedCwd cwd(dir.path());
    field("Broj spirala (n)")->setText(QStringLiteral("60"));
    // No events are handled between the clicks, so the window cannot learn in the meantime that
    // the first run has ended.
    app_->form->run_button->click();
    app_->form->run_button->click();
    app_->form->run_button->click();
    app_->form->run_button->click();
    wait_idle();
    const QStringList lines = log_lines();
    EXPECT_EQ(lines.count(QStringLiteral("✅ Gotovo!")), 2);
    EXPECT_EQ(lines.count(QStringLiteral("⏳ Proračun čeka da se završi prethodni.")), 1);
    EXPECT_EQ(lines.count(QStringLiteral("⏳ Isti proračun već čeka na red.")), 2);
}

TEST_F(Gui, FailingFieldsAreMarkedUntilEdited) {
    sarvel::testing::TempDir dir;
    sarvel::testing::ScopedCwd cwd(dir.path());
    // The name "folder" gets ".obj" added, so the run would write to "folder.obj", which is a
    // folder here.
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
    // Each case starts from an empty log and the default form, so the one bad entry is the only
    // possible cause of the line and of the mark.
    for (const auto& c : cases) {
        app_->form->log_output->clear();
        app_->form->set_form(sarvel::default_form());
        field(c.label)->setText(QString::fromUtf8(c.text));
        app_->form->run_button->click();
        wait_idle();
        const QStringList lines = log_lines();
        // One line means the form was refused before the run announced itself with "🔄".
        ASSERT_EQ(lines.size(), 1) << c.text;
        EXPECT_TRUE(lines[0].contains(QString::fromUtf8(c.says))) << lines[0].toStdString();
        EXPECT_FALSE(field(c.label)->styleSheet().isEmpty()) << c.label;
        // The mark has to be on the failing entry alone; set_form above must also have cleared the
        // one from the case before.
        for (const auto& other : sarvel::FORM_FIELDS) {
            if (std::string(other.label) != c.label) {
                EXPECT_TRUE(field(other.label)->styleSheet().isEmpty()) << other.label;
            }
        }
        // Setting a text from code does not send textEdited, which Qt keeps for typing by the
        // user, so the signal is sent by hand.
        emit field(c.label)->textEdited(QStringLiteral("x"));
        EXPECT_TRUE(field(c.label)->styleSheet().isEmpty()) << c.label;
    }
    // A bad tolerance marks its own field.
    app_->form->set_form(sarvel::default_form());
    // The tolerance is read for the fabrication pack, so without this box the bad value would not
    // matter.
    app_->form->fabrication_check->setChecked(true);
    app_->form->length_tol_entry->setText(QStringLiteral("-1"));
    app_->form->run_button->click();
    wait_idle();
    EXPECT_FALSE(app_->form->length_tol_entry->styleSheet().isEmpty());
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"folder.obj"}));
}

// A folder that is not there marks the file name; the run says why.
TEST_F(Gui, FolderProblemsMarkTheFileName) {
    sarvel::testing::TempDir dir;
    sarvel::testing::ScopedCwd cwd(dir.path());
    // A plain file where a folder is needed: "plain/dome.obj" fails for another reason than the
    // missing "nema", yet must mark the same entry.
    sarvel::testing::spit("plain", "a file, not a folder");
    for (const char* name : {"nema/dome.obj", "plain/dome.obj"}) {
        app_->form->log_output->clear();
        app_->form->set_form(sarvel::default_form());
        field("Naziv izlaznog fajla [.obj]")->setText(QString::fromUtf8(name));
        app_->form->run_button->click();
        wait_idle();
        const QStringList lines = log_lines();
        ASSERT_FALSE(lines.isEmpty()) << name;
        // The last line is checked, not the number of lines, because the run may announce itself
        // before it meets the folder.
        EXPECT_TRUE(lines.back().startsWith(QStringLiteral("❌ Greška: "))) << lines.back().toStdString();
        EXPECT_FALSE(field("Naziv izlaznog fajla [.obj]")->styleSheet().isEmpty()) << name;
        // One other entry stands for the rest: a folder problem must not mark a number.
        EXPECT_TRUE(field("Tolerancija preseka")->styleSheet().isEmpty()) << name;
    }
}

// The question before a large run defaults to "Ne": Enter does not start it.
TEST_F(Gui, LargeRunQuestionDefaultsToNo) {
    bool default_no = false;
    // confirm_large_run does not return until its box is answered, so the answer is arranged
    // beforehand. The timer of 0 ms fires inside the box's own event loop, when the box is already
    // the active modal widget.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        // The button is checked by role and by text, since a "Ne" with the role of yes would start
        // the run.
        default_no = box->defaultButton() != nullptr && box->buttonRole(box->defaultButton()) == QMessageBox::NoRole &&
                     box->defaultButton()->text() == QStringLiteral("Ne");
        // Return presses the default button, which closes the box and lets the call below come
        // back.
        QTest::keyClick(box, Qt::Key_Return);
    });
    EXPECT_FALSE(app_->confirm_large_run(QStringLiteral("Ovaj proračun bi napisao oko 2.2 GB fajlova.")));
    // The flag also proves that the timer found a box; a false result alone could have come
    // without any question.
    EXPECT_TRUE(default_no);
}

TEST_F(Gui, LargeRunsAskAndFullDisksFailBeforeWriting) {
    sarvel::testing::TempDir dir;
    sarvel::testing::ScopedCwd cwd(dir.path());
    QString asked;
    // The replacement keeps a modal box from blocking the test, records the question and answers
    // no.
    app_->confirm_large_run = [&](const QString& question) {
        asked = question;
        return false;
    };
    field("Broj spirala (n)")->setText(QStringLiteral("400"));
    field("Broj segmenata po spirali (segs)")->setText(QStringLiteral("400"));
    app_->form->run_button->click();
    wait_idle();
    // The question has to name the size estimated for 400 spirals of 400 segments, so that the
    // user can judge it.
    EXPECT_TRUE(asked.contains(QStringLiteral("2.2 GB"))) << asked.toStdString();
    QStringList lines = log_lines();
    // The refusal is the only line: the question comes before the run announces itself.
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("⛔ Proračun nije pokrenut"))) << lines[0].toStdString();

    // A small run on a nearly full disk.
    app_->form->log_output->clear();
    // Back to the small default dome, so that the size of the run no longer raises the question
    // and the disk alone decides.
    app_->form->set_form(sarvel::default_form());
    app_->runs->free_space = [](const std::string&) { return std::int64_t{4096}; };
    app_->form->run_button->click();
    wait_idle();
    lines = log_lines();
    // Here the run has begun, so its first line comes before the error, unlike the refusal above.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("❌ Greška: nema dovoljno mesta na disku")))
        << lines[1].toStdString();
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST_F(Gui, FormIsRememberedAndDefaultsComeBack) {
    field("Broj spirala (n)")->setText(QStringLiteral("24"));
    field("Naziv izlaznog fajla [.obj]")->setText(QStringLiteral("moja.obj"));
    app_->form->color_combo->setCurrentIndex(3);
    app_->form->gltf_check->setChecked(true);
    app_->form->angle_tol_entry->setText(QStringLiteral("1.5"));
    const sarvel::FormSnapshot entered = app_->form->snapshot();
    // The second window reads the settings while it is made, so they have to be saved before that.
    app_->save_settings();

    // other_root is declared before other and so outlives it, which the window needs for the
    // widgets it was built on.
    QWidget other_root;
    MainWindow other(&other_root);
    EXPECT_TRUE(other.form->snapshot() == entered);

    other.form->defaults_button->click();
    // The button replaces what was restored from the settings, the extras and the colour included.
    EXPECT_TRUE(other.form->snapshot() == sarvel::default_form());
}

TEST_F(Gui, OutputFileAndFolderButtons) {
    sarvel::testing::TempDir dir;
    QString offered;
    app_->choose_output_file = [&](const QString& current) {
        offered = current;
        // The answer has no extension; the entry must hold "nova_kupola.obj" afterwards.
        return QString::fromStdString(dir.file("nova_kupola"));
    };
    app_->form->browse_button->click();
    // The form holds a bare name, yet the dialog is offered a full path, so it can open in the
    // right folder.
    EXPECT_TRUE(offered.endsWith(QStringLiteral("/sarvel_dunak_ellipse.obj"))) << offered.toStdString();
    EXPECT_EQ(field("Naziv izlaznog fajla [.obj]")->text(), QString::fromStdString(dir.file("nova_kupola.obj")));
    app_->choose_output_file = [](const QString&) { return QString(); };  // cancelled
    app_->form->browse_button->click();
    // An empty answer must leave the entry as the first choice set it, neither cleared nor turned
    // into ".obj".
    EXPECT_EQ(field("Naziv izlaznog fajla [.obj]")->text(), QString::fromStdString(dir.file("nova_kupola.obj")));

    QUrl opened;
    // Recording the address keeps the test from opening the system's file manager.
    app_->open_url = [&](const QUrl& url) {
        opened = url;
        return true;
    };
    app_->form->open_folder_button->click();
    // The folder follows from the output name chosen above, not from the current directory, which
    // this test does not change.
    EXPECT_EQ(opened, QUrl::fromLocalFile(QString::fromStdString(dir.path().string())));
    field("Naziv izlaznog fajla [.obj]")->setText(QString::fromStdString(dir.file("nema/x.obj")));
    app_->form->open_folder_button->click();
    EXPECT_TRUE(log_lines().back().startsWith(QStringLiteral("❌ Greška: folder ne postoji")));
}

TEST_F(Gui, StructuralCheckStartsOffAndItsControlsReachTheSnapshot) {
    EXPECT_EQ(app_->form->structure_check->text(), QStringLiteral("Statička provera"));
    EXPECT_TRUE(app_->form->panel->isAncestorOf(app_->form->structure_check));
    EXPECT_FALSE(app_->form->structure_check->isChecked());
    EXPECT_FALSE(app_->form->section_entry->isEnabled());
    EXPECT_FALSE(app_->form->hubs_combo->isEnabled());
    // The controls' defaults are the check's own.
    EXPECT_EQ(app_->form->snapshot().extras.structure_options, sarvel::StructureOptions{});

    app_->form->structure_check->setChecked(true);
    EXPECT_TRUE(app_->form->section_entry->isEnabled());
    EXPECT_FALSE(app_->form->spring_entry->isEnabled());  // only for semi-rigid hubs
    // The lists show Serbian words while the snapshot holds the check's own: "ukliješteni" becomes
    // "fixed" and "zglobni" becomes "pinned".
    app_->form->hubs_combo->setCurrentIndex(app_->form->hubs_combo->findText(QStringLiteral("polukruti")));
    EXPECT_TRUE(app_->form->spring_entry->isEnabled());
    app_->form->spring_entry->setText(QStringLiteral("2.5"));
    app_->form->supports_combo->setCurrentIndex(app_->form->supports_combo->findText(QStringLiteral("ukliješteni")));
    app_->form->material_combo->setCurrentIndex(app_->form->material_combo->findText(QStringLiteral("s235")));
    app_->form->section_entry->setText(QStringLiteral("tube:60:3"));
    app_->form->sk_entry->setText(QStringLiteral("2"));
    const sarvel::ExtraOutputs extras = app_->form->snapshot().extras;
    EXPECT_TRUE(extras.structure);
    // For "polukruti" the stiffness itself stands as the joints value, so "2.5" comes first.
    // "0.25" and "0.5" were not touched here and show that the other controls keep their defaults.
    EXPECT_EQ(extras.structure_options,
              (sarvel::StructureOptions{"2.5", "fixed", "tube:60:3", "s235", "0.25", "2", "0.5"}));

    // Remembered like the form.
    app_->save_settings();
    QWidget other_root;
    MainWindow other(&other_root);
    EXPECT_TRUE(other.form->snapshot().extras == extras);
    // The spring entry still holds 2.5, but with this choice it no longer counts: the joints value
    // is the word again.
    app_->form->hubs_combo->setCurrentIndex(app_->form->hubs_combo->findText(QStringLiteral("zglobni")));
    EXPECT_EQ(app_->form->snapshot().extras.structure_options.joints, "pinned");
    // The material list is the check's own preset list, in its order.
    ASSERT_EQ(app_->form->material_combo->count(), static_cast<int>(sarvel::MATERIAL_PRESETS.size()));
    // Comparing item by item also catches a changed order, which the equal count alone would let
    // through.
    for (int i = 0; i < app_->form->material_combo->count(); ++i) {
        EXPECT_EQ(app_->form->material_combo->itemText(i).toStdString(),
                  sarvel::MATERIAL_PRESETS[static_cast<std::size_t>(i)]);
    }

    // A bad section marks its entry and writes nothing.
    sarvel::testing::TempDir dir;
    sarvel::testing::ScopedCwd cwd(dir.path());
    // The section is a free text, so a wrong one is found only when the run is asked for and not
    // while typing.
    app_->form->section_entry->setText(QStringLiteral("rect:45"));
    app_->form->run_button->click();
    wait_idle();
    const QStringList lines = log_lines();
    ASSERT_FALSE(lines.empty());
    // The message names the command line's option, so the test looks for "--section:" and not for
    // the entry's label.
    EXPECT_TRUE(lines.back().startsWith(QStringLiteral("❌ Greška: --section:"))) << lines.back().toStdString();
    EXPECT_FALSE(app_->form->section_entry->styleSheet().isEmpty());
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST_F(Gui, BookStartsOffAndItsControlsReachTheSnapshotAndAreRemembered) {
    // These entries are kept in a list, so they are found by their label. An unknown label throws,
    // which fails the test at once instead of handing back a null pointer.
    const auto entry = [this](const char* label) {
        for (const FormPanel::ExtraEntry& e : app_->form->extra_entries) {
            if (std::string_view(e.field->label) == label) return e.entry;
        }
        throw std::out_of_range(label);
    };
    EXPECT_EQ(app_->form->book_check->text(), QStringLiteral("Knjiga za gradnju (PDF)"));
    EXPECT_FALSE(app_->form->book_check->isChecked());
    EXPECT_FALSE(app_->form->paper_combo->isEnabled());
    EXPECT_FALSE(app_->form->templates_combo->isEnabled());
    EXPECT_FALSE(entry("Rez (mm)")->isEnabled());
    EXPECT_FALSE(entry("Obrez (mm)")->isEnabled());
    // The hub offset stays off as well, since neither the fabrication pack nor the book asks for
    // it yet.
    EXPECT_FALSE(app_->form->hub_offset_entry->isEnabled());
    EXPECT_EQ(app_->form->snapshot().extras.plan_options, sarvel::PlanOptions{});

    // The book enables its controls and the parts' settings it is made with.
    app_->form->book_check->setChecked(true);
    EXPECT_TRUE(app_->form->paper_combo->isEnabled());
    EXPECT_TRUE(entry("Daske (mm)")->isEnabled());
    EXPECT_TRUE(app_->form->strut_width_entry->isEnabled());
    // The pack and the book share the strut width. Switching the pack on and off again must leave
    // the entry enabled as long as the book still needs it.
    app_->form->fabrication_check->setChecked(true);
    app_->form->fabrication_check->setChecked(false);
    EXPECT_TRUE(app_->form->strut_width_entry->isEnabled());
    // Items are chosen by position: 2 is "Letter" here, and 1 in the list of templates below is
    // "all".
    app_->form->paper_combo->setCurrentIndex(2);
    entry("Daske (mm)")->setText(QStringLiteral("2000,2500"));
    entry("Ploča (mm)")->setText(QStringLiteral("1250x2500"));
    entry("Razmak (mm)")->setText(QStringLiteral("4"));
    EXPECT_TRUE(app_->form->templates_combo->isEnabled());
    entry("Obrez (mm)")->setText(QStringLiteral("5"));
    app_->form->templates_combo->setCurrentIndex(1);
    const sarvel::ExtraOutputs extras = app_->form->snapshot().extras;
    EXPECT_TRUE(extras.book);
    // The values follow the order of the struct's members. "3" is the one not set in this test and
    // shows that an untouched entry keeps its default.
    EXPECT_EQ(extras.plan_options, (sarvel::PlanOptions{"Letter", "2000,2500", "3", "1250x2500", "4", "5", "all"}));
    app_->save_settings();
    QWidget other_root;
    MainWindow other(&other_root);
    // The second window gets the extras from the settings, so this covers both the book's switch
    // and the texts of its entries.
    EXPECT_TRUE(other.form->snapshot().extras == extras);

    // A bad kerf marks its entry and writes nothing.
    sarvel::testing::TempDir dir;
    sarvel::testing::ScopedCwd cwd(dir.path());
    // A saw cut cannot have a negative width; the other entries keep their valid values, so only
    // this one can fail.
    entry("Rez (mm)")->setText(QStringLiteral("-2"));
    app_->form->run_button->click();
    wait_idle();
    const QStringList lines = log_lines();
    ASSERT_FALSE(lines.empty());
    // The message names the entry by the label the user sees, and the same label finds the entry
    // whose mark is checked next.
    EXPECT_TRUE(lines.back().startsWith(QStringLiteral("❌ Greška: polje \"Rez (mm)\":"))) << lines.back().toStdString();
    EXPECT_FALSE(entry("Rez (mm)")->styleSheet().isEmpty());
    // The book is made along with the dome, yet a bad value for it must stop the whole run before
    // its first file.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

}  // namespace
