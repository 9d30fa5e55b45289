/*
 * Turns the texts of the dialog's fields into a sweep of designs, runs it on a worker thread and
 * shows the ranked result. start() copies the fields into a form and options, checks them, stores
 * plan_ and launches the worker. The worker hands its table to show_table() by a queued call, so
 * widgets are touched on the dialog's thread alone. The stop flag is how the dialog reaches a
 * sweep under way. show_table() joins the worker and rebuilds cells_, groups_ and failed_
 * together; row_form() later decodes a row of cells_ through plan_.
 */
#include "gui/explore_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QScrollArea>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>
#include <utility>

#include "explore/ranking.h"
#include "explore/sweep_options.h"
#include "explore/sweep_table.h"

namespace {

// The entry belongs to its Qt parent; callers keep the pointer for access and must not delete it.
QLineEdit* add_entry(QFormLayout* layout, QWidget* parent, const QString& label, const QString& text,
                     const QString& tooltip) {
    auto* entry = new QLineEdit(text, parent);
    entry->setToolTip(tooltip);
    layout->addRow(label, entry);
    return entry;
}

// Trimming makes an entry of blanks equal to an empty one, which matters where empty means no
// limit: blanks in min_stability_entry leave the stability check off.
std::string text_of(const QLineEdit* entry) { return entry->text().trimmed().toStdString(); }

// The remembered entries: settings key and entry.
std::vector<std::pair<QString, QLineEdit*>> remembered_entries(const ExploreDialog& d) {
    // remember() and recall() both walk this list, so the keys written and read cannot drift
    // apart. The two tolerance entries are not in it: they start from the form whenever a dialog
    // is built. The pointers are copied as they stand, so build_fields() must have run.
    std::vector<std::pair<QString, QLineEdit*>> entries;
    for (std::size_t f = sarvel::SWEEP_FIRST_FIELD; f < sarvel::FORM_FIELD_COUNT; ++f) {
        // The key is the option name without its first two characters; renaming an option
        // therefore loses the value stored under the old key.
        entries.emplace_back(QString::fromUtf8(sarvel::FORM_FIELDS[f].option + 2), d.ranges[f]);
    }
    for (const auto& [key, entry] :
         {std::pair{"min-angle", d.min_angle_entry}, std::pair{"max-strut", d.max_strut_entry},
          std::pair{"min-height", d.min_height_entry}, std::pair{"max-height", d.max_height_entry},
          std::pair{"max-util", d.max_util_entry}, std::pair{"min-lambda", d.min_lambda_entry},
          std::pair{"min-stability", d.min_stability_entry}, std::pair{"rank", d.rank_entry},
          std::pair{"pareto", d.pareto_entry}}) {
        entries.emplace_back(QString::fromUtf8(key), entry);
    }
    return entries;
}

// The slash makes this a QSettings group: min-angle is stored as istrazivanje/min-angle.
const QString kSettingsGroup = QStringLiteral("istrazivanje/");

}  // namespace

