#pragma once
// The main window: on the left the form, the colour list, the extra outputs,
// the run button and the log area; on the right the summary line, the view's
// buttons, the 3D view of the last good run, the type legend and the status
// line, the two sides in a splitter. Each press of "Pokreni" snapshots the
// form on the main thread and runs the processing run on a background thread;
// a press during a run is queued and starts when the run before it ends, so
// two runs never write the same files at once. Log lines come back to the
// main thread through queued calls, and so, when the run ends, does what it
// computed, for the view and the legend.

#include <QString>
#include <deque>
#include <map>
#include <memory>
#include <optional>

#include "app/form.h"
#include "app/processing_run.h"

class DomeView;
class QAction;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QTableWidget;
class QToolBar;
class QWidget;

class SarvelDunakApp {
public:
    // Stores root, sets the window title and builds the form on it.
    explicit SarvelDunakApp(QWidget* root);

    // Builds the form from top to bottom and sets its stretch weights, then
    // the view's side, then the splitter holding the two.
    void create_widgets();

    // Appends msg and a line end to the log area and scrolls to its end.
    void log(const QString& msg);

    // The button's handler: snapshots the form and starts (or queues) a run.
    void run_program();

    // The form as it stands now (main thread only).
    sarvel::FormSnapshot snapshot() const;

    // True while a run is going on or waiting.
    bool busy() const { return run_active_ || !pending_runs_.empty(); }

    QWidget* root = nullptr;
    std::map<QString, QLineEdit*> entries;
    QString color_var;
    QComboBox* color_combo = nullptr;
    // Extra outputs, off at start: the fabrication pack with its two
    // tolerances (enabled only while the pack is checked) and the glTF model.
    QCheckBox* fabrication_check = nullptr;
    QLineEdit* length_tol_entry = nullptr;
    QLineEdit* angle_tol_entry = nullptr;
    QCheckBox* gltf_check = nullptr;
    QPushButton* run_button = nullptr;
    QPlainTextEdit* log_output = nullptr;

    // The two sides: the form (with the log) in a scroll area on the left, the
    // view's side on the right.
    QSplitter* splitter = nullptr;
    QWidget* form_panel = nullptr;
    QWidget* view_panel = nullptr;
    QLabel* summary_label = nullptr;
    // The view's tool bar (its actions fold into a menu when the side is narrow).
    QToolBar* view_tools = nullptr;
    QAction* fit_action = nullptr;
    QAction* top_action = nullptr;
    QAction* side_action = nullptr;
    QAction* three_quarter_action = nullptr;
    QAction* wireframe_action = nullptr;  // checkable: the wireframe instead of the surface
    DomeView* view = nullptr;
    QTableWidget* legend = nullptr;
    QLabel* status_label = nullptr;

private:
    QWidget* create_form(QWidget* parent);
    QWidget* create_view_side(QWidget* parent);
    void start_worker(sarvel::FormSnapshot form);
    // Takes what the run computed, or null after a failure.
    void run_finished(std::shared_ptr<const sarvel::RunResult> result);
    void legend_selection_changed();
    void triangle_picked(std::optional<std::size_t> triangle);

    bool run_active_ = false;
    std::deque<sarvel::FormSnapshot> pending_runs_;
};
