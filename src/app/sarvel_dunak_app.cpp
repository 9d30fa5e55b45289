/*
 * Builds the main window and carries each run from the button to the view. A press copies the form
 * into a snapshot, which a background thread works through while its log lines and result are
 * posted back to the main thread. The run flag and the queue of waiting snapshots are touched only
 * on the main thread, so they need no lock; the end of one run starts the next. The legend and the
 * 3D view drive each other: selected rows highlight triangles, and a picked triangle selects its
 * row, which comes back through the legend's own signal.
 */
#include "app/sarvel_dunak_app.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStringList>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWidget>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "app/dome_view.h"
#include "app/processing_run.h"
#include "app/type_legend.h"
#include "tubes/boje.h"
#include "view/view_text.h"

namespace {

// The status line's resting text, put back after a good run and whenever no type is highlighted.
const char* const hint_text =
    "Prevucite mišem za okretanje, točkićem uvećajte; klik na trougao pokazuje njegov tip, "
    "izbor reda u legendi ističe trouglove tog tipa.";

}  // namespace

SarvelDunakApp::SarvelDunakApp(QWidget* root_window) : root(root_window) {
    root->setWindowTitle(QStringLiteral("Sarvel Dunak Kupola - Generator"));
    create_widgets();
}

// Both sides are built before the sizes are worked out, because the split at the end asks
// form_panel for its size hint.
void SarvelDunakApp::create_widgets() {
    // The form scrolls when the window is smaller than it, so the window fits
    // small screens; otherwise it fills its side.
    auto* form_scroll = new QScrollArea(root);
    form_scroll->setWidgetResizable(true);
    form_scroll->setFrameShape(QFrame::NoFrame);
    form_scroll->setWidget(create_form(form_scroll));
    form_scroll->setMinimumWidth(240);

    splitter = new QSplitter(Qt::Horizontal, root);
    splitter->setChildrenCollapsible(false);
    splitter->addWidget(form_scroll);
    splitter->addWidget(create_view_side(splitter));
    // Extra width from enlarging the window goes to the view; the form keeps its own.
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    auto* layout = new QHBoxLayout(root);
    layout->addWidget(splitter);

    // Open at a comfortable size, but never larger than the screen.
    QSize size(1200, 800);
    // With 1280 x 720 available the limit is 1152 x 648, so the window opens at that size. Without
    // a screen it stays 1200 x 800.
    if (const QScreen* screen = root->screen()) size = size.boundedTo(screen->availableGeometry().size() * 0.9);
    root->resize(size);
    // The form gets its full width when that leaves the view room; else half.
    const int form_width = form_panel->sizeHint().width();
    // With a form 500 wide, a 1200 window leaves 700 for the view, so the form gets its 500; an
    // 800 window would leave only 300, so each side gets 400.
    const int left = size.width() - form_width >= 400 ? form_width : size.width() / 2;
    splitter->setSizes({left, size.width() - left});
}