QWidget* ExploreDialog::build_fields(QWidget* parent) {
    auto* left = new QWidget(parent);
    auto* fields = new QFormLayout(left);
    const sarvel::FormSnapshot& form = base_form_;
    const QString range_tip =
        QStringLiteral("Vrednost, ili opseg OD:DO ili OD:DO:KORAK (na primer 8:24 ili 0:2.5:0.5)");
    // Slots of ranges below SWEEP_FIRST_FIELD stay null, so every loop over ranges has to start at
    // that index.
    for (std::size_t f = sarvel::SWEEP_FIRST_FIELD; f < sarvel::FORM_FIELD_COUNT; ++f) {
        ranges[f] = add_entry(fields, left, QString::fromUtf8(sarvel::FORM_FIELDS[f].label),
                              QString::fromStdString(form.texts[f]), range_tip);
    }
    length_tol_entry = add_entry(fields, left, QString::fromUtf8(sarvel::LENGTH_TOL_FIELD.label),
                                 QString::fromStdString(form.extras.length_tol),
                                 QString::fromUtf8(sarvel::LENGTH_TOL_FIELD.tooltip));
    angle_tol_entry = add_entry(fields, left, QString::fromUtf8(sarvel::ANGLE_TOL_FIELD.label),
                                QString::fromStdString(form.extras.angle_tol),
                                QString::fromUtf8(sarvel::ANGLE_TOL_FIELD.tooltip));
    const QString limit_tip = QStringLiteral("Prazno: bez ograničenja");
    min_angle_entry = add_entry(fields, left, QStringLiteral("Najmanji ugao trougla ≥ (°)"), QString(), limit_tip);
    max_strut_entry = add_entry(fields, left, QStringLiteral("Najduži štap ≤ (m)"), QString(), limit_tip);
    min_height_entry = add_entry(fields, left, QStringLiteral("Visina ≥ (m)"), QString(), limit_tip);
    max_height_entry = add_entry(fields, left, QStringLiteral("Visina ≤ (m)"), QString(), limit_tip);
    const QString structure_tip = QStringLiteral("Prazno: bez ograničenja; važi uz statičku proveru u formi");
    max_util_entry = add_entry(fields, left, QStringLiteral("Iskorišćenost ≤"), QString(), structure_tip);
    min_lambda_entry = add_entry(fields, left, QStringLiteral("Faktor izvijanja λ ≥"), QString(), structure_tip);
    min_stability_entry = add_entry(
        fields, left, QStringLiteral("Nelinearna stabilnost Λ ≥"), QString(),
        QStringLiteral("Prazno: bez ograničenja. Upisano: svaki dizajn prolazi i statičku proveru i nelinearnu "
                       "proveru stabilnosti (šest putanja, sekunde po dizajnu), a njegov Λ ide u kolonu "
                       "Lambda_stabilnost"));
    rank_entry = add_entry(fields, left, QStringLiteral("Rangiranje"), QString(),
                           QStringLiteral("Prazno: Pareto front prvi. Kolone spojene sa + se sabiraju, ključevi "
                                          "odvojeni zarezom se porede redom, - na početku ključa: veće ide prvo"));
    // A placeholder is only displayed: while the entry is empty, text() is empty too, and start()
    // passes an empty rank on.
    rank_entry->setPlaceholderText(QString::fromUtf8(sarvel::DEFAULT_RANK));
    pareto_entry = add_entry(fields, left, QStringLiteral("Pareto ključevi"), QString(),
                             QStringLiteral("Svaki ključ se smanjuje (- na početku: povećava); dizajn je na frontu "
                                            "kada ga nijedan drugi ne nadmašuje u svim ključevima"));
    pareto_entry->setPlaceholderText(QString::fromUtf8(sarvel::DEFAULT_PARETO));
    auto* buttons = new QHBoxLayout();
    start_button = new QPushButton(QStringLiteral("Pokreni"), left);
    stop_button = new QPushButton(QStringLiteral("Prekini"), left);
    stop_button->setEnabled(false);
    buttons->addWidget(start_button);
    buttons->addWidget(stop_button);
    fields->addRow(buttons);
    progress_bar = new QProgressBar(left);
    // A range of 0 to 0 would make Qt show a moving busy bar, so an idle bar gets 0 to 1 with
    // value 0.
    progress_bar->setRange(0, 1);
    progress_bar->setValue(0);
    fields->addRow(progress_bar);
    status_label = new QLabel(left);
    status_label->setWordWrap(true);
    fields->addRow(status_label);
    return left;
}

ExploreDialog::ExploreDialog(QWidget* parent, const sarvel::FormSnapshot& form, ExploreHooks hooks)
    : base_form_(form), hooks_(std::move(hooks)) {
    // A window of its own (not over the main one), so the view stays in sight.
    dialog = new QDialog(parent, Qt::Window);
    // The QPointer turns null by itself when the parent deletes the dialog, which the raw dialog
    // pointer does not.
    guard_ = dialog;
    dialog->setWindowTitle(QStringLiteral("Istraži dizajne"));
    auto* layout = new QHBoxLayout(dialog);
    auto* splitter = new QSplitter(Qt::Horizontal, dialog);
    // The fields scroll when the window is narrower than they are, so the
    // window fits small screens.
    auto* fields_scroll = new QScrollArea(splitter);
    fields_scroll->setWidgetResizable(true);
    fields_scroll->setFrameShape(QFrame::NoFrame);
    fields_scroll->setWidget(build_fields(fields_scroll));
    splitter->addWidget(fields_scroll);
    splitter->addWidget(build_results(splitter));
    // Index 1 is the results pane: it takes the extra width when the window grows, while the
    // fields keep theirs.
    splitter->setStretchFactor(1, 1);
    layout->addWidget(splitter);
    dialog->resize(1100, 760);
    // recall() needs the widgets of both panes, and it runs before connect_actions() so that
    // filling them in does not set off the handlers connected there.
    recall();
    connect_actions();
}

ExploreDialog::~ExploreDialog() {
    // The worker's lambdas hold this, so the thread must have ended before any member goes.
    // Raising the flag first keeps the join from waiting for the whole sweep. Queued calls still
    // pending for the dialog are dropped by Qt when it is deleted.
    if (stop_flag_) *stop_flag_ = true;
    join();
    // The dialog is a child of the window; it may have gone with it already.
    delete guard_.data();
}

