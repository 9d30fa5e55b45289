#include "gui/sarvel_dunak_app.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMetaObject>
#include <QObject>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QShortcut>
#include <QSplitter>
#include <QStringList>
#include <QTableWidget>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "gui/dome_view.h"
#include "gui/explore_dialog.h"
#include "run/lattice_limits.h"
#include "run/processing_run.h"
#include "gui/type_legend.h"
#include "tubes/boje.h"
#include "view/view_text.h"

namespace {

// Sees the window's close event before the window does: the handler returns
// true to let the window close now.
class CloseGuard : public QObject {
public:
    explicit CloseGuard(std::function<bool()> on_close) : on_close_(std::move(on_close)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Close && !on_close_()) {
            event->ignore();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<bool()> on_close_;
};

const QString MARKED_STYLE = QStringLiteral("QLineEdit { border: 2px solid #d32f2f; }");

// The settings key of a form field: its batch option without the dashes.
QString settings_key(const sarvel::FormField& field) {
    return QStringLiteral("forma/") + QString::fromUtf8(field.option).remove(QLatin1Char('-'));
}

const char* const hint_text =
    "Prevucite mišem za okretanje, točkićem uvećajte; klik na trougao pokazuje njegov tip, "
    "izbor reda u legendi ističe trouglove tog tipa.";

}  // namespace

SarvelDunakApp::SarvelDunakApp(QWidget* root_window) : root(root_window) {
    root->setWindowTitle(QStringLiteral("Sarvel Dunak Kupola - Generator"));
    confirm_large_run = [this](const QString& question) {
        return QMessageBox::question(root, QStringLiteral("Veliki proračun"), question) == QMessageBox::Yes;
    };
    choose_output_file = [this](const QString& current) {
        return QFileDialog::getSaveFileName(root, QStringLiteral("Izlazni OBJ fajl"), current,
                                            QStringLiteral("OBJ žičani model (*.obj)"));
    };
    open_url = [](const QUrl& folder) { return QDesktopServices::openUrl(folder); };
    create_widgets();
    load_settings();
    close_guard_ = std::make_unique<CloseGuard>([this] { return close_requested(); });
    root->installEventFilter(close_guard_.get());
}

SarvelDunakApp::~SarvelDunakApp() {
    if (root) root->removeEventFilter(close_guard_.get());
}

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
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    auto* layout = new QHBoxLayout(root);
    layout->addWidget(splitter);

    // Open at a comfortable size, but never larger than the screen.
    QSize size(1200, 800);
    if (const QScreen* screen = root->screen()) size = size.boundedTo(screen->availableGeometry().size() * 0.9);
    root->resize(size);
    // The form gets its full width when that leaves the view room; else half.
    const int form_width = form_panel->sizeHint().width();
    const int left = size.width() - form_width >= 400 ? form_width : size.width() / 2;
    splitter->setSizes({left, size.width() - left});
}

