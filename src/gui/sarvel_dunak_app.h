#pragma once
// The main window: on the left the form, the colour list, the extra outputs,
// the run and stop buttons with a progress bar, and the log area; on the right
// the summary line, the view's buttons, the 3D view of the last good run, the
// type legend and the status line, the two sides in a splitter.
//
// Each press of "Pokreni" snapshots the form on the main thread and runs the
// processing run on a background thread; a press during a run is queued and
// starts when the run before it ends, so two runs never write the same files
// at once (a press whose form equals one already waiting adds nothing). Log
// lines, stage progress and, when the run ends, what it computed (for the view
// and the legend) come back to the main thread through queued calls.
// "Prekini" (or Esc) stops the run at its next safe point; closing the window
// stops it (and the start-up restore) the same way and closes once they
// ended. Each worker thread is owned by a RunController and joined before the
// window goes. The form, the window's
// geometry, the splitter, the camera, the colour mode, the legend's sort and
// the last design file are remembered between starts (QSettings).
//
// A menu bar above both sides holds Datoteka (new, open and save a design,
// open the output folder, quit), Prikaz (the views and the colour modes),
// Alati (the explorer) and Pomoć (about).

#include <QString>
#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "run/form.h"
#include "view/camera.h"
#include "view/colour_modes.h"
#include "run/processing_run.h"

class ColourBar;
class DomeView;
class ExploreDialog;
class QAction;
class QDialog;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QGridLayout;
class QVBoxLayout;
class QObject;
class QLabel;
class QMenuBar;
class QStackedWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QUrl;
class QSplitter;
class LegendTable;
class QToolBar;
class QWidget;
class RunController;

// The status line's hint while nothing is picked or highlighted.
inline constexpr const char* VIEW_HINT =
    "Prevucite mišem za okretanje, točkićem uvećajte; klik na trougao pokazuje njegov tip, "
    "izbor reda u legendi ističe trouglove tog tipa.";

// The joints combo holds each item's --joints word as item data (pinned,
// rigid, sistem); the semi-rigid item holds this one, and its word is the
// spring stiffness typed beside it.
inline const QString SEMI_RIGID_JOINTS = QStringLiteral("K");

class SarvelDunakApp {
public:
    // Stores root, sets the window title, builds the form on it and restores
    // the form of the last start.
    explicit SarvelDunakApp(QWidget* root);
    ~SarvelDunakApp();
    SarvelDunakApp(const SarvelDunakApp&) = delete;
    SarvelDunakApp& operator=(const SarvelDunakApp&) = delete;

    // Builds the form from top to bottom and sets its stretch weights, then
    // the view's side, then the splitter holding the two.
    void create_widgets();

    // Appends msg and a line end to the log area and scrolls to its end.
    void log(const QString& msg);

    // The button's handler: snapshots the form and starts (or queues) a run.
    void run_program();

    // Opens the explorer beside the window; a click on one of its designs
    // previews it in the view, a double-click puts it into the form.
    void open_explorer();

    // Shows the design of the form in the view, computed in memory on a
    // worker thread (no file is written, no run is started); a design that
    // fails says so in the status line and leaves the view as it was. A
    // preview asked for while one computes stops it; the latest is shown.
    void preview_design(const sarvel::FormSnapshot& design);
    // True while a preview computes.
    bool previewing() const;

    // Asks the running run to stop and drops the runs waiting after it.
    void stop_program();

    // The form as it stands now (main thread only).
    sarvel::FormSnapshot snapshot() const;

    // Puts a snapshot into the form (main thread only).
    void set_form(const sarvel::FormSnapshot& form);

    // The form to and from QSettings.
    void save_settings() const;
    void load_settings();

    // Colours the view by mode, checks its action and shows its legend: the
    // table of groups for a discrete mode (with a notice and the offer of the
    // quality mode when it has more than 60 groups), the colour bar for the
    // quality mode.
    void set_colour_mode(sarvel::view::ColourMode mode);

    // Opens a window with the equilibrium paths of the shown dome's nonlinear
    // stability check (nothing when it has none), in place of one open.
    void show_stability_paths();

    // Writes the form as a design file; logs the path, or the failure.
    void save_design_file(const QString& path);
    // Reads a design file into the form; a bad file is logged with
    // "❌ Greška: " and leaves the form as it was. True when read.
    bool open_design_file(const QString& path);
    // The design file last saved or opened (remembered between starts).
    QString last_design;