void ExploreDialog::join() {
    // Joining a thread that was never started or is already joined throws, hence the test; it
    // makes join() fit to call at any time from the dialog's thread.
    if (worker_.joinable()) worker_.join();
}

void ExploreDialog::remember() const {
    QSettings settings;
    for (const auto& [key, entry] : remembered_entries(*this)) settings.setValue(kSettingsGroup + key, entry->text());
    settings.setValue(kSettingsGroup + QStringLiteral("x"), x_axis->currentText());
    settings.setValue(kSettingsGroup + QStringLiteral("y"), y_axis->currentText());
    settings.setValue(kSettingsGroup + QStringLiteral("sve-kolone"), all_columns->isChecked());
}

void ExploreDialog::recall() {
    const QSettings settings;
    for (const auto& [key, entry] : remembered_entries(*this)) {
        const QVariant v = settings.value(kSettingsGroup + key);
        // A missing key leaves the text taken from the form, but a stored empty text is valid and
        // replaces it, so a field the user cleared comes back empty.
        if (v.isValid()) entry->setText(v.toString());
    }
    for (const auto& [key, axis] : {std::pair{"x", x_axis}, std::pair{"y", y_axis}}) {
        const int at = axis->findText(settings.value(kSettingsGroup + QString::fromUtf8(key)).toString());
        // findText gives -1 for a column that is not in the list, or when nothing was stored; the
        // axis then keeps its present choice.
        if (at >= 0) axis->setCurrentIndex(at);
    }
    all_columns->setChecked(settings.value(kSettingsGroup + QStringLiteral("sve-kolone"), false).toBool());
}

void ExploreDialog::start() {
    if (running_) return;
    // Assigning to a std::thread that is still joinable ends the program, so worker_ must be
    // joined before it is reused below.
    join();
    // This comes before the checks, so a text that fails to parse is remembered as well.
    remember();
    sarvel::FormSnapshot form = base_form_;
    for (std::size_t f = sarvel::SWEEP_FIRST_FIELD; f < sarvel::FORM_FIELD_COUNT; ++f) {
        form.texts[f] = text_of(ranges[f]);
    }
    form.extras.length_tol = text_of(length_tol_entry);
    form.extras.angle_tol = text_of(angle_tol_entry);
    sarvel::SweepOptions sweep;
    sweep.min_angle = text_of(min_angle_entry);
    sweep.max_strut = text_of(max_strut_entry);
    sweep.min_height = text_of(min_height_entry);
    sweep.max_height = text_of(max_height_entry);
    sweep.max_util = text_of(max_util_entry);
    sweep.min_lambda = text_of(min_lambda_entry);
    sweep.min_stability = text_of(min_stability_entry);
    // The nonlinear check runs for each design only when its limit is asked
    // for: it is slow. The structural check the form's box turns on stays.
    form.extras.structure = form.extras.structure || form.extras.stability;
    form.extras.stability = !sweep.min_stability.empty();
    sweep.rank = text_of(rank_entry);
    sweep.pareto = text_of(pareto_entry);
    // Apart from plan_, the results are thrown away: the calls are made so that a bad text throws
    // here, on the dialog's thread, before running_ is set or a button changes.
    try {
        sarvel::rank_order(sweep);
        sarvel::pareto_keys(sweep);
        sarvel::sweep_constraints(sweep);
        plan_ = sarvel::sweep_plan(form);
        sarvel::design_count(plan_);
    } catch (const std::exception& e) {
        status_label->setText(QStringLiteral("❌ Greška: ") + QString::fromStdString(e.what()));
        return;
    }
    running_ = true;
    start_button->setEnabled(false);
    stop_button->setEnabled(true);
    status_label->setText(QStringLiteral("🔎 Istraživanje…"));
    stop_flag_ = std::make_shared<sarvel::StopFlag>(false);
    sarvel::SweepControl control;
    control.stop = stop_flag_.get();
    control.progress = [this](std::uint64_t done, std::uint64_t total) {
        // Progress is reported from the sweep, off the dialog's thread, and widgets may be changed
        // only on that thread, so the update is queued.
        QMetaObject::invokeMethod(
            dialog,
            [this, done, total] {
                // QProgressBar counts in int, so both numbers are capped at 2^30. With 3000000000
                // designs the bar is full once 1073741824 are done, while the text goes on showing
                // the true counts.
                progress_bar->setRange(0, static_cast<int>(std::min<std::uint64_t>(total, 1u << 30)));
                progress_bar->setValue(static_cast<int>(std::min<std::uint64_t>(done, 1u << 30)));
                progress_bar->setFormat(QStringLiteral("%1/%2").arg(done).arg(total));
            },
            Qt::QueuedConnection);
    };
    // Plan, options and control are captured by value, so the worker does not read members the
    // dialog may change. Its copy of the shared pointer keeps alive the flag that control.stop
    // points to.
    worker_ = std::thread([this, control, plan = plan_, sweep, stop = stop_flag_] {
        try {
            sarvel::SweepResult result = sarvel::run_sweep(plan, control);
            sarvel::RankedTable designs = sarvel::ranked_table(sweep, std::move(result.rows));
            // The same test switched the check on in start(), so the table is marked as having
            // stability figures exactly when they were asked for.
            designs.stability = !sweep.min_stability.empty();
            // The shared pointer lets the queued lambda be copied without copying the table, and
            // const lets it pass between threads unchanged.
            auto ranked = std::make_shared<const sarvel::RankedTable>(std::move(designs));
            QMetaObject::invokeMethod(
                dialog, [this, ranked, stopped = result.stopped] { show_table(ranked, stopped); },
                Qt::QueuedConnection);
        } catch (const std::exception& e) {
            // Too many designs, or no memory for their table: nothing was evaluated.
            QMetaObject::invokeMethod(
                dialog,
                [this, text = QStringLiteral("❌ Greška: ") + QString::fromStdString(e.what())] {
                    // Showing an empty table joins the worker and resets running_ and the buttons.
                    // The error text must come after it, because show_table() writes a status line
                    // of its own.
                    show_table(std::make_shared<const sarvel::RankedTable>(), false);
                    status_label->setText(text);
                },
                Qt::QueuedConnection);
        }
    });
}