// Fills a two-column grid from top to bottom, with row as the next free line, and leaves in the
// members the widgets that snapshot() reads later.
QWidget* SarvelDunakApp::create_form(QWidget* parent) {
    form_panel = new QWidget(parent);
    auto* grid = new QGridLayout(form_panel);
    int row = 0;
    for (const auto& field : sarvel::FORM_FIELDS) {
        const QString label = QString::fromUtf8(field.label);
        grid->addWidget(new QLabel(label, form_panel), row, 0, Qt::AlignLeft | Qt::AlignVCenter);
        auto* entry = new QLineEdit(QString::fromUtf8(field.default_text), form_panel);
        // Wide enough to show the default file name whole.
        entry->setMinimumWidth(entry->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 32);
        grid->addWidget(entry, row, 1);
        // The label is the key snapshot() looks the entry up by, so labels must be unique: a
        // repeated one would replace the earlier pointer.
        entries[label] = entry;
        ++row;
    }

    grid->addWidget(new QLabel(QString::fromUtf8(sarvel::COLOR_LABEL), form_panel), row, 0,
                    Qt::AlignLeft | Qt::AlignVCenter);
    color_combo = new QComboBox(form_panel);
    color_combo->setEditable(false);
    // Items follow the order of BOJE, since a snapshot passes on the chosen position and not the
    // name.
    for (const auto& c : sarvel::BOJE) color_combo->addItem(QString::fromUtf8(c.name));
    color_combo->setCurrentIndex(0);
    // Set by hand because the signal is connected only afterwards and reports changes, not the
    // starting value.
    color_var = color_combo->currentText();
    QObject::connect(color_combo, &QComboBox::currentTextChanged, form_panel,
                     [this](const QString& t) { color_var = t; });
    grid->addWidget(color_combo, row, 1);
    ++row;

    // Extra outputs: check boxes, and the fabrication pack's tolerances beside its box.
    auto* extras_row = new QWidget(form_panel);
    auto* extras_layout = new QHBoxLayout(extras_row);
    extras_layout->setContentsMargins(0, 0, 0, 0);
    fabrication_check = new QCheckBox(QString::fromUtf8(sarvel::FABRICATION_CHECK.label), extras_row);
    extras_layout->addWidget(fabrication_check);
    // Adds a label and a narrow entry to the extras row. The entry is disabled explicitly, as
    // toggled fires only when the box changes and it starts unchecked.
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
    auto* button_row = new QWidget(form_panel);
    auto* button_layout = new QHBoxLayout(button_row);
    button_layout->setContentsMargins(0, 10, 0, 10);
    run_button = new QPushButton(QStringLiteral("Pokreni"), button_row);
    button_layout->addWidget(run_button, 0, Qt::AlignHCenter);
    QObject::connect(run_button, &QPushButton::clicked, form_panel, [this] { run_program(); });
    grid->addWidget(button_row, row, 0, 1, 2);
    ++row;

    log_output = new QPlainTextEdit(form_panel);
    log_output->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    log_output->setWordWrapMode(QTextOption::WordWrap);
    log_output->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Frame and document margin count twice, for top and bottom, so that the minimum height leaves
    // room for 20 full text lines.
    const int frame = 2 * log_output->frameWidth() + 2 * static_cast<int>(log_output->document()->documentMargin());
    log_output->setMinimumHeight(20 * log_output->fontMetrics().lineSpacing() + frame);
    grid->addWidget(log_output, row, 0, 1, 2);

    grid->setColumnStretch(0, 0);
    grid->setColumnStretch(1, 1);
    // row was not advanced after the log area, so it still names the log's line: the rows above
    // keep their height and the log takes what is left.
    for (int r = 0; r < row; ++r) grid->setRowStretch(r, 0);
    grid->setRowStretch(row, 1);
    return form_panel;
}

