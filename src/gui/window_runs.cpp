#include <QDateTime>
#include <QLabel>
#include <QMetaObject>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QWidget>
#include <cstdint>
#include <exception>
#include <string>
#include <thread>
#include <QSettings>
#include <filesystem>
#include <optional>

#include "book/book_pdf.h"
#include "gui/dome_view.h"
#include "explore/design.h"
#include "gui/explore_dialog.h"
#include "gui/sarvel_dunak_app.h"
#include "gui/type_legend.h"
#include "run/design_file.h"
#include "run/lattice_limits.h"
#include "run/result_in_memory.h"
#include "run/stale_files.h"
#include "view/view_text.h"

// The run queue: a press snapshots the form and starts a run on a worker
// thread, or queues it behind the one going on; what the worker logs and
// computes comes back to the main thread through queued calls.

void SarvelDunakApp::run_program() {
    if (close_pending_) return;
    sarvel::FormSnapshot form = snapshot();
    save_settings();
    clear_marks();
    // The form is checked here too, so the field at fault is marked; the run
    // itself logs the failure line.
    try {
        const sarvel::RunParameters parameters = sarvel::parse_form(form);
        sarvel::check_output_folder(parameters);
        const auto bytes = sarvel::large_run_estimate(parameters);
        if (bytes &&
            !confirm_large_run(QString::fromStdString("Ovaj proračun bi napisao oko " + sarvel::human_bytes(*bytes) +
                                                      " fajlova. Da li da ga pokrenem?"))) {
            log(QStringLiteral("⛔ Proračun nije pokrenut: ") + QString::fromStdString(sarvel::large_run_text(*bytes)) +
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
        ExploreHooks hooks;
        hooks.preview = [this](const sarvel::FormSnapshot& design) { preview_design(design); };
        hooks.load = [this](const sarvel::FormSnapshot& design) {
            set_form(design);
            status_label->setText(QStringLiteral("Dizajn je upisan u formu; „Pokreni“ ga računa i čuva."));
        };
        explorer = std::make_unique<ExploreDialog>(root, snapshot(), std::move(hooks));
        // Beside the window, on the side with room, so the view stays in sight.
        const QRect window = root->frameGeometry();
        const QScreen* screen = root->screen();
        const QRect room = screen ? screen->availableGeometry() : QRect();
        const int width = explorer->dialog->width();
        const bool right = room.isNull() || window.right() + width < room.right() || window.left() - width < room.left();
        explorer->dialog->move(right ? window.right() + 1 : window.left() - width - 1, window.top());
    }
    explorer->dialog->show();
    explorer->dialog->raise();
}

void SarvelDunakApp::preview_design(const sarvel::FormSnapshot& design) {
    std::shared_ptr<const sarvel::RunResult> result;
    try {
        result = sarvel::design_preview(design);
    } catch (const std::exception& e) {
        status_label->setText(QStringLiteral("❌ Greška: ") + QString::fromStdString(e.what()));
        return;
    }
    view->show_result(result);
    fill_type_legend(legend, result->analysis.grouping, view->palette());
    const auto& grouping = result->analysis.grouping;
    const sarvel::view::DomeSummary summary =
        sarvel::view::summarize(result->surface.merged.verts, result->surface.edges, grouping.labels.size(),
                                grouping.group_stats.size(), result->params.z_cut);
    summary_label->setText(QString::fromStdString(sarvel::view::summary_line(summary)));
    status_label->setText(QStringLiteral("Pregled dizajna iz istraživanja (nije sačuvan)."));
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
    running_form_ = form;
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
    control.write_book = sarvel::book::write_book_pdf;
    control.workshop_for_view = true;  // the view shows the workshop's parts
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
        warn_stale_files(*result);
        show_dome(result);
        QSettings().setValue(QStringLiteral("prikaz/poslednja_forma"),
                             QString::fromStdString(sarvel::design_text(running_form_)));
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

void SarvelDunakApp::restore_last_dome() {
    const QString text = QSettings().value(QStringLiteral("prikaz/poslednja_forma")).toString();
    if (text.isEmpty()) return;
    sarvel::FormSnapshot form;
    try {
        form = sarvel::parse_design(text.toStdString(), "prikaz");
        if (!std::filesystem::exists(sarvel::parse_form(form).filename)) return;
    } catch (const std::exception&) {
        return;
    }
    QWidget* context = log_output;
    const std::optional<sarvel::view::Camera> camera = remembered_camera();
    std::thread worker([this, context, form, camera] {
        std::shared_ptr<const sarvel::RunResult> result;
        try {
            result = std::make_shared<const sarvel::RunResult>(sarvel::compute_result_in_memory(form));
        } catch (const std::exception&) {
            return;
        }
        QMetaObject::invokeMethod(
            context,
            [this, result, camera] {
                if (view->result()) return;  // a run was quicker
                show_dome(result);
                if (camera) view->set_camera(*camera);
                log(QStringLiteral("🖼️ Prikazana je kupola poslednjeg proračuna (") +
                    QString::fromStdString(result->params.filename) +
                    QStringLiteral("), izračunata ponovo u memoriji; nijedan fajl nije pisan."));
            },
            Qt::QueuedConnection);
    });
    worker.detach();
}

void SarvelDunakApp::warn_stale_files(const sarvel::RunResult& result) {
    for (const std::string& path : sarvel::stale_output_files(result.params.filename, result.written_files)) {
        log(QString::fromStdString(sarvel::stale_file_line(path)));
    }
}