void ExploreDialog::stop() {
    // This only raises the flag and returns. The dialog stays in its running state until the
    // worker's table reaches show_table().
    if (stop_flag_) *stop_flag_ = true;
    stop_button->setEnabled(false);
}

void ExploreDialog::show_table(std::shared_ptr<const sarvel::RankedTable> table_shown, bool stopped) {
    // The worker posts this call as its last act, so the wait is short.
    join();
    ranked_ = std::move(table_shown);
    const sarvel::RankedTable& ranked = *ranked_;
    running_ = false;
    stop_flag_.reset();
    start_button->setEnabled(true);
    stop_button->setEnabled(false);
    // The cells are those of the table the batch command writes.
    cells_ = sarvel::sweep_table_rows(ranked);
    groups_.clear();
    failed_.clear();
    // Rows of cells_ are taken to come ranked first, then dropped, then failed. With 3 ranked, 2
    // dropped and 1 failed, the loop sets groups 0 to 2, the resize marks 3 to 5 as dropped, and
    // only failed_[5] becomes true. A front list shorter than the ranking counts the rest as not
    // on the front.
    for (std::size_t r = 0; r < ranked.ranked.size(); ++r) {
        groups_.push_back(r < ranked.front.size() && ranked.front[r] ? PlotPoint::front : PlotPoint::ranked);
    }
    groups_.resize(cells_.size(), PlotPoint::dropped);
    failed_.assign(cells_.size(), false);
    std::fill(failed_.end() - static_cast<long>(ranked.failed.size()), failed_.end(), true);
    fill_table();
    plot->mark_row(std::nullopt);  // a new table: no design of it shown yet
    update_plot();
    std::string status = std::string(stopped ? "⛔ Prekinuto; " : "✅ ") + "dizajna: " + std::to_string(cells_.size()) +
                         ", rangirano " + std::to_string(ranked.ranked.size()) + ", van ograničenja " +
                         std::to_string(ranked.dropped.size()) + ", neuspešno " + std::to_string(ranked.failed.size());
    const std::string misses = sarvel::limit_misses_line(ranked);
    if (!misses.empty()) status += "\n" + misses;
    status_label->setText(QString::fromStdString(status));
}

sarvel::FormSnapshot ExploreDialog::row_form(int row) const {
    // Sorting moves the table's rows, so the view row is no index into cells_; the item in column
    // 0 carries that index as data.
    const std::size_t cell_row = table->item(row, 0)->data(Qt::UserRole + 1).toULongLong();
    // Column 1 holds the design's number counted from 1, while the plan counts from 0: "17" gives
    // index 16.
    const std::uint64_t index = std::stoull(cells_[cell_row][1]) - 1;
    const sarvel::FormSnapshot design = sarvel::design_form(plan_, index);
    sarvel::FormSnapshot form = base_form_;
    // Only the swept fields and the tolerances come from the design. The rest stays as in
    // base_form_, including the structure and stability switches that start() changes for the
    // sweep alone.
    for (std::size_t f = sarvel::SWEEP_FIRST_FIELD; f < sarvel::FORM_FIELD_COUNT; ++f) form.texts[f] = design.texts[f];
    form.extras.length_tol = design.extras.length_tol;
    form.extras.angle_tol = design.extras.angle_tol;
    return form;
}