    // True while a run is going on or waiting, or the last dome is being
    // computed again at start.
    bool busy() const;

    QWidget* root = nullptr;
    // The ten fields in form order (FORM_FIELDS).
    std::array<QLineEdit*, sarvel::FORM_FIELD_COUNT> entries{};
    QString color_var;
    QComboBox* color_combo = nullptr;
    // Extra outputs, off at start: the fabrication pack with its two
    // tolerances (enabled only while the pack is checked) and the glTF model.
    QCheckBox* fabrication_check = nullptr;
    QLineEdit* length_tol_entry = nullptr;
    QLineEdit* angle_tol_entry = nullptr;
    QCheckBox* one_sided_check = nullptr;
    QLineEdit* strut_width_entry = nullptr;
    QLineEdit* hub_offset_entry = nullptr;
    QCheckBox* gltf_check = nullptr;
    // Every text field and check box of the extra outputs beside the form,
    // with the member of ExtraOutputs it holds: the snapshot, the settings,
    // the marks and the keys go through these lists.
    struct ExtraEntry {
        const sarvel::FormField* field;
        std::string& (*text)(sarvel::ExtraOutputs&);  // its text, as in EXTRA_VALUES
        QLineEdit* entry;
    };
    struct ExtraCheck {
        const sarvel::FormField* field;
        bool sarvel::ExtraOutputs::*value;
        QCheckBox* box;
    };
    std::vector<ExtraEntry> extra_entries;
    std::vector<ExtraCheck> extra_checks;
    // The structural check, off at start, with its controls (enabled only
    // while it is checked): hub kind (zglobni, kruti, polukruti with the
    // spring K), supports, material, section and the three loads.
    QCheckBox* structure_check = nullptr;
    QComboBox* hubs_combo = nullptr;
    QComboBox* hub_system_combo = nullptr;  // the connector system, its words as item data
    QLineEdit* spring_entry = nullptr;  // enabled only for semi-rigid hubs
    QComboBox* supports_combo = nullptr;
    QComboBox* material_combo = nullptr;
    QLineEdit* section_entry = nullptr;
    QLineEdit* gp_entry = nullptr;
    QLineEdit* sk_entry = nullptr;
    QLineEdit* qp_entry = nullptr;
    // The build book, off at start, with its paper and the material plan's
    // stock lengths, kerf, sheet and gap (enabled only while it is checked;
    // the fabrication pack's settings are enabled by it too).
    QCheckBox* book_check = nullptr;
    QComboBox* paper_combo = nullptr;
    QComboBox* templates_combo = nullptr;
    QPushButton* browse_button = nullptr;    // "…": choose the output file
    QPushButton* defaults_button = nullptr;  // "Podrazumevane vrednosti"
    QPushButton* run_button = nullptr;
    QPushButton* stop_button = nullptr;         // "Prekini", enabled only during a run
    QPushButton* explore_button = nullptr;      // "Istraži": the design explorer
    // The explorer, made at the first press of "Istraži" from the form as it
    // stood then, and kept (with its table) until the window goes.
    std::unique_ptr<ExploreDialog> explorer;
    QPushButton* open_folder_button = nullptr;  // "Otvori folder"
    QProgressBar* progress_bar = nullptr;
    QPlainTextEdit* log_output = nullptr;
    QPushButton* clear_log_button = nullptr;  // "Očisti"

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
    // Free bytes for an output path (-1 unknown); empty asks the file system.
    std::function<std::int64_t(const std::string& path)> free_space;

