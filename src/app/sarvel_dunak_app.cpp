#include "app/sarvel_dunak_app.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QWidget>
#include <string>
#include <thread>

#include "app/processing_run.h"
#include "tubes/boje.h"

SarvelDunakApp::SarvelDunakApp(QWidget* root_window) : root(root_window) {
    root->setWindowTitle(QStringLiteral("Sarvel Dunak Kupola - Generator"));
    create_widgets();
}

void SarvelDunakApp::create_widgets() {
    auto* grid = new QGridLayout(root);
    int row = 0;
    for (const auto& field : sarvel::FORM_FIELDS) {
        const QString label = QString::fromUtf8(field.label);
        grid->addWidget(new QLabel(label, root), row, 0, Qt::AlignLeft | Qt::AlignVCenter);
        auto* entry = new QLineEdit(QString::fromUtf8(field.default_text), root);
        // Wide enough to show the default file name whole.
        entry->setMinimumWidth(entry->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 32);
        grid->addWidget(entry, row, 1);
        entries[label] = entry;
        ++row;
    }

    grid->addWidget(new QLabel(QString::fromUtf8(sarvel::COLOR_LABEL), root), row, 0, Qt::AlignLeft | Qt::AlignVCenter);
    color_combo = new QComboBox(root);
    color_combo->setEditable(false);
    for (const auto& c : sarvel::BOJE) color_combo->addItem(QString::fromUtf8(c.name));
    color_combo->setCurrentIndex(0);
    color_var = color_combo->currentText();
    QObject::connect(color_combo, &QComboBox::currentTextChanged, root, [this](const QString& t) { color_var = t; });
    grid->addWidget(color_combo, row, 1);
    ++row;

    // Extra outputs: check boxes, and the fabrication pack's tolerances beside its box.
    auto* extras_row = new QWidget(root);
    auto* extras_layout = new QHBoxLayout(extras_row);
    extras_layout->setContentsMargins(0, 0, 0, 0);
    fabrication_check = new QCheckBox(QString::fromUtf8(sarvel::FABRICATION_CHECK.label), extras_row);
    extras_layout->addWidget(fabrication_check);
    const auto add_tolerance = [&](const sarvel::FormField& f) {
        extras_layout->addWidget(new QLabel(QString::fromUtf8(f.label), extras_row));
        auto* entry = new QLineEdit(QString::fromUtf8(f.default_text), extras_row);
        entry->setMaximumWidth(entry->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 10);
        entry->setEnabled(false);
        QObject::connect(fabrication_check, &QCheckBox::toggled, entry, &QLineEdit::setEnabled);
        extras_layout->addWidget(entry);
        return entry;
    };
    length_tol_entry = add_tolerance(sarvel::LENGTH_TOL_FIELD);
    angle_tol_entry = add_tolerance(sarvel::ANGLE_TOL_FIELD);
    extras_layout->addSpacing(12);
    gltf_check = new QCheckBox(QString::fromUtf8(sarvel::GLTF_CHECK.label), extras_row);
    extras_layout->addWidget(gltf_check);
    extras_layout->addStretch(1);
    grid->addWidget(extras_row, row, 0, 1, 2);
    ++row;

    // The button sits centred across both columns with 10 pixels above and below.
    auto* button_row = new QWidget(root);
    auto* button_layout = new QHBoxLayout(button_row);
    button_layout->setContentsMargins(0, 10, 0, 10);
    run_button = new QPushButton(QStringLiteral("Pokreni"), button_row);
    button_layout->addWidget(run_button, 0, Qt::AlignHCenter);
    QObject::connect(run_button, &QPushButton::clicked, root, [this] { run_program(); });
    grid->addWidget(button_row, row, 0, 1, 2);
    ++row;

    log_output = new QPlainTextEdit(root);
    log_output->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    log_output->setWordWrapMode(QTextOption::WordWrap);
    log_output->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    const int frame = 2 * log_output->frameWidth() + 2 * static_cast<int>(log_output->document()->documentMargin());
    log_output->setMinimumHeight(20 * log_output->fontMetrics().lineSpacing() + frame);
    grid->addWidget(log_output, row, 0, 1, 2);

    grid->setColumnStretch(0, 0);
    grid->setColumnStretch(1, 1);
    for (int r = 0; r < row; ++r) grid->setRowStretch(r, 0);
    grid->setRowStretch(row, 1);
}

void SarvelDunakApp::log(const QString& msg) {
    log_output->moveCursor(QTextCursor::End);
    log_output->insertPlainText(msg + QLatin1Char('\n'));
    log_output->moveCursor(QTextCursor::End);
    log_output->ensureCursorVisible();
    log_output->verticalScrollBar()->setValue(log_output->verticalScrollBar()->maximum());
}

sarvel::FormSnapshot SarvelDunakApp::snapshot() const {
    sarvel::FormSnapshot form;
    for (std::size_t i = 0; i < sarvel::FORM_FIELD_COUNT; ++i) {
        form.texts[i] = entries.at(QString::fromUtf8(sarvel::FORM_FIELDS[i].label))->text().toStdString();
    }
    form.color_position = color_combo->currentIndex();
    form.extras.fabrication = fabrication_check->isChecked();
    form.extras.length_tol = length_tol_entry->text().toStdString();
    form.extras.angle_tol = angle_tol_entry->text().toStdString();
    form.extras.gltf = gltf_check->isChecked();
    return form;
}

void SarvelDunakApp::run_program() {
    sarvel::FormSnapshot form = snapshot();
    if (run_active_) {
        pending_runs_.push_back(std::move(form));
        return;
    }
    start_worker(std::move(form));
}

void SarvelDunakApp::start_worker(sarvel::FormSnapshot form) {
    run_active_ = true;
    // The log area is the context of every hand-over: calls queued for it are
    // carried out on the main thread, in the order they were posted.
    QWidget* context = log_output;
    std::thread worker([this, context, form = std::move(form)] {
        const auto post_line = [this, context](const std::string& line) {
            QMetaObject::invokeMethod(
                context, [this, text = QString::fromStdString(line)] { log(text); }, Qt::QueuedConnection);
        };
        sarvel::run_processing(form, post_line);
        QMetaObject::invokeMethod(context, [this] { run_finished(); }, Qt::QueuedConnection);
    });
    // A detached thread does not keep the process alive.
    worker.detach();
}

void SarvelDunakApp::run_finished() {
    run_active_ = false;
    if (pending_runs_.empty()) return;
    sarvel::FormSnapshot next = std::move(pending_runs_.front());
    pending_runs_.pop_front();
    start_worker(std::move(next));
}