QWidget* SarvelDunakApp::create_form(QWidget* parent) {
    form_panel = new QWidget(parent);
    auto* grid = new QGridLayout(form_panel);
    int row = 0;
    for (const auto& field : sarvel::FORM_FIELDS) {
        const QString label = QString::fromUtf8(field.label);
        auto* label_widget = new QLabel(label, form_panel);
        label_widget->setToolTip(QString::fromUtf8(field.tooltip));
        grid->addWidget(label_widget, row, 0, Qt::AlignLeft | Qt::AlignVCenter);
        auto* entry = new QLineEdit(QString::fromUtf8(field.default_text), form_panel);
        entry->setToolTip(QString::fromUtf8(field.tooltip));
        // Wide enough to show the default file name whole.
        entry->setMinimumWidth(entry->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 32);
        if (row == 0) {
            // The file name with its "…" button for a save dialog.
            auto* file_row = new QWidget(form_panel);
            auto* file_layout = new QHBoxLayout(file_row);
            file_layout->setContentsMargins(0, 0, 0, 0);
            entry->setParent(file_row);
            file_layout->addWidget(entry, 1);
            browse_button = new QPushButton(QStringLiteral("…"), file_row);
            browse_button->setToolTip(QStringLiteral("Izaberi fajl i folder za izlaz"));
            browse_button->setFixedWidth(browse_button->fontMetrics().horizontalAdvance(QStringLiteral("…")) * 4);
            QObject::connect(browse_button, &QPushButton::clicked, root, [this] { browse_output_file(); });
            file_layout->addWidget(browse_button);
            grid->addWidget(file_row, row, 1);
        } else {
            grid->addWidget(entry, row, 1);
        }
        entries[label] = entry;
        ++row;
    }

    grid->addWidget(new QLabel(QString::fromUtf8(sarvel::COLOR_LABEL), form_panel), row, 0, Qt::AlignLeft | Qt::AlignVCenter);
    color_combo = new QComboBox(form_panel);
    color_combo->setEditable(false);
    for (const auto& c : sarvel::BOJE) color_combo->addItem(QString::fromUtf8(c.name));
    color_combo->setCurrentIndex(0);
    color_combo->setToolTip(QStringLiteral("Boja cevi u PLY modelu cevi"));
    color_var = color_combo->currentText();
    QObject::connect(color_combo, &QComboBox::currentTextChanged, root, [this](const QString& t) { color_var = t; });
    grid->addWidget(color_combo, row, 1);
    ++row;

    // Extra outputs: check boxes, and the fabrication pack's tolerances beside its box.
    auto* extras_row = new QWidget(form_panel);
    auto* extras_layout = new QHBoxLayout(extras_row);
    extras_layout->setContentsMargins(0, 0, 0, 0);
    fabrication_check = new QCheckBox(QString::fromUtf8(sarvel::FABRICATION_CHECK.label), extras_row);
    fabrication_check->setToolTip(QString::fromUtf8(sarvel::FABRICATION_CHECK.tooltip));
    extras_layout->addWidget(fabrication_check);
    const auto add_tolerance = [&](const sarvel::FormField& f) {
        extras_layout->addWidget(new QLabel(QString::fromUtf8(f.label), extras_row));
        auto* entry = new QLineEdit(QString::fromUtf8(f.default_text), extras_row);
        entry->setToolTip(QString::fromUtf8(f.tooltip));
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
    gltf_check->setToolTip(QString::fromUtf8(sarvel::GLTF_CHECK.tooltip));
    extras_layout->addWidget(gltf_check);
    extras_layout->addStretch(1);
    grid->addWidget(extras_row, row, 0, 1, 2);
    ++row;

    // The button sits centred across both columns with 10 pixels above and
    // below, "Prekini" beside it and the progress bar under them.
    auto* button_row = new QWidget(form_panel);
    auto* button_column = new QVBoxLayout(button_row);
    button_column->setContentsMargins(0, 10, 0, 10);
    auto* button_layout = new QHBoxLayout();
    button_column->addLayout(button_layout);
    defaults_button = new QPushButton(QStringLiteral("Podrazumevane vrednosti"), button_row);
    defaults_button->setToolTip(QStringLiteral("Vraća sva polja na početne vrednosti"));
    QObject::connect(defaults_button, &QPushButton::clicked, root, [this] {
        set_form(sarvel::default_form());
        clear_marks();
    });
    button_layout->addWidget(defaults_button);
    button_layout->addStretch(1);
    run_button = new QPushButton(QStringLiteral("Pokreni"), button_row);
    run_button->setToolTip(QStringLiteral("Pokreće proračun (Enter, Ctrl+R)"));
    QObject::connect(run_button, &QPushButton::clicked, root, [this] { run_program(); });
    button_layout->addWidget(run_button);
    stop_button = new QPushButton(QStringLiteral("Prekini"), button_row);
    stop_button->setToolTip(QStringLiteral("Zaustavlja proračun (Esc); fajl koji se upravo piše ostaje kakav je bio"));
    stop_button->setEnabled(false);
    QObject::connect(stop_button, &QPushButton::clicked, root, [this] { stop_program(); });
    button_layout->addWidget(stop_button);
    explore_button = new QPushButton(QStringLiteral("Istraži"), button_row);
    explore_button->setToolTip(
        QStringLiteral("Istražuje opsege polja i traži kupolu sa najmanje vrsta delova"));
    QObject::connect(explore_button, &QPushButton::clicked, root, [this] { open_explorer(); });
    button_layout->addWidget(explore_button);
    button_layout->addStretch(1);
    open_folder_button = new QPushButton(QStringLiteral("Otvori folder"), button_row);
    open_folder_button->setToolTip(QStringLiteral("Otvara folder izlaznih fajlova"));
    QObject::connect(open_folder_button, &QPushButton::clicked, root, [this] { open_output_folder(); });
    button_layout->addWidget(open_folder_button);
    progress_bar = new QProgressBar(button_row);
    progress_bar->setRange(0, 1);
    progress_bar->setValue(0);
    progress_bar->setTextVisible(true);
    progress_bar->setFormat(QString());
    button_column->addWidget(progress_bar);
    grid->addWidget(button_row, row, 0, 1, 2);
    ++row;

    log_output = new QPlainTextEdit(form_panel);
    log_output->setReadOnly(true);
    log_output->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    log_output->setWordWrapMode(QTextOption::WordWrap);
    log_output->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    const int frame = 2 * log_output->frameWidth() + 2 * static_cast<int>(log_output->document()->documentMargin());
    log_output->setMinimumHeight(20 * log_output->fontMetrics().lineSpacing() + frame);
    grid->addWidget(log_output, row, 0, 1, 2);
    const int log_row = row;
    ++row;

    clear_log_button = new QPushButton(QStringLiteral("Očisti"), form_panel);
    clear_log_button->setToolTip(QStringLiteral("Briše sadržaj dnevnika"));
    QObject::connect(clear_log_button, &QPushButton::clicked, log_output, &QPlainTextEdit::clear);
    grid->addWidget(clear_log_button, row, 1, Qt::AlignRight);

    grid->setColumnStretch(0, 0);
    grid->setColumnStretch(1, 1);
    for (int r = 0; r <= row; ++r) grid->setRowStretch(r, 0);
    grid->setRowStretch(log_row, 1);

    // Enter in any field runs; a field marked as wrong is unmarked once edited.
    const auto watch_entry = [this](QLineEdit* entry) {
        QObject::connect(entry, &QLineEdit::returnPressed, root, [this] { run_program(); });
        QObject::connect(entry, &QLineEdit::textEdited, entry, [entry] { entry->setStyleSheet(QString()); });
    };
    for (const auto& [label, entry] : entries) watch_entry(entry);
    watch_entry(length_tol_entry);
    watch_entry(angle_tol_entry);

    auto* run_key = new QShortcut(QKeySequence(QStringLiteral("Ctrl+R")), root);
    QObject::connect(run_key, &QShortcut::activated, root, [this] { run_program(); });
    auto* stop_key = new QShortcut(QKeySequence(Qt::Key_Escape), root);
    QObject::connect(stop_key, &QShortcut::activated, root, [this] { stop_program(); });
    auto* quit_key = new QShortcut(QKeySequence(QStringLiteral("Ctrl+Q")), root);
    QObject::connect(quit_key, &QShortcut::activated, root, [this] { root->close(); });
    return form_panel;
}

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
    view->on_pick = [this](std::optional<std::size_t> triangle) { triangle_picked(triangle); };
    return view_panel;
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

void SarvelDunakApp::set_form(const sarvel::FormSnapshot& form) {
    for (std::size_t i = 0; i < sarvel::FORM_FIELD_COUNT; ++i) {
        entries.at(QString::fromUtf8(sarvel::FORM_FIELDS[i].label))->setText(QString::fromStdString(form.texts[i]));
    }
    color_combo->setCurrentIndex(form.color_position);
    fabrication_check->setChecked(form.extras.fabrication);
    length_tol_entry->setText(QString::fromStdString(form.extras.length_tol));
    angle_tol_entry->setText(QString::fromStdString(form.extras.angle_tol));
    gltf_check->setChecked(form.extras.gltf);
}

void SarvelDunakApp::save_settings() const {
    const sarvel::FormSnapshot form = snapshot();
    QSettings settings;
    for (std::size_t i = 0; i < sarvel::FORM_FIELD_COUNT; ++i) {
        settings.setValue(settings_key(sarvel::FORM_FIELDS[i]), QString::fromStdString(form.texts[i]));
    }
    settings.setValue(QStringLiteral("forma/boja"), form.color_position);
    settings.setValue(settings_key(sarvel::FABRICATION_CHECK), form.extras.fabrication);
    settings.setValue(settings_key(sarvel::LENGTH_TOL_FIELD), QString::fromStdString(form.extras.length_tol));
    settings.setValue(settings_key(sarvel::ANGLE_TOL_FIELD), QString::fromStdString(form.extras.angle_tol));
    settings.setValue(settings_key(sarvel::GLTF_CHECK), form.extras.gltf);
}

void SarvelDunakApp::load_settings() {
    // Values missing from the settings keep what the form shows.
    sarvel::FormSnapshot form = snapshot();
    const QSettings settings;
    const auto text = [&settings](const sarvel::FormField& f, std::string& value) {
        const QVariant v = settings.value(settings_key(f));
        if (v.isValid()) value = v.toString().toStdString();
    };
    for (std::size_t i = 0; i < sarvel::FORM_FIELD_COUNT; ++i) text(sarvel::FORM_FIELDS[i], form.texts[i]);
    const int colour = settings.value(QStringLiteral("forma/boja"), form.color_position).toInt();
    if (colour >= 0 && colour < color_combo->count()) form.color_position = colour;
    form.extras.fabrication = settings.value(settings_key(sarvel::FABRICATION_CHECK), false).toBool();
    text(sarvel::LENGTH_TOL_FIELD, form.extras.length_tol);
    text(sarvel::ANGLE_TOL_FIELD, form.extras.angle_tol);
    form.extras.gltf = settings.value(settings_key(sarvel::GLTF_CHECK), false).toBool();
    set_form(form);
}

void SarvelDunakApp::mark_field(const QString& label) {
    QLineEdit* entry = nullptr;
    if (auto it = entries.find(label); it != entries.end()) entry = it->second;
    if (label == QString::fromUtf8(sarvel::LENGTH_TOL_FIELD.label)) entry = length_tol_entry;
    if (label == QString::fromUtf8(sarvel::ANGLE_TOL_FIELD.label)) entry = angle_tol_entry;
    if (entry) entry->setStyleSheet(MARKED_STYLE);
}

void SarvelDunakApp::clear_marks() {
    for (const auto& [label, entry] : entries) entry->setStyleSheet(QString());
    length_tol_entry->setStyleSheet(QString());
    angle_tol_entry->setStyleSheet(QString());
}

void SarvelDunakApp::run_program() {
    if (close_pending_) return;
    sarvel::FormSnapshot form = snapshot();
    save_settings();
    clear_marks();
    // The form is checked here too, so the field at fault is marked; the run
    // itself logs the failure line.
    try {
        const sarvel::RunParameters p = sarvel::parse_form(form);
        const std::int64_t bytes = sarvel::estimate_output_bytes(p.n, p.segs);
        if (bytes > sarvel::LARGE_RUN_BYTES &&
            !confirm_large_run(QString::fromStdString("Ovaj proračun bi napisao oko " + sarvel::human_bytes(bytes) +
                                                      " fajlova. Da li da ga pokrenem?"))) {
            log(QStringLiteral("⛔ Proračun nije pokrenut: ") + QString::fromStdString(sarvel::large_run_text(bytes)) +
                QStringLiteral("."));
            return;
        }
    } catch (const sarvel::FieldError& e) {
        mark_field(QString::fromStdString(e.label));
    }
    if (run_active_) {
        for (const auto& waiting : pending_runs_) {
            if (waiting == form) {
                log(QStringLiteral("⏳ Isti proračun već čeka na red."));
                return;
            }
        }
        pending_runs_.push_back(std::move(form));
        log(QStringLiteral("⏳ Proračun čeka da se završi prethodni."));
        return;
    }
    start_worker(std::move(form));
}

void SarvelDunakApp::open_explorer() {
    if (!explorer) {
        explorer = std::make_unique<ExploreDialog>(root, snapshot(), [this](const sarvel::FormSnapshot& design) {
            set_form(design);
            run_program();
        });
    }
    explorer->dialog->show();
    explorer->dialog->raise();
}

void SarvelDunakApp::stop_program() {
    if (!run_active_) return;
    pending_runs_.clear();
    if (stop_flag_) *stop_flag_ = true;
    stop_button->setEnabled(false);
}

void SarvelDunakApp::set_running(bool running) {
    run_button->setText(running ? QStringLiteral("Radi…") : QStringLiteral("Pokreni"));
    stop_button->setEnabled(running);
}

void SarvelDunakApp::start_worker(sarvel::FormSnapshot form) {
    run_active_ = true;
    stop_flag_ = std::make_shared<sarvel::StopFlag>(false);
    set_running(true);
    progress_bar->setRange(0, 1);
    progress_bar->setValue(0);
    progress_bar->setFormat(QStringLiteral("Počinje…"));
    log(QStringLiteral("——— Proračun ") +
        QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy. HH:mm:ss")) + QStringLiteral(" ———"));
    // The log area is the context of every hand-over: calls queued for it are
    // carried out on the main thread, in the order they were posted.
    QWidget* context = log_output;
    sarvel::RunControl control;
    control.stop = stop_flag_.get();
    control.free_space = free_space;
    control.progress = [this, context](const sarvel::StageProgress& s) {
        QMetaObject::invokeMethod(context, [this, s] { show_progress(s); }, Qt::QueuedConnection);
    };
    std::thread worker([this, context, control = std::move(control), stop = stop_flag_, form = std::move(form)] {
        const auto post_line = [this, context](const std::string& line) {
            QMetaObject::invokeMethod(
                context, [this, text = QString::fromStdString(line)] { log(text); }, Qt::QueuedConnection);
        };
        auto result = std::make_shared<sarvel::RunResult>();
        const bool ok = sarvel::run_processing(form, post_line, result.get(), control);
        std::shared_ptr<const sarvel::RunResult> done;
        if (ok) done = std::move(result);
        QMetaObject::invokeMethod(context, [this, done] { run_finished(done); }, Qt::QueuedConnection);
    });
    // A detached thread does not keep the process alive.
    worker.detach();
}

void SarvelDunakApp::show_progress(const sarvel::StageProgress& s) {
    // Two steps per stage: half way when it starts, whole when it ends.
    progress_bar->setRange(0, 2 * s.count);
    progress_bar->setValue(2 * s.stage + (s.finished ? 2 : 1));
    progress_bar->setFormat(QString::fromStdString(std::to_string(s.stage + 1) + "/" + std::to_string(s.count) +
                                                   ": " + s.name + " — %p%"));
}

void SarvelDunakApp::run_finished(std::shared_ptr<const sarvel::RunResult> result) {
    run_active_ = false;
    stop_flag_.reset();
    set_running(false);
    if (result) {
        progress_bar->setValue(progress_bar->maximum());
        progress_bar->setFormat(QStringLiteral("Gotovo — %p%"));
        for (const std::string& path : result->written_files) log(QStringLiteral("📄 ") + QString::fromStdString(path));
        view->show_result(result);
        fill_type_legend(legend, result->analysis.grouping, view->palette());
        const auto& grouping = result->analysis.grouping;
        const sarvel::view::DomeSummary summary =
            sarvel::view::summarize(result->surface.merged.verts, result->surface.edges, grouping.labels.size(),
                                    grouping.group_stats.size(), result->params.z_cut);
        summary_label->setText(QString::fromStdString(sarvel::view::summary_line(summary)));
        status_label->setText(QString::fromUtf8(hint_text));
    } else {
        progress_bar->setFormat(QStringLiteral("Prekinuto ili neuspelo"));
        view->show_failed_run();
    }
    if (close_pending_) {
        pending_runs_.clear();
        root->close();
        return;
    }
    if (pending_runs_.empty()) return;
    sarvel::FormSnapshot next = std::move(pending_runs_.front());
    pending_runs_.pop_front();
    start_worker(std::move(next));
}

bool SarvelDunakApp::close_requested() {
    if (!busy()) {
        save_settings();
        return true;
    }
    // Stop the run and close once it has ended, so no output is left half
    // replaced.
    close_pending_ = true;
    stop_program();
    log(QStringLiteral("⏳ Zatvaranje: čeka se da se proračun zaustavi…"));
    return false;
}

void SarvelDunakApp::browse_output_file() {
    QLineEdit* name = entries.at(QString::fromUtf8(sarvel::FORM_FIELDS[0].label));
    QString chosen = choose_output_file(QFileInfo(name->text()).absoluteFilePath());
    if (chosen.isEmpty()) return;
    if (!chosen.endsWith(QStringLiteral(".obj"))) chosen += QStringLiteral(".obj");
    name->setText(chosen);
    name->setStyleSheet(QString());
}

void SarvelDunakApp::open_output_folder() {
    const QString name = entries.at(QString::fromUtf8(sarvel::FORM_FIELDS[0].label))->text();
    const QString folder = QFileInfo(name.isEmpty() ? QStringLiteral(".") : name).absolutePath();
    if (!QDir(folder).exists()) {
        log(QStringLiteral("❌ Greška: folder ne postoji: ") + folder);
        return;
    }
    if (!open_url(QUrl::fromLocalFile(folder))) {
        log(QStringLiteral("❌ Greška: folder ne može da se otvori: ") + folder);
    }
}

void SarvelDunakApp::legend_selection_changed() {
    const std::vector<int> types = selected_types(legend);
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
        if (const auto it = stats.find(t); it != stats.end()) count += it->second.count;
    }
    status_label->setText(
        QStringLiteral("Istaknuti tipovi: %1 · trouglova: %2").arg(names.join(QStringLiteral(", "))).arg(count));
}

void SarvelDunakApp::triangle_picked(std::optional<std::size_t> triangle) {
    const auto& result = view->result();
    if (!triangle || !result || *triangle >= result->analysis.triangles.size() ||
        *triangle >= result->analysis.grouping.labels.size()) {
        legend->clearSelection();
        return;
    }
    const int type = result->analysis.grouping.labels[*triangle];
    select_type_row(legend, type);
    status_label->setText(QString::fromStdString(
        sarvel::view::triangle_status(*triangle, type, result->analysis.triangles[*triangle])));
}
