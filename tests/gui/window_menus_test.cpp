/*
 * Works the window's menus, keyboard focus, design files and dialogs as a user would, then reads
 * the outcome from the form, the log and the disk. The questions for a file name go through
 * choose_design_to_save and choose_design_to_open, which a test replaces with a function that
 * answers at once, so no dialog blocks it. A design travels from the form to a JSON file and back,
 * and the snapshots before and after are compared as a whole. The dialogs themselves are built
 * without being shown, and their texts are collected from their child widgets.
 */
#include <QAbstractButton>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QSet>
#include <QTreeView>
#include <QLabel>
#include <QStackedWidget>

#include "gui/colour_bar.h"
#include "gui/gui_fixture.h"
#include "gui/serbian_dialogs.h"
#include "run/design_file.h"

namespace {

using namespace gui_testing;

TEST_F(Gui, MenuBarHoldsTheCommandsWithMnemonics) {
    QStringList titles;
    for (QAction* menu : app_->menu_bar->actions()) titles << menu->text();
    EXPECT_EQ(titles, (QStringList{"&Datoteka", "&Prikaz", "&Alati", "Po&moć"}));
    const auto texts = [](QMenu* menu) {
        QStringList out;
        for (QAction* a : menu->actions()) {
            // Separators are actions without a text of their own, so they are left out of the
            // list; positions in it therefore differ from positions in actions().
            if (!a->isSeparator()) out << a->text();
        }
        return out;
    };
    const QList<QAction*> menus = app_->menu_bar->actions();
    EXPECT_EQ(texts(menus[0]->menu()), (QStringList{"&Novi", "&Otvori dizajn…", "&Sačuvaj dizajn…", "Otvori &folder",
                                                     "&Izlaz"}));
    EXPECT_EQ(texts(menus[1]->menu()), (QStringList{"&Uklopi", "&Odozgo", "&Sa strane", "&Tri četvrtine",
                                                    "Žičani &model", "Po t&ipu", "Po delu &panela", "Po &kvalitetu",
                                                    "Po &delu štapa", "Isko&rišćenost", "Putanje sta&bilnosti…"}));
    // Every entry of a menu has its own mnemonic letter.
    for (QAction* menu : menus) {
        // A new set for each menu: a letter may come back in another menu, but twice in one menu
        // it would no longer pick a single entry.
        QSet<QChar> letters;
        for (QAction* a : menu->menu()->actions()) {
            if (a->isSeparator()) continue;
            const qsizetype amp = a->text().indexOf(QLatin1Char('&'));
            // With no ampersand indexOf gives -1, and the lines below would then test the first
            // letter as if it were the mnemonic. In "Po t&ipu" the ampersand is at 4 and the
            // letter is the "i" at 5.
            ASSERT_GE(amp, 0) << a->text().toStdString();
            EXPECT_FALSE(letters.contains(a->text()[amp + 1].toLower())) << a->text().toStdString();
            letters.insert(a->text()[amp + 1].toLower());
        }
    }
    // The view's entries work through the tool bar's actions and show their state.
    QAction* quality_entry = menus[1]->menu()->actions()[9];
    // Position 9 counts the separators: the entry is the eighth text in the list above but the
    // tenth action of the menu. The assertion keeps the steps below from working on a neighbour
    // when the menu changes.
    ASSERT_EQ(quality_entry->text(), QStringLiteral("Po &kvalitetu"));
    quality_entry->trigger();
    // The entry, the tool bar's action and the view hold the same mode, so all three are read
    // after one trigger.
    EXPECT_EQ(app_->views->view->colour_mode(), sarvel::view::ColourMode::quality);
    EXPECT_TRUE(app_->views->colour_actions[2]->isChecked());
    EXPECT_TRUE(quality_entry->isChecked());
    // The other direction: a choice made on the tool bar must put out the menu's entry.
    app_->views->colour_actions[0]->trigger();
    EXPECT_FALSE(quality_entry->isChecked());
    quality_entry->trigger();
    quality_entry->trigger();  // a second choice of the lit mode leaves it lit
    EXPECT_TRUE(quality_entry->isChecked());
    EXPECT_EQ(texts(menus[2]->menu()), QStringList{"&Istraži…"});
    EXPECT_EQ(texts(menus[3]->menu()), QStringList{"&O programu"});
    // "Novi" puts the defaults back.
    field(sarvel::FORM_FIELDS[sarvel::N_FIELD].label)->setText(QStringLiteral("31"));
    // Without the changed entry above, a command that did nothing would pass as well.
    app_->new_action->trigger();
    EXPECT_EQ(app_->form->snapshot(), sarvel::default_form());
}

TEST_F(Gui, FocusStartsInTheFileNameAndTabLeavesTheLegend) {
    root_->show();
    QApplication::setActiveWindow(root_.get());
    // focusWidget() is null while no window of the application is active, so the wait has to
    // succeed before focus can be checked.
    ASSERT_TRUE(QTest::qWaitForWindowActive(root_.get()));
    EXPECT_EQ(QApplication::focusWidget(), app_->form->entries[sarvel::FILE_FIELD]);

    sarvel::testing::TempDir dir;
    run_in(dir);
    app_->views->legend->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), app_->views->legend);
    // A Qt table by default uses Tab to step from cell to cell, which would hold the keyboard user
    // inside the legend.
    QTest::keyClick(app_->views->legend, Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), app_->views->legend);
    // A child of the legend with the focus would also differ from the legend itself, hence this
    // second check.
    EXPECT_FALSE(app_->views->legend->isAncestorOf(QApplication::focusWidget()));
    // Tabbing in selects nothing, so nothing is dimmed.
    EXPECT_TRUE(selected_types(app_->views->legend).empty());

    // The view's buttons are in the Tab order.
    for (QAction* action : {app_->views->fit_action, app_->views->wireframe_action, app_->views->colour_actions[2]}) {
        // widgetForAction gives null on a bar that does not hold the action, so the right one of
        // the two bars is chosen first.
        const QToolBar* bar =
            action == app_->views->colour_actions[2] ? app_->views->colour_tools : app_->views->view_tools;
        const QWidget* button = bar->widgetForAction(action);
        ASSERT_NE(button, nullptr);
        // The policy is a set of bits; StrongFocus, for instance, contains the Tab bit and passes
        // too.
        EXPECT_TRUE(button->focusPolicy() & Qt::TabFocus) << action->text().toStdString();
    }
}

