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
#include <QSettings>
#include <filesystem>
#include <optional>

#include "book/book_pdf.h"
#include "gui/dome_view.h"
#include "explore/design.h"
#include "gui/explore_dialog.h"
#include "gui/run_controller.h"
#include "gui/window_placement.h"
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
    if (runs_->active()) {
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
        // Shown first, so its frame is known, then put beside the window on
        // its screen, so the view stays in sight.
        QWidget* dialog = explorer->dialog;
        dialog->show();
        const QScreen* screen = root->screen();
        const QSize frame = dialog->frameGeometry().size() - dialog->size();
        const QRect placed = place_beside(root->frameGeometry(), dialog->frameGeometry().size(),
                                          screen ? screen->availableGeometry() : QRect());
        dialog->resize(placed.size() - frame);
        dialog->move(placed.topLeft());
    }
    explorer->dialog->show();
    explorer->dialog->raise();
}

void SarvelDunakApp::preview_design(const sarvel::FormSnapshot& design) {
    if (close_pending_) return;
    if (preview_->active()) {
        // The one computing is stopped; the latest asked for follows it.
        pending_preview_ = design;
        preview_->stop();
        return;
    }
    status_label->setText(QStringLiteral("Pregled dizajna se računa…"));
    preview_->start([this, design](const sarvel::StopFlag& stop, const RunController::Post&) {
        std::shared_ptr<const sarvel::RunResult> result;
        std::string error;
        try {
            result = sarvel::design_preview(design, &stop);
        } catch (const sarvel::RunStopped&) {
            // A newer preview, or the window closing, stopped this one.
        } catch (const std::exception& e) {
            error = e.what();
        }
        return RunController::MainCall([this, result, error] { preview_finished(result, error); });
    });
}

bool SarvelDunakApp::previewing() const { return preview_->active() || pending_preview_.has_value(); }

void SarvelDunakApp::preview_finished(std::shared_ptr<const sarvel::RunResult> result, const std::string& error) {
    if (close_pending_) {
        close_when_idle();
        return;
    }
    if (pending_preview_) {
        const sarvel::FormSnapshot next = std::move(*pending_preview_);
        pending_preview_.reset();
        preview_design(next);
        return;
    }
    if (!error.empty()) {
        status_label->setText(QStringLiteral("❌ Greška: ") + QString::fromStdString(error));
        return;
    }
    if (!result) return;
    // Shown as a run's dome is, so the legend follows the colour mode.
    show_dome(result);
    status_label->setText(QStringLiteral("Pregled dizajna iz istraživanja (nije sačuvan)."));
}

void SarvelDunakApp::stop_program() {
    if (!runs_->active()) return;
    pending_runs_.clear();
    runs_->stop();
    stop_button->setEnabled(false);
}

void SarvelDunakApp::close_when_idle() {
    if (close_pending_ && !busy()) root->close();
}

void SarvelDunakApp::set_running(bool running) {
    run_button->setText(running ? QStringLiteral("Radi…") : QStringLiteral("Pokreni"));
    stop_button->setEnabled(running);
}

void SarvelDunakApp::start_worker(sarvel::FormSnapshot form) {
    running_form_ = form;
    set_running(true);
    progress_bar->setRange(0, 1);
    progress_bar->setValue(0);
    progress_bar->setFormat(QStringLiteral("Počinje…"));
    log(QStringLiteral("——— Proračun ") +
        QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy. HH:mm:ss")) + QStringLiteral(" ———"));
    // What the worker posts is carried out on the main thread, in the order
    // posted, and dropped should the window go first.
    runs_->start([this, form = std::move(form), free = free_space](const sarvel::StopFlag& stop,
                                                                   const RunController::Post& post) {
        sarvel::RunControl control;
        control.stop = &stop;
        control.free_space = free;
        control.write_book = sarvel::book::write_book_pdf;
        control.workshop_for_view = true;  // the view shows the workshop's parts
        control.progress = [this, &post](const sarvel::StageProgress& s) { post([this, s] { show_progress(s); }); };
        const auto post_line = [this, &post](const std::string& line) {
            post([this, text = QString::fromStdString(line)] { log(text); });
        };
        auto result = std::make_shared<sarvel::RunResult>();
        const bool ok = sarvel::run_processing(form, post_line, result.get(), control);
        std::shared_ptr<const sarvel::RunResult> done;
        if (ok) done = std::move(result);
        return RunController::MainCall([this, done] { run_finished(done); });
    });
}

void SarvelDunakApp::show_progress(const sarvel::StageProgress& s) {
    // Two steps per stage: half way when it starts, whole when it ends.
    progress_bar->setRange(0, 2 * s.count);
    progress_bar->setValue(2 * s.stage + (s.finished ? 2 : 1));
    progress_bar->setFormat(QString::fromStdString(std::to_string(s.stage + 1) + "/" + std::to_string(s.count) +
                                                   ": " + s.name + " — %p%"));
}

void SarvelDunakApp::run_finished(std::shared_ptr<const sarvel::RunResult> result) {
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
        close_when_idle();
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
    const std::optional<sarvel::view::Camera> camera = remembered_camera();
    restore_->start([this, form, camera](const sarvel::StopFlag& stop, const RunController::Post&) {
        std::shared_ptr<const sarvel::RunResult> result;
        try {
            result = std::make_shared<const sarvel::RunResult>(sarvel::compute_result_in_memory(form, &stop));
        } catch (const std::exception&) {
            // Stopped, or the design no longer computes: the view stays empty.
        }
        return RunController::MainCall([this, result, camera] { restore_finished(result, camera); });
    });
}

void SarvelDunakApp::restore_finished(std::shared_ptr<const sarvel::RunResult> result,
                                      const std::optional<sarvel::view::Camera>& camera) {
    // A run that was quicker shows its own dome.
    if (result && !close_pending_ && !view->result()) {
        show_dome(result);
        if (camera) view->set_camera(*camera);
        log(QStringLiteral("🖼️ Prikazana je kupola poslednjeg proračuna (") +
            QString::fromStdString(result->params.filename) +
            QStringLiteral("), izračunata ponovo u memoriji; nijedan fajl nije pisan."));
    }
    close_when_idle();
}

void SarvelDunakApp::warn_stale_files(const sarvel::RunResult& result) {
    for (const std::string& path : sarvel::stale_output_files(result.params.filename, result.written_files)) {
        log(QString::fromStdString(sarvel::stale_file_line(path)));
    }
}
