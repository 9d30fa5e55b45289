#include "gui/explore_dialog.h"

#include <QDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>
#include <utility>

#include "explore/ranking.h"
#include "explore/sweep_options.h"
#include "explore/sweep_table.h"

namespace {

QLineEdit* add_entry(QFormLayout* layout, QWidget* parent, const QString& label, const QString& text,
                     const QString& tooltip) {
    auto* entry = new QLineEdit(text, parent);
    entry->setToolTip(tooltip);
    layout->addRow(label, entry);
    return entry;
}

std::string text_of(const QLineEdit* entry) { return entry->text().trimmed().toStdString(); }

// A cell sorted by its number; an empty cell sorts after every number.
struct NumberItem : QTableWidgetItem {
    explicit NumberItem(const QString& text) : QTableWidgetItem(text) {}
    bool operator<(const QTableWidgetItem& other) const override {
        bool ok_a = false, ok_b = false;
        const double a = text().toDouble(&ok_a), b = other.text().toDouble(&ok_b);
        if (ok_a != ok_b) return ok_a;
        return ok_a ? a < b : text() < other.text();
    }
};

// Table column of the design number.
constexpr int kDesignColumn = 1;

}  // namespace

ExploreDialog::ExploreDialog(QWidget* parent, const sarvel::FormSnapshot& form,
                             std::function<void(const sarvel::FormSnapshot&)> open_design)
    : base_form_(form), open_design_(std::move(open_design)) {
    dialog = new QDialog(parent);
    guard_ = dialog;
    dialog->setWindowTitle(QStringLiteral("Istraži dizajne"));
    auto* layout = new QHBoxLayout(dialog);

    auto* left = new QWidget(dialog);
    auto* fields = new QFormLayout(left);
    const QString range_tip =
        QStringLiteral("Vrednost, ili opseg OD:DO ili OD:DO:KORAK (na primer 8:24 ili 0:2.5:0.5)");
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
    rank_entry = add_entry(fields, left, QStringLiteral("Rangiranje"), QString::fromUtf8(sarvel::DEFAULT_RANK),
                           QStringLiteral("Kolone spojene sa + se sabiraju, ključevi odvojeni zarezom se porede "
                                          "redom, - na početku ključa: veće ide prvo"));
    auto* buttons = new QHBoxLayout();
    start_button = new QPushButton(QStringLiteral("Pokreni"), left);
    stop_button = new QPushButton(QStringLiteral("Prekini"), left);
    stop_button->setEnabled(false);
    buttons->addWidget(start_button);
    buttons->addWidget(stop_button);
    fields->addRow(buttons);
    progress_bar = new QProgressBar(left);
    progress_bar->setRange(0, 1);
    progress_bar->setValue(0);
    fields->addRow(progress_bar);
    status_label = new QLabel(left);
    status_label->setWordWrap(true);
    fields->addRow(status_label);
    layout->addWidget(left);

    table = new QTableWidget(dialog);
    QStringList headers;
    for (const std::string& c : sarvel::sweep_table_columns()) headers << QString::fromStdString(c);
    table->setColumnCount(static_cast<int>(headers.size()));
    table->setHorizontalHeaderLabels(headers);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setToolTip(QStringLiteral("Dvoklik na red učitava dizajn u formu i pokreće ga"));
    table->verticalHeader()->setVisible(false);
    layout->addWidget(table, 1);
    dialog->resize(1100, 600);

    QObject::connect(start_button, &QPushButton::clicked, dialog, [this] { start(); });
    QObject::connect(stop_button, &QPushButton::clicked, dialog, [this] { stop(); });
    QObject::connect(table, &QTableWidget::cellDoubleClicked, dialog, [this](int row, int) {
        const QTableWidgetItem* failure = table->item(row, table->columnCount() - 1);
        if (open_design_ && (!failure || failure->text().isEmpty())) open_design_(row_form(row));
    });
}

ExploreDialog::~ExploreDialog() {
    if (stop_flag_) *stop_flag_ = true;
    join();
    // The dialog is a child of the window; it may have gone with it already.
    delete guard_.data();
}

