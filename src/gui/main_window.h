#pragma once
// The main window: the form panel on the left, the view panel on the right,
// the two in a splitter, and a menu bar above both: Datoteka (new, open and
// save a design, open the output folder, quit), Prikaz (the views, the colour
// modes, the stability paths), Alati (the explorer) and Pomoć (about).
//
// The window connects the panels with the work behind them. Each press of
// "Pokreni" snapshots the form on the main thread and hands it to the run
// queue, which runs it on its worker thread (a press during a run waits its
// turn); the run's log lines and progress go to the form panel, what it
// computed to the view panel. A click in the explorer previews a design in
// the view, computed in memory on a worker; at start the last dome is
// computed again the same way. "Prekini" (or Esc) stops the run at its next
// safe point; closing the window stops the run, the preview and the restore
// and closes once they ended. Every worker thread is owned by a RunController
// (the queue's, the preview's, the restore's) and joined before the window
// goes. The form, the window's geometry, the splitter, the view's state and
// the last design file are remembered between starts (QSettings).

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "gui/form_panel.h"
#include "gui/view_panel.h"
#include "run/form.h"
#include "run/processing_run.h"
#include "view/camera.h"

class ExploreDialog;
class QAction;
class QMenuBar;
class QObject;
class QSplitter;
class QUrl;
class QWidget;
class RunController;
class RunQueue;

class MainWindow {
public:
    // Stores root, sets the window title, builds the panels and the menus on
    // it, restores the form and the view of the last start, and starts
    // computing the last dome again.
    explicit MainWindow(QWidget* root);
    // Stops and joins every worker before the panels go.
    ~MainWindow();
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    // The button's handler: snapshots the form and starts (or queues) a run.
    void run_program();
    // Asks the running run to stop and drops the runs waiting after it.
    void stop_program();

    // Opens the explorer beside the window; a click on one of its designs
    // previews it in the view, a double-click puts it into the form.
    void open_explorer();

    // Shows the design in the view, computed in memory on a worker thread (no
    // file is written, no run is started); a design that fails says so in the
    // status line and leaves the view as it was. A preview asked for while
    // one computes stops it; the latest is shown.
    void preview_design(const sarvel::FormSnapshot& design);
    // True while a preview computes.
    bool previewing() const;

    // Writes the form as a design file; logs the path, or the failure.
    void save_design_file(const QString& path);
    // Reads a design file into the form; a bad file is logged with
    // "❌ Greška: " and leaves the form as it was. True when read.
    bool open_design_file(const QString& path);
    // The design file last saved or opened (remembered between starts).
    QString last_design;

    // The form, the window's geometry, the view and the last design to QSettings.
    void save_settings() const;

    // True while a run is going on or waiting, a preview computes, or the
    // last dome is being computed again at start.
    bool busy() const;

    QWidget* root = nullptr;
    std::unique_ptr<FormPanel> form;   // the left side
    std::unique_ptr<ViewPanel> views;  // the right side
    // The processing runs; its free_space is what tests ask instead of the disk.
    std::unique_ptr<RunQueue> runs;
    QSplitter* splitter = nullptr;
    // The explorer, made at the first press of "Istraži" from the form as it
    // stood then, and kept (with its table) until the window goes.
    std::unique_ptr<ExploreDialog> explorer;

    // What the window asks of the desktop; tests put their own answers here.
    // Asked before a run whose files would exceed a gigabyte; true runs it.
    std::function<bool(const QString& question)> confirm_large_run;
    // Asked by "…" with the current file name; an empty answer keeps it.
    std::function<QString(const QString& current)> choose_output_file;
    // Opens a folder in the desktop's file manager.
    std::function<bool(const QUrl& folder)> open_url;
    // Asked by "Otvori dizajn…" and "Sačuvaj dizajn…" with a starting path;
    // an empty answer does nothing.
    std::function<QString(const QString& start)> choose_design_to_open;
    std::function<QString(const QString& start)> choose_design_to_save;

    // The menu bar and its commands.
    QMenuBar* menu_bar = nullptr;
    QAction* new_action = nullptr;           // "Novi": the form's defaults
    QAction* open_design_action = nullptr;   // "Otvori dizajn…"
    QAction* save_design_action = nullptr;   // "Sačuvaj dizajn…"
    QAction* open_folder_action = nullptr;   // "Otvori folder"
    QAction* quit_action = nullptr;          // "Izlaz"
    QAction* explore_action = nullptr;       // "Istraži…"
    QAction* about_action = nullptr;         // "O programu"

private:
    void create_widgets();
    void create_menus();
    void load_settings();
    // The hooks through which the run queue reaches the panels.
    void create_run_queue();
    // Takes what a run computed, or null after a failure or a stop.
    void run_finished(std::shared_ptr<const sarvel::RunResult> result, const sarvel::FormSnapshot& form);
    void open_output_folder();
    void browse_output_file();
    bool close_requested();

    // Shows again the dome of the last good run when its OBJ file is still
    // there, computed in memory on a worker thread, and logs a line saying so.
    void restore_last_dome();
    // Shows what the restore computed, unless a run was quicker or the window
    // is closing (result null: nothing to show).
    void restore_finished(std::shared_ptr<const sarvel::RunResult> result,
                          const std::optional<sarvel::view::Camera>& camera);
    // Shows what a preview computed, or its failure, or starts the preview
    // asked for meanwhile.
    void preview_finished(std::shared_ptr<const sarvel::RunResult> result, const std::string& error);
    // Closes the window when a close is waiting and no work is left.
    void close_when_idle();
    // Lists files named like this run's optional outputs that it did not
    // write and that are older than its OBJ file.
    void warn_stale_files(const sarvel::RunResult& result);

    bool close_pending_ = false;
    std::unique_ptr<QObject> close_guard_;
    // The start-up restore and the explorer's previews; like the run queue,
    // destroyed first, so no worker outlives what it calls.
    std::unique_ptr<RunController> restore_;
    std::unique_ptr<RunController> preview_;
    std::optional<sarvel::FormSnapshot> pending_preview_;
};
