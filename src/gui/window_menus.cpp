/*
 * Builds the main window's menu bar and carries out its design file entries. The entries made by
 * add_mirror do no work of their own: they trigger the ViewPanel's tool bar actions, which own the
 * checked state. Opening and saving share last_design, the path handed to the next file dialog,
 * and it changes only after a load or save has succeeded. Failures of either kind that are caught
 * here end as a line in the form's log.
 */
#include <QAction>
#include <QFileInfo>
#include <QKeySequence>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QObject>
#include <QWidget>
#include <iterator>
#include <string>
#include <tuple>

#include "common/file_io.h"
#include "gui/dome_view.h"
#include "gui/main_window.h"
#include "gui/serbian_dialogs.h"
#include "run/design_file.h"

// The menu bar, and the design files it opens and saves.

namespace {

const QString design_filter = QStringLiteral("Dizajn kupole (*.sarvel.json)");

// Adds to a menu an entry that stands for a tool bar action under its own text
// (with the menu's mnemonic): choosing it triggers the tool bar action, and a
// checkable entry shows the tool bar action's state. The tool bar keeps its
// plain texts.
QAction* add_mirror(QMenu* menu, QAction* source, const QString& text) {
    QAction* entry = menu->addAction(text);
    entry->setToolTip(source->toolTip());
    entry->setCheckable(source->isCheckable());
    entry->setChecked(source->isChecked());
    // Qt flips a checkable entry before it emits triggered. If the source belongs to an exclusive
    // group and is already checked, triggering it leaves it checked and emits no toggled, while
    // the entry has just unchecked itself; copying the source's state afterwards restores the
    // mark. setChecked emits toggled but not triggered, so this can't loop.
    QObject::connect(entry, &QAction::triggered, source, [entry, source] {
        source->trigger();
        entry->setChecked(source->isChecked());
    });
    // Covers changes that start elsewhere, such as a tool bar click or the group unchecking the
    // previous mode.
    QObject::connect(source, &QAction::toggled, entry, &QAction::setChecked);
    return entry;
}

}  // namespace

// root must already have a layout, and views must be built, since its actions are read here. The
// form is used only when an entry is chosen.
void MainWindow::create_menus() {
    menu_bar = new QMenuBar(root);
    root->layout()->setMenuBar(menu_bar);
    const auto add = [](QMenu* menu, const QString& text, QWidget* context, auto handler) {
        QAction* action = menu->addAction(text);
        QObject::connect(action, &QAction::triggered, context, handler);
        return action;
    };
    QMenu* file = menu_bar->addMenu(QStringLiteral("&Datoteka"));
    new_action = add(file, QStringLiteral("&Novi"), root, [this] { form->reset(); });
    open_design_action = add(file, QStringLiteral("&Otvori dizajn…"), root, [this] {
        const QString path = choose_design_to_open(last_design);
        // An empty path means the dialog was cancelled, so the form stays as it is.
        if (!path.isEmpty()) open_design_file(path);
    });
    open_design_action->setShortcut(QKeySequence::Open);
    save_design_action = add(file, QStringLiteral("&Sačuvaj dizajn…"), root, [this] {
        // Until a design has been opened or saved, the suggested path is derived from the form's
        // file field, made absolute first.
        const QString start =
            last_design.isEmpty()
                ? QString::fromStdString(sarvel::design_path_for(
                      QFileInfo(form->entries[sarvel::FILE_FIELD]->text()).absoluteFilePath().toStdString()))
                : last_design;
        QString path = choose_design_to_save(start);
        if (path.isEmpty()) return;
        // The comparison is case-sensitive, so a name ending in the suffix with other capitals
        // gets it appended as well.
        if (!path.endsWith(QString::fromLatin1(sarvel::DESIGN_SUFFIX)))
            path += QString::fromLatin1(sarvel::DESIGN_SUFFIX);
        save_design_file(path);
    });
    save_design_action->setShortcut(QKeySequence::Save);
    file->addSeparator();
    open_folder_action = add(file, QStringLiteral("Otvori &folder"), root, [this] { open_output_folder(); });
    file->addSeparator();
    quit_action = add(file, QStringLiteral("&Izlaz"), root, [this] { root->close(); });

    QMenu* show = menu_bar->addMenu(QStringLiteral("&Prikaz"));
    add_mirror(show, views->fit_action, QStringLiteral("&Uklopi"));
    add_mirror(show, views->top_action, QStringLiteral("&Odozgo"));
    add_mirror(show, views->side_action, QStringLiteral("&Sa strane"));
    add_mirror(show, views->three_quarter_action, QStringLiteral("&Tri četvrtine"));
    show->addSeparator();
    add_mirror(show, views->wireframe_action, QStringLiteral("Žičani &model"));
    show->addSeparator();
    // In ColourMode order.
    const QString colour_texts[] = {QStringLiteral("Po t&ipu"), QStringLiteral("Po delu &panela"),
                                    QStringLiteral("Po &kvalitetu"), QStringLiteral("Po &delu štapa"),
                                    QStringLiteral("Isko&rišćenost")};
    // Stops the build when a mode is added without a menu text. It compares only the counts; the
    // order has to be kept by hand.
    static_assert(std::size(colour_texts) == std::tuple_size_v<decltype(ViewPanel::colour_actions)>);
    for (std::size_t m = 0; m < views->colour_actions.size(); ++m) {
        add_mirror(show, views->colour_actions[m], colour_texts[m]);
    }
    show->addSeparator();
    // The action itself is added, not a mirror, because add_mirror doesn't pass on changes of the
    // enabled state, which show_dome switches here.
    show->addAction(views->stability_action);

    QMenu* tools = menu_bar->addMenu(QStringLiteral("&Alati"));
    explore_action = add(tools, QStringLiteral("&Istraži…"), root, [this] { open_explorer(); });

    QMenu* help = menu_bar->addMenu(QStringLiteral("Po&moć"));
    about_action = add(help, QStringLiteral("&O programu"), root, [this] {
        tell(root, QStringLiteral("O programu"),
             QStringLiteral("Sarvel Dunak Kupola – generator kupole od dve familije eliptičnih spirala.\n\n"
                            "Forma levo opisuje kupolu; Pokreni piše njene fajlove i prikazuje je desno."));
    });
}

void MainWindow::save_design_file(const QString& path) {
    try {
        sarvel::save_design(path.toStdString(), form->snapshot());
        last_design = path;
        form->log(QStringLiteral("💾 Dizajn je sačuvan: ") + path);
    } catch (const sarvel::FileError& e) {
        form->log(QStringLiteral("❌ Greška: ") + QString::fromStdString(e.what()));
    }
}

bool MainWindow::open_design_file(const QString& path) {
    try {
        // The file is loaded before set_form is entered, so a DesignError from load_design leaves
        // the form's contents and marks untouched.
        form->set_form(sarvel::load_design(path.toStdString()));
    } catch (const sarvel::DesignError& e) {
        form->log(QStringLiteral("❌ Greška: ") + QString::fromStdString(e.what()));
        return false;
    }
    form->clear_marks();
    last_design = path;
    form->log(QStringLiteral("📂 Dizajn je otvoren: ") + path);
    return true;
}