    // The two sides: the form (with the log) in a scroll area on the left, the
    // view's side on the right.
    QSplitter* splitter = nullptr;
    QWidget* form_panel = nullptr;
    QWidget* view_panel = nullptr;
    QLabel* summary_label = nullptr;
    // The view's tool bar (its actions fold into a menu when the side is narrow).
    QToolBar* view_tools = nullptr;
    QToolBar* colour_tools = nullptr;  // the colour modes, under the views
    QAction* fit_action = nullptr;
    QAction* top_action = nullptr;
    QAction* side_action = nullptr;
    QAction* three_quarter_action = nullptr;
    QAction* wireframe_action = nullptr;  // checkable: the wireframe instead of the surface
    // The utilisation colour mode's action (one of colour_actions): the
    // struts in utilisation colours (after a run with the structural check),
    // with the colour scale in place of the legend.
    QAction* utilisation_action = nullptr;
    QLabel* utilisation_scale = nullptr;
    DomeView* view = nullptr;
    // Checkable, one of them checked: the colour modes in ColourMode order,
    // shared by the tool bar and the "Prikaz" menu.
    std::array<QAction*, sarvel::view::COLOUR_MODE_COUNT> colour_actions{};
    LegendTable* legend = nullptr;
    LegendTable* strut_legend = nullptr;  // the strut parts, in the strut part mode
    ColourBar* colour_bar = nullptr;          // the quality mode's legend
    QStackedWidget* legend_stack = nullptr;   // a table or the colour bar
    QWidget* crowded_bar = nullptr;           // shown over a legend of more than 60 groups
    QLabel* crowded_label = nullptr;
    QPushButton* quality_button = nullptr;    // "Prikaži kvalitet"
    QLabel* status_label = nullptr;

    // The menu bar and its commands.
    QMenuBar* menu_bar = nullptr;
    QAction* new_action = nullptr;           // "Novi": the form's defaults
    QAction* open_design_action = nullptr;   // "Otvori dizajn…"
    QAction* save_design_action = nullptr;   // "Sačuvaj dizajn…"
    QAction* open_folder_action = nullptr;   // "Otvori folder"
    QAction* quit_action = nullptr;          // "Izlaz"
    QAction* explore_action = nullptr;       // "Istraži…"
    QAction* stability_action = nullptr;     // "Putanje stabilnosti…": the shown dome's nonlinear check
    QDialog* stability_window = nullptr;     // the last one opened, while it is open
    QAction* about_action = nullptr;         // "O programu"

private:
    QWidget* create_form(QWidget* parent);
    // The form's rows, each from grid row `row` on, leaving row after them.
    void add_field_rows(QGridLayout* grid, int& row);
    void add_colour_row(QGridLayout* grid, int& row);
    void add_extras_row(QGridLayout* grid, int& row);
    void add_structure_controls(QVBoxLayout* column, QWidget* parent);
    void add_book_controls(QVBoxLayout* column, QWidget* parent);
    // The structural check's settings to and from its controls.
    sarvel::StructureOptions structure_controls() const;
    void set_structure_controls(const sarvel::StructureOptions& options);
    // The text entries of the structural check.
    std::array<QLineEdit*, 5> structure_entries() const {
        return {spring_entry, section_entry, gp_entry, sk_entry, qp_entry};
    }
    void add_button_row(QGridLayout* grid, int& row);
    void add_log_area(QGridLayout* grid, int& row);
    // Enter in a field runs, an edit clears its mark; Ctrl+R, Esc, Ctrl+Q.
    void connect_form_keys();
    QWidget* create_view_side(QWidget* parent);
    QWidget* create_legend_side(QWidget* parent);
    void create_menus();
    // Puts a computed dome into the view, the legend and the summary line.
    void show_dome(std::shared_ptr<const sarvel::RunResult> result);
    void show_legend();
    // The view's state (camera, colour mode, legend sort) and the window's
    // geometry to and from QSettings.
    void save_view_settings() const;
    void load_view_settings();
    static std::optional<sarvel::view::Camera> remembered_camera();
    void start_worker(sarvel::FormSnapshot form);
    // Takes what the run computed, or null after a failure or a stop.
    void run_finished(std::shared_ptr<const sarvel::RunResult> result);
    void show_progress(const sarvel::StageProgress& progress);
    void set_running(bool running);
    void mark_field(const QString& label);
    void clear_marks();
    void open_output_folder();
    void browse_output_file();
    bool close_requested();
    void legend_selection_changed();
    void triangle_picked(std::optional<std::size_t> triangle);
    void strut_picked(std::optional<std::size_t> strut);
    // The status line's words for the view as it stands.
    QString view_hint() const;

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

    sarvel::FormSnapshot running_form_;  // the form of the run going on
    bool close_pending_ = false;
    std::deque<sarvel::FormSnapshot> pending_runs_;
    std::unique_ptr<QObject> close_guard_;
    // The workers: the processing runs, one at a time, and the start-up
    // restore. Destroyed first, so no worker outlives what it calls.
    std::unique_ptr<RunController> runs_;
    std::unique_ptr<RunController> restore_;
    std::unique_ptr<RunController> preview_;
    std::optional<sarvel::FormSnapshot> pending_preview_;
};