// Stacks the summary, tool bar, view with legend, and status line. The connections come last
// because they need both the view and the legend to exist.
QWidget* SarvelDunakApp::create_view_side(QWidget* parent) {
    view_panel = new QWidget(parent);
    auto* side = new QVBoxLayout(view_panel);
    side->setContentsMargins(0, 0, 0, 0);

    summary_label = new QLabel(view_panel);
    summary_label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    summary_label->setWordWrap(true);  // a long line wraps rather than widening the side
    side->addWidget(summary_label);

    view_tools = new QToolBar(view_panel);
    view_tools->setToolButtonStyle(Qt::ToolButtonTextOnly);
    const auto add_action = [this](const char* text, const char* tip) {
        QAction* action = view_tools->addAction(QString::fromUtf8(text));
        action->setToolTip(QString::fromUtf8(tip));
        return action;
    };
    fit_action = add_action("Uklopi", "Prikaži celu kupolu (taster F)");
    top_action = add_action("Odozgo", "Pogled odozgo (taster 1)");
    side_action = add_action("Sa strane", "Pogled sa strane (taster 2)");
    three_quarter_action = add_action("Tri četvrtine", "Pogled iz tri četvrtine (taster 3)");
    view_tools->addSeparator();
    wireframe_action = view_tools->addAction(QStringLiteral("Žičani model"));
    wireframe_action->setCheckable(true);
    side->addWidget(view_tools);

    auto* stack = new QSplitter(Qt::Vertical, view_panel);
    stack->setChildrenCollapsible(false);
    view = new DomeView(stack);
    legend = make_type_legend(stack);
    stack->addWidget(view);
    stack->addWidget(legend);
    // Spare height is shared three to two between the view and the legend; the user can still drag
    // the border.
    stack->setStretchFactor(0, 3);
    stack->setStretchFactor(1, 2);
    side->addWidget(stack, 1);

    status_label = new QLabel(QString::fromUtf8(hint_text), view_panel);
    status_label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    status_label->setWordWrap(true);
    side->addWidget(status_label);

    QObject::connect(fit_action, &QAction::triggered, view, [this] { view->fit_view(); });
    QObject::connect(top_action, &QAction::triggered, view, [this] { view->show_preset(sarvel::view::Preset::top); });
    QObject::connect(side_action, &QAction::triggered, view, [this] { view->show_preset(sarvel::view::Preset::side); });
    QObject::connect(three_quarter_action, &QAction::triggered, view,
                     [this] { view->show_preset(sarvel::view::Preset::three_quarter); });
    QObject::connect(wireframe_action, &QAction::toggled, view, [this](bool on) { view->set_wireframe(on); });
    QObject::connect(legend, &QTableWidget::itemSelectionChanged, view, [this] { legend_selection_changed(); });
    // The view reports a pick through this callable; an empty optional means that no triangle was
    // hit.
    view->on_pick = [this](std::optional<std::size_t> triangle) { triangle_picked(triangle); };
    return view_panel;
}

// Touches widgets, so it must run on the main thread; the worker reaches it through queued calls.
void SarvelDunakApp::log(const QString& msg) {
    // Text goes in at the cursor and replaces a selection, and the user may have clicked or
    // selected inside the log, so the cursor is moved to the end first.
    log_output->moveCursor(QTextCursor::End);
    log_output->insertPlainText(msg + QLatin1Char('\n'));
    log_output->moveCursor(QTextCursor::End);
    log_output->ensureCursorVisible();
    log_output->verticalScrollBar()->setValue(log_output->verticalScrollBar()->maximum());
}

sarvel::FormSnapshot SarvelDunakApp::snapshot() const {
    sarvel::FormSnapshot form;
    for (std::size_t i = 0; i < sarvel::FORM_FIELD_COUNT; ++i) {
        // Texts keep the order of FORM_FIELDS. at() throws if a label has no entry, so create_form
        // must have run over the same table.
        form.texts[i] = entries.at(QString::fromUtf8(sarvel::FORM_FIELDS[i].label))->text().toStdString();
    }
    form.color_position = color_combo->currentIndex();
    form.extras.fabrication = fabrication_check->isChecked();
    // The tolerance texts are copied even while their entries are disabled; the fabrication flag
    // tells whether they count.
    form.extras.length_tol = length_tol_entry->text().toStdString();
    form.extras.angle_tol = angle_tol_entry->text().toStdString();
    form.extras.gltf = gltf_check->isChecked();
    return form;
}

void SarvelDunakApp::run_program() {
    // Taken before the check, so a queued run uses the form as it stood at the press, whatever is
    // edited while it waits.
    sarvel::FormSnapshot form = snapshot();
    if (run_active_) {
        pending_runs_.push_back(std::move(form));
        return;
    }
    start_worker(std::move(form));
}

