#pragma once
// The main window: the form, the colour list, the run button and the log area.
// Each press of "Pokreni" snapshots the form on the main thread and runs the
// processing run on a background thread; a press during a run is queued and
// starts when the run before it ends, so two runs never write the same files
// at once. Log lines come back to the main thread through queued calls.

#include <QString>
#include <deque>
#include <map>

#include "app/form.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;

class SarvelDunakApp {
public:
    // Stores root, sets the window title and builds the form on it.
    explicit SarvelDunakApp(QWidget* root);

    // Builds the form from top to bottom, then sets the stretch weights.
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

private:
    void start_worker(sarvel::FormSnapshot form);
    void run_finished();

    bool run_active_ = false;
    std::deque<sarvel::FormSnapshot> pending_runs_;
};
