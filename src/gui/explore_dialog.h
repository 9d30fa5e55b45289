#pragma once
// The "Istraži" dialog: the design explorer in the window. A range or value
// per form field (starting from the form), the fabrication tolerances, the
// limits and the rank keys, "Pokreni" and "Prekini" with a progress bar, and
// the ranked table of the designs, sortable by any column. The sweep runs on a
// background thread; its progress and, at its end, the table come back to the
// main thread through queued calls. A double-click on a row of an evaluated
// design hands that design's form to open_design (the window loads it into the
// form and runs it).

#include <QDialog>
#include <QPointer>
#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "run/form.h"
#include "common/stop.h"
#include "explore/ranking.h"
#include "explore/sweep.h"

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;
class QWidget;

class ExploreDialog {
public:
    // Builds the dialog over parent, its fields filled from form; open_design
    // receives the form of a double-clicked design.
    ExploreDialog(QWidget* parent, const sarvel::FormSnapshot& form,
                  std::function<void(const sarvel::FormSnapshot&)> open_design);
    // Stops a sweep still going and waits for its thread.
    ~ExploreDialog();
    ExploreDialog(const ExploreDialog&) = delete;
    ExploreDialog& operator=(const ExploreDialog&) = delete;

    // Reads the fields and starts the sweep; a value that does not read is
    // shown in the status line and starts nothing.
    void start();
    // Asks the sweep to stop; the designs finished so far are shown.
    void stop();
    // True from start until the table of the sweep is shown.
    bool running() const { return running_; }

    // The form of the table row's design (view order), as open_design gets it.
    sarvel::FormSnapshot row_form(int row) const;

    QDialog* dialog = nullptr;
    std::array<QLineEdit*, sarvel::FORM_FIELD_COUNT> ranges{};  // [0], the file name, is not swept
    QLineEdit* length_tol_entry = nullptr;
    QLineEdit* angle_tol_entry = nullptr;
    QLineEdit* min_angle_entry = nullptr;
    QLineEdit* max_strut_entry = nullptr;
    QLineEdit* min_height_entry = nullptr;
    QLineEdit* max_height_entry = nullptr;
    QLineEdit* rank_entry = nullptr;
    QPushButton* start_button = nullptr;
    QPushButton* stop_button = nullptr;
    QProgressBar* progress_bar = nullptr;
    QLabel* status_label = nullptr;
    QTableWidget* table = nullptr;

private:
    void show_table(const sarvel::RankedTable& ranked, bool stopped);
    void join();

    sarvel::FormSnapshot base_form_;  // file name, colour and outputs of the form it was opened from
    sarvel::SweepPlan plan_;          // of the sweep shown or running
    std::function<void(const sarvel::FormSnapshot&)> open_design_;
    std::shared_ptr<sarvel::StopFlag> stop_flag_;
    std::thread worker_;
    QPointer<QDialog> guard_;
    bool running_ = false;
};