// Call only from the main thread and with no run active. The flag is raised before the thread
// exists, so a press that follows is queued.
void SarvelDunakApp::start_worker(sarvel::FormSnapshot form) {
    run_active_ = true;
    // The log area is the context of every hand-over: calls queued for it are
    // carried out on the main thread, in the order they were posted.
    QWidget* context = log_output;
    // The closure owns its form and reads no widget. It does hold this and the log area as plain
    // pointers, so both must outlive the run.
    std::thread worker([this, context, form = std::move(form)] {
        const auto post_line = [this, context](const std::string& line) {
            // The line is converted to a QString held by the queued call, as the reference may be
            // gone by the time the main thread gets to it.
            QMetaObject::invokeMethod(
                context, [this, text = QString::fromStdString(line)] { log(text); }, Qt::QueuedConnection);
        };
        // Filled through a writable pointer, then handed over as const once the run has succeeded;
        // after a failure result stays null.
        auto computed = std::make_shared<sarvel::RunResult>();
        std::shared_ptr<const sarvel::RunResult> result;
        if (sarvel::run_processing(form, post_line, computed.get())) result = std::move(computed);
        // Posted after a failure too: only run_finished clears the flag, and without it queued
        // runs would never start. It comes behind the run's log lines, so they are shown first.
        QMetaObject::invokeMethod(
            context, [this, result = std::move(result)] { run_finished(result); }, Qt::QueuedConnection);
    });
    // A detached thread does not keep the process alive.
    worker.detach();
}

void SarvelDunakApp::run_finished(std::shared_ptr<const sarvel::RunResult> result) {
    run_active_ = false;
    if (result) {
        // The pointer is shared, so the view can keep the result after this call returns; the
        // legend and pick handlers read it back through view->result().
        view->show_result(result);
        fill_type_legend(legend, result->analysis.grouping, view->palette());
        const auto& grouping = result->analysis.grouping;
        const sarvel::view::DomeSummary summary =
            sarvel::view::summarize(result->surface.merged.verts, result->surface.edges, grouping.labels.size(),
                                    grouping.group_stats.size(), result->params.z_cut);
        summary_label->setText(QString::fromStdString(sarvel::view::summary_line(summary)));
        status_label->setText(QString::fromUtf8(hint_text));
    } else {
        // The summary, legend and status line are left as they were after a failed run.
        view->show_failed_run();
    }
    // Takes one waiting form, oldest first. The flag is raised again within this same main-thread
    // call, so no press can slip in between and start a second worker.
    if (pending_runs_.empty()) return;
    sarvel::FormSnapshot next = std::move(pending_runs_.front());
    pending_runs_.pop_front();
    start_worker(std::move(next));
}

// Runs for selections made by the user and also for those triangle_picked makes in code.
void SarvelDunakApp::legend_selection_changed() {
    const std::vector<int> types = selected_types(legend);
    // Passed on before the early return, so that an emptied selection reaches the view as well.
    view->set_highlighted_types(types);
    if (types.empty() || !view->result()) {
        status_label->setText(QString::fromUtf8(hint_text));
        return;
    }
    const auto& stats = view->result()->analysis.grouping.group_stats;
    std::int64_t count = 0;
    QStringList names;
    for (int t : types) {
        names << QString::number(t);
        // A type without statistics is still named but adds nothing. Types 2 and 5 with counts 10
        // and 4 give "2, 5" and 14.
        if (const auto it = stats.find(t); it != stats.end()) count += it->second.count;
    }
    status_label->setText(
        QStringLiteral("Istaknuti tipovi: %1 · trouglova: %2").arg(names.join(QStringLiteral(", "))).arg(count));
}

void SarvelDunakApp::triangle_picked(std::optional<std::size_t> triangle) {
    const auto& result = view->result();
    // The index is used on both the triangles and the labels, so it must lie within each; a miss,
    // an absent result or an index out of range all clear the selection.
    if (!triangle || !result || *triangle >= result->analysis.triangles.size() ||
        *triangle >= result->analysis.grouping.labels.size()) {
        // If rows were selected, the change signal runs legend_selection_changed, which puts the
        // hint back.
        legend->clearSelection();
        return;
    }
    const int type = result->analysis.grouping.labels[*triangle];
    // Must come before the status text: a changed selection calls legend_selection_changed at
    // once, and that writes its own status, which the triangle's line then replaces.
    select_type_row(legend, type);
    status_label->setText(QString::fromStdString(
        sarvel::view::triangle_status(*triangle, type, result->analysis.triangles[*triangle])));
}
