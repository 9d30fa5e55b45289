#pragma once
// The "Istraži" window: the design explorer beside the main window. A range
// or value per form field (starting from the form), the fabrication
// tolerances, the limits, the rank and Pareto keys, "Pokreni" and "Prekini"
// with a progress bar; then a scatter plot of any two columns and the table
// of the designs, sortable by any column. The sweep runs on a background
// thread; its progress and, at its end, the table come back to the main
// thread through queued calls. A click on a row or a point previews that
// design; a double-click, "Učitaj u formu" or the context menu puts it into
// the form without running it. Ranges, limits, keys and axes are remembered.

#include <QDialog>
#include <QPointer>
#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/stop.h"
#include "explore/ranking.h"
#include "explore/sweep.h"
#include "gui/explore_plot.h"
#include "run/form.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;
class QWidget;

// What the window does with a design of the table.
struct ExploreHooks {
    std::function<void(const sarvel::FormSnapshot&)> preview;  // a click: show it, writing nothing
    std::function<void(const sarvel::FormSnapshot&)> load;     // a double-click: fill the form
};

class ExploreDialog {
public:
    // Builds the dialog over parent, its fields filled from form, then from
    // the remembered ranges and keys.
    ExploreDialog(QWidget* parent, const sarvel::FormSnapshot& form, ExploreHooks hooks);
    // Stops a sweep still going and waits for its thread.
    ~ExploreDialog();
    ExploreDialog(const ExploreDialog&) = delete;
    ExploreDialog& operator=(const ExploreDialog&) = delete;

    // Reads the fields and starts the sweep; a value that does not read is
    // shown in the status line and starts nothing. Remembers the fields.
    void start();
    // Asks the sweep to stop; the designs finished so far are shown.
    void stop();
    // True from start until the table of the sweep is shown.
    bool running() const { return running_; }

    // The form of the table row's design (view order), as the hooks get it.
    sarvel::FormSnapshot row_form(int row) const;
    // The table row (view order) of a design row of the sweep table, or -1.
    int view_row(std::size_t table_row) const;
    // The table column of a sweep table column name (the CSV's), or -1.
    int column(const std::string& name) const;
    // The sweep table's rows as the CSV holds them (its order).
    const std::vector<std::vector<std::string>>& cells() const { return cells_; }
    // Writes the sweep table as CSV; false when it cannot be written.
    bool export_csv(const QString& path) const;
    // Redraws the plot for the axes chosen.
    void update_plot();

    QDialog* dialog = nullptr;
    std::array<QLineEdit*, sarvel::FORM_FIELD_COUNT> ranges{};  // [0], the file name, is not swept
    QLineEdit* length_tol_entry = nullptr;
    QLineEdit* angle_tol_entry = nullptr;
    QLineEdit* min_angle_entry = nullptr;
    QLineEdit* max_strut_entry = nullptr;
    QLineEdit* min_height_entry = nullptr;
    QLineEdit* max_height_entry = nullptr;
    QLineEdit* max_util_entry = nullptr;
    QLineEdit* min_lambda_entry = nullptr;
    QLineEdit* min_stability_entry = nullptr;
    QLineEdit* rank_entry = nullptr;
    QLineEdit* pareto_entry = nullptr;
    QPushButton* start_button = nullptr;
    QPushButton* stop_button = nullptr;
    QProgressBar* progress_bar = nullptr;
    QLabel* status_label = nullptr;
    QComboBox* x_axis = nullptr;
    QComboBox* y_axis = nullptr;
    QCheckBox* all_columns = nullptr;  // "Sve kolone": the unchanged values too
    QPushButton* load_button = nullptr;
    QPushButton* export_button = nullptr;
    QPushButton* save_plot_button = nullptr;
    QTableWidget* table = nullptr;
    std::unique_ptr<ExplorePlot> plot;

private:
    QWidget* build_fields(QWidget* parent);
    QWidget* build_results(QWidget* parent);
    void connect_actions();
    void show_table(std::shared_ptr<const sarvel::RankedTable> table_shown, bool stopped);
    void fill_table();
    void show_columns();
    // The columns of the table shown: the stability column only when it has Λ.
    std::vector<std::string> table_columns() const;
    void remember() const;
    void recall();
    void preview_row(int row);
    void load_row(int row);
    void context_menu(const QPoint& at);
    QString describe(std::size_t table_row) const;
    // The axis's figure for every row of the table (not a number where there
    // is none, and for the failed designs' part kinds).
    std::vector<double> axis_values(const QComboBox* axis) const;
    void join();

    sarvel::FormSnapshot base_form_;  // file name, colour and outputs of the form it was opened from
    sarvel::SweepPlan plan_;          // of the sweep shown or running
    ExploreHooks hooks_;
    std::shared_ptr<const sarvel::RankedTable> ranked_;  // the table shown
    std::vector<std::vector<std::string>> cells_;        // its rows as the CSV holds them
    std::vector<PlotPoint::Group> groups_;         // per row: front, ranked or dropped (failed: dropped)
    std::vector<bool> failed_;                     // per row: the design failed
    std::shared_ptr<sarvel::StopFlag> stop_flag_;
    std::thread worker_;
    QPointer<QDialog> guard_;
    bool running_ = false;
};