void ExploreDialog::join() {
    if (worker_.joinable()) worker_.join();
}

void ExploreDialog::start() {
    if (running_) return;
    join();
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
    sweep.rank = text_of(rank_entry);
    sarvel::RankOrder order;
    sarvel::Constraints constraints;
    try {
        order = sarvel::rank_order(sweep);
        constraints = sarvel::sweep_constraints(sweep);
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
        QMetaObject::invokeMethod(
            dialog,
            [this, done, total] {
                progress_bar->setRange(0, static_cast<int>(std::min<std::uint64_t>(total, 1u << 30)));
                progress_bar->setValue(static_cast<int>(std::min<std::uint64_t>(done, 1u << 30)));
                progress_bar->setFormat(QStringLiteral("%1/%2").arg(done).arg(total));
            },
            Qt::QueuedConnection);
    };
    worker_ = std::thread([this, control, plan = plan_, order, constraints, stop = stop_flag_] {
        try {
            sarvel::SweepResult result = sarvel::run_sweep(plan, control);
            auto ranked = std::make_shared<const sarvel::RankedTable>(
                sarvel::rank_designs(std::move(result.rows), order, constraints));
            QMetaObject::invokeMethod(
                dialog, [this, ranked, stopped = result.stopped] { show_table(*ranked, stopped); },
                Qt::QueuedConnection);
        } catch (const std::exception& e) {
            // Too many designs, or no memory for their table: nothing was evaluated.
            QMetaObject::invokeMethod(
                dialog,
                [this, text = QStringLiteral("❌ Greška: ") + QString::fromStdString(e.what())] {
                    show_table({}, false);
                    status_label->setText(text);
                },
                Qt::QueuedConnection);
        }
    });
}

void ExploreDialog::stop() {
    if (stop_flag_) *stop_flag_ = true;
    stop_button->setEnabled(false);
}

void ExploreDialog::show_table(const sarvel::RankedTable& ranked, bool stopped) {
    join();
    running_ = false;
    stop_flag_.reset();
    start_button->setEnabled(true);
    stop_button->setEnabled(false);
    // The cells are those of the table the batch command writes.
    const std::vector<std::vector<std::string>> rows = sarvel::sweep_table_rows(ranked);
    table->setSortingEnabled(false);
    table->clearContents();
    table->setRowCount(static_cast<int>(rows.size()));
    for (std::size_t r = 0; r < rows.size(); ++r) {
        for (std::size_t c = 0; c < rows[r].size(); ++c) {
            const QString text = QString::fromStdString(rows[r][c]);
            const bool text_column = c + 2 >= rows[r].size();  // the limit and the failure
            table->setItem(static_cast<int>(r), static_cast<int>(c),
                           text_column ? new QTableWidgetItem(text) : new NumberItem(text));
        }
    }
    table->setSortingEnabled(true);
    table->sortByColumn(0, Qt::AscendingOrder);
    table->resizeColumnsToContents();
    status_label->setText(QString::fromStdString(
        std::string(stopped ? "⛔ Prekinuto; " : "✅ ") + "dizajna: " + std::to_string(rows.size()) +
        ", rangirano " + std::to_string(ranked.ranked.size()) + ", van ograničenja " +
        std::to_string(ranked.dropped.size()) + ", neuspešno " + std::to_string(ranked.failed.size())));
}

sarvel::FormSnapshot ExploreDialog::row_form(int row) const {
    const std::uint64_t index = table->item(row, kDesignColumn)->text().toULongLong() - 1;
    const sarvel::FormSnapshot design = sarvel::design_form(plan_, index);
    sarvel::FormSnapshot form = base_form_;
    for (std::size_t f = sarvel::SWEEP_FIRST_FIELD; f < sarvel::FORM_FIELD_COUNT; ++f) form.texts[f] = design.texts[f];
    form.extras.length_tol = design.extras.length_tol;
    form.extras.angle_tol = design.extras.angle_tol;
    return form;
}