TEST_F(Gui, SummaryAndStatusLinesKeepTheirHeight) {
    root_->show();
    QCoreApplication::processEvents();
    for (QLabel* label : {app_->views->summary_label, app_->views->status_label}) {
        // The height with the label's first text is the measure; a label that grew with its text
        // would make the widgets around it jump between runs.
        const int height = label->height();
        label->setText(QStringLiteral("kratko"));
        // A layout answers a changed text through posted events, so the new height is known only
        // after they are handled.
        QCoreApplication::processEvents();
        EXPECT_EQ(label->height(), height);
        // Each ten x's become nine and a space: 40 words in 400 characters, which gives a wrapping
        // label places to break the line.
        label->setText(
            QString(400, QLatin1Char('x')).replace(QStringLiteral("xxxxxxxxxx"), QStringLiteral("xxxxxxxxx ")));
        QCoreApplication::processEvents();
        EXPECT_EQ(label->height(), height);
    }
}

TEST_F(Gui, DesignFileRoundTripGivesTheIdenticalForm) {
    sarvel::testing::TempDir dir;
    sarvel::FormSnapshot form = sarvel::default_form();
    // The output name holds the temporary folder, so the name proposed for the design points there
    // as well.
    form.texts[sarvel::FILE_FIELD] = dir.file("kupola.obj");
    form.texts[sarvel::N_FIELD] = "14";
    form.texts[sarvel::CY_FIELD] = "0.25";
    form.color_position = 7;
    form.extras.fabrication = true;
    form.extras.angle_tol = "0.75";
    app_->form->set_form(form);
    QString asked_start;
    // The answer "moj" has no extension; the file expected below is moj.sarvel.json, so the window
    // has to add it.
    app_->choose_design_to_save = [&](const QString& start) {
        asked_start = start;
        return QString::fromStdString(dir.file("moj"));
    };
    app_->save_design_action->trigger();
    // The proposal is made from the output name, with ".obj" exchanged: kupola.obj gives
    // kupola.sarvel.json in the same folder.
    EXPECT_EQ(asked_start.toStdString(), dir.file("kupola.sarvel.json"));
    const std::string path = dir.file("moj.sarvel.json");
    // Comparing the bytes tests the saving on its own; the round trip alone would not notice a
    // mistake made alike in writing and reading.
    EXPECT_EQ(sarvel::testing::slurp(path), sarvel::design_text(form));
    EXPECT_EQ(log_lines().back().toStdString(), "💾 Dizajn je sačuvan: " + path);

    app_->new_action->trigger();
    // If the form still equalled the saved one, opening the file would prove nothing.
    ASSERT_NE(app_->form->snapshot(), form);
    app_->choose_design_to_open = [&](const QString&) { return QString::fromStdString(path); };
    app_->open_design_action->trigger();
    EXPECT_EQ(app_->form->snapshot(), form);
    EXPECT_EQ(app_->last_design.toStdString(), path);

    // A bad file leaves the form as it was and says which key is wrong.
    sarvel::testing::spit(dir.file("los.sarvel.json"), R"({"format_version": 1})");
    app_->new_action->trigger();
    // Called directly rather than through the action, because its return value tells whether the
    // file was taken.
    EXPECT_FALSE(app_->open_design_file(QString::fromStdString(dir.file("los.sarvel.json"))));
    EXPECT_EQ(app_->form->snapshot(), sarvel::default_form());
    EXPECT_EQ(log_lines().back().toStdString(),
              "❌ Greška: dizajn '" + dir.file("los.sarvel.json") + "': nedostaje ključ \"file\"");
}

// "Otvori dizajn" of a design file whose output name holds a NUL byte: the
// form stays as it was, one line names the key and shows the byte, and the
// file the name would reach keeps its bytes, also after a run of the form.
TEST_F(Gui, DesignWithANulInItsNameIsRefusedOnOpening) {
    sarvel::testing::TempDir dir;
    const std::string victim = dir.file("thesis.tex");
    sarvel::testing::spit(victim, "years of work");
    std::string text = sarvel::design_text(sarvel::default_form());
    const std::string name = "\"sarvel_dunak_ellipse.obj\"";
    text.replace(text.find(name), name.size(), "\"" + victim + "\\u0000\"");
    const std::string path = dir.file("zlo.sarvel.json");
    sarvel::testing::spit(path, text);
    app_->new_action->trigger();
    app_->choose_design_to_open = [&](const QString&) { return QString::fromStdString(path); };
    app_->open_design_action->trigger();
    EXPECT_EQ(app_->form->snapshot(), sarvel::default_form());
    // The place is counted from 1: the NUL follows the whole of victim, so a path of 10 bytes
    // gives place 11.
    EXPECT_EQ(log_lines().back().toStdString(), "❌ Greška: dizajn '" + path +
                                                    "': ključ \"file\": naziv sadrži bajt NUL (\\x00) na mestu " +
                                                    std::to_string(victim.size() + 1) + ": '" + victim + "\\x00'");
    EXPECT_NE(app_->last_design.toStdString(), path);
    // The same name typed into the form is refused by the run.
    QString typed = QString::fromStdString(victim);
    // The NUL is appended as a character of its own, since text taken from a C string would end
    // before it.
    typed += QChar(0);
    app_->form->entries[sarvel::FILE_FIELD]->setText(typed);
    app_->form->entries[sarvel::N_FIELD]->setText(QStringLiteral("4"));
    app_->form->entries[sarvel::SEGS_FIELD]->setText(QStringLiteral("4"));
    run_in(dir);
    EXPECT_NE(log_lines().back().indexOf(QStringLiteral("naziv sadrži bajt NUL")), -1)
        << log_lines().join("\n").toStdString();
    EXPECT_EQ(sarvel::testing::slurp(victim), "years of work");
    // The full list also shows that neither the opening nor the run left a file under a shortened
    // or altered name.
    EXPECT_EQ(sarvel::testing::names_in(dir.path()), (std::vector<std::string>{"thesis.tex", "zlo.sarvel.json"}));
}

TEST_F(Gui, StaleFileLineForOlderOutputsNotForThoseThisRunWrote) {
    namespace fs = std::filesystem;
    sarvel::testing::TempDir dir;
    const std::string struts = dir.file("sarvel_dunak_ellipse_struts.csv");
    sarvel::testing::spit(struts, "stari\n");
    // Two hours back puts the file clearly before the run's start, however coarse the file
    // system's times are.
    fs::last_write_time(struts, fs::file_time_type::clock::now() - std::chrono::hours(2));
    run_in(dir);
    const QString line = QStringLiteral("⚠️ Stariji fajl iz ranijeg proračuna: ") + QString::fromStdString(struts);
    EXPECT_EQ(log_lines().count(line), 1);
    // The other optional outputs are not there, so nothing is said of them.
    EXPECT_EQ(log_lines().filter(QStringLiteral("Stariji fajl")).size(), 1);

    // A run that writes the pack itself says nothing of it.
    app_->form->log_output->clear();
    app_->form->fabrication_check->setChecked(true);
    // The same folder and the same struts file, but this run writes it anew, so it must not be
    // called older.
    run_in(dir);
    EXPECT_TRUE(log_lines().filter(QStringLiteral("Stariji fajl")).isEmpty()) << log_lines().join("\n").toStdString();
    EXPECT_EQ(log_lines().back(), QStringLiteral("✅ Gotovo!"));
}

TEST_F(Gui, DialogsSpeakSerbian) {
    // As the window's program installs them: the system's file, then ours.
    QTranslator system_texts;
    install_qt_texts(system_texts);
    SerbianQtTexts serbian_texts;
    // Qt asks the translator installed last first, so serbian_texts answers where it has a text
    // and system_texts is asked for the rest. Installed the other way round, Qt's own wording
    // would win.
    QCoreApplication::installTranslator(&serbian_texts);
    const std::unique_ptr<QFileDialog> save(
        make_file_dialog(root_.get(), FileDialogPurpose::save, QStringLiteral("Sačuvaj dizajn"), QString(),
                         QStringLiteral("Dizajn kupole (*.sarvel.json)")));
    // A native dialog belongs to the system and has no Qt child widgets, so the search below would
    // have nothing to read.
    EXPECT_TRUE(save->testOption(QFileDialog::DontUseNativeDialog));
    EXPECT_EQ(save->labelText(QFileDialog::Accept), QStringLiteral("Sačuvaj"));
    EXPECT_EQ(save->labelText(QFileDialog::Reject), QStringLiteral("Otkaži"));
    EXPECT_EQ(save->labelText(QFileDialog::FileName), QStringLiteral("Ime fajla:"));
    EXPECT_EQ(save->labelText(QFileDialog::LookIn), QStringLiteral("Traži u:"));
    EXPECT_EQ(save->labelText(QFileDialog::FileType), QStringLiteral("Vrsta fajla:"));
    // Every text the dialog shows: its buttons and their tips, its context
    // menu and column menu, its labels and its column headers.
    QStringList shown;
    for (const QAbstractButton* button : save->findChildren<QAbstractButton*>())
        shown << button->text() << button->toolTip();
    for (const QAction* action : save->findChildren<QAction*>()) shown << action->text();
    for (const QLabel* label : save->findChildren<QLabel*>()) shown << label->text();
    // The headers come from the tree's model, as the header view draws them without a widget for
    // each.
    if (const auto* tree = save->findChild<QTreeView*>()) {
        for (int c = 0; c < tree->model()->columnCount(); ++c)
            shown << tree->model()->headerData(c, Qt::Horizontal).toString();
    }
    // Three texts that must be there show that the list was filled; an empty one would pass the
    // search for foreign words.
    EXPECT_TRUE(shown.contains(QStringLiteral("&Preimenuj"))) << shown.join(" | ").toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("Nadređeni folder"))) << shown.join(" | ").toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("Veličina"))) << shown.join(" | ").toStdString();
    // English sources and the Croatian of Qt's own translation.
    const QStringList foreign = {"Save", "Open", "Cancel", "Look in", "Back", "Forward", "Parent", "Folder", "Rename",
                                 "Delete", "hidden", "View", "Name", "Size", "Type", "Date", "Spremi", "Odustani",
                                 "datotek", "Preimenuj ", "Izbriši", "mapa", "Mapa", "Naziv", "Natrag", "Prikaz popisa",
                                 "Roditelj", "Stvori"};
    // The search takes parts of a text and minds capitals, which is why both "mapa" and "Mapa" are
    // listed. "Preimenuj " ends in a space so that the correct "&Preimenuj" is not caught.
    for (const QString& text : shown) {
        for (const QString& word : foreign) EXPECT_FALSE(text.contains(word)) << text.toStdString();
    }
    // A line edit's context menu, as Qt builds it.
    EXPECT_EQ(QCoreApplication::translate("QLineEdit", "&Paste"), QStringLiteral("Nal&epi"));
    // The source text has to match Qt's to the letter, line break included, or the lookup gives it
    // back untranslated. The %1 stays in the translation for the file name.
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "%1 already exists.\nDo you want to replace it?"),
              QStringLiteral("%1 već postoji.\nDa li želite da ga zamenite?"));
    const std::unique_ptr<QFileDialog> open(make_file_dialog(root_.get(), FileDialogPurpose::open,
                                                             QStringLiteral("Otvori dizajn"), QString(), QString()));
    EXPECT_EQ(open->labelText(QFileDialog::Accept), QStringLiteral("Otvori"));
    const std::unique_ptr<QMessageBox> box(
        make_question_box(root_.get(), QStringLiteral("Pitanje"), QStringLiteral("?")));
    QStringList buttons;
    for (const QAbstractButton* b : box->buttons()) buttons << b->text();
    // Sorted, so that the check does not depend on the order in which the box lists its buttons.
    buttons.sort();
    EXPECT_EQ(buttons, (QStringList{"Da", "Ne"}));
    // Translators act on the whole application, so both are taken out before the next test.
    QCoreApplication::removeTranslator(&serbian_texts);
    QCoreApplication::removeTranslator(&system_texts);
}

}  // namespace
