/*
 * Turns button presses and finished work into calls on the panels. Full runs go through the run
 * queue, explorer previews through preview_ and the start-up recomputation through restore_; the
 * latter two hand back a closure that carries the result to its finishing method. A dome from any
 * of the three is shown by views->show_dome. close_pending_ is the flag they share: once it is
 * set, new runs and previews are refused, and each finishing method ends in close_when_idle, so
 * the window closes after the last work is done. create_run_queue has to come before any use of
 * runs.
 */
#include <QDateTime>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QWidget>
#include <exception>
#include <string>
#include <QSettings>
#include <filesystem>
#include <optional>

#include "gui/dome_view.h"
#include "explore/design.h"
#include "gui/explore_dialog.h"
#include "gui/run_controller.h"
#include "gui/window_placement.h"
#include "gui/main_window.h"
#include "gui/run_queue.h"
#include "gui/type_legend.h"
#include "run/design_file.h"
#include "run/lattice_limits.h"
#include "run/result_in_memory.h"
#include "run/stale_files.h"
#include "view/view_text.h"

// The window's work behind the panels: a press checks the form and hands it
// to the run queue, whose log, progress and result go to the panels; the
// explorer and its previews; the start-up restore of the last dome.

void MainWindow::run_program() {
    if (close_pending_) return;
    sarvel::FormSnapshot design = form->snapshot();
    // Saved before the checks below, so a form with a faulty value is remembered as typed.
    form->save_settings();
    form->clear_marks();
    // The form is checked here too, so the field at fault is marked; the run
    // itself logs the failure line.
    try {
        const sarvel::RunParameters parameters = sarvel::parse_form(design);
        sarvel::check_output_folder(parameters);
        const auto bytes = sarvel::large_run_estimate(parameters);
        // No estimate means no question. The question comes before submit, so a refusal leaves the
        // queue as it was.
        if (bytes &&
            !confirm_large_run(QString::fromStdString("Ovaj proračun bi napisao oko " + sarvel::human_bytes(*bytes) +
                                                      " fajlova. Da li da ga pokrenem?"))) {
            form->log(QStringLiteral("⛔ Proračun nije pokrenut: ") +
                      QString::fromStdString(sarvel::large_run_text(*bytes)) + QStringLiteral("."));
            return;
        }
    } catch (const sarvel::FieldError& e) {
        // The catch does not return: the faulty design still goes to submit below, because the
        // failure line depends on that.
        form->mark_field(QString::fromStdString(e.label));
    }
    // The snapshot is moved into the queue, so design must not be read after this line. A started
    // run logs nothing here, since its heading comes from the started hook set in
    // create_run_queue.
    switch (runs->submit(std::move(design))) {
        case RunQueue::Submitted::started:
            break;
        case RunQueue::Submitted::queued:
            form->log(QStringLiteral("⏳ Proračun čeka da se završi prethodni."));
            break;
        case RunQueue::Submitted::already_waiting:
            form->log(QStringLiteral("⏳ Isti proračun već čeka na red."));
            break;
    }
}

// The dialog is built on the first call, from the form as it is then. Later calls only show and
// raise it, so it keeps its place and contents, and form edits made since do not reach it from
// here.
void MainWindow::open_explorer() {
    if (!explorer) {
        ExploreHooks hooks;
        hooks.preview = [this](const sarvel::FormSnapshot& design) { preview_design(design); };
        // Loading only fills in the form; nothing is computed or written until the user starts a
        // run.
        hooks.load = [this](const sarvel::FormSnapshot& design) {
            form->set_form(design);
            views->status_label->setText(QStringLiteral("Dizajn je upisan u formu; „Pokreni“ ga računa i čuva."));
        };
        explorer = std::make_unique<ExploreDialog>(root, form->snapshot(), std::move(hooks));
        // Shown first, so its frame is known, then put beside the window on
        // its screen, so the view stays in sight.
        QWidget* dialog = explorer->dialog;
        dialog->show();
        const QScreen* screen = root->screen();
        // What the window's decoration adds to the dialog. place_beside works with whole frames
        // while resize() takes the inner size, so this is taken off again: a frame of 816x639
        // around 800x600 gives 16x39, and a placed frame of 700x500 then means an inner size of
        // 684x461. move() takes the frame's corner, so it needs no correction.
        const QSize frame = dialog->frameGeometry().size() - dialog->size();
        const QRect placed = place_beside(root->frameGeometry(), dialog->frameGeometry().size(),
                                          screen ? screen->availableGeometry() : QRect());
        dialog->resize(placed.size() - frame);
        dialog->move(placed.topLeft());
    }
    explorer->dialog->show();
    explorer->dialog->raise();
}

// At most one preview computes, and at most one waits. With A computing, a request for B and then
// for C leaves only C in pending_preview_; it starts from preview_finished once A has ended.
void MainWindow::preview_design(const sarvel::FormSnapshot& design) {
    if (close_pending_) return;
    if (preview_->active()) {
        // The one computing is stopped; the latest asked for follows it.
        pending_preview_ = design;
        preview_->stop();
        return;
    }
    views->status_label->setText(QStringLiteral("Pregled dizajna se računa…"));
    // The design is copied into the closure, as the caller's reference may be gone while the work
    // still runs. The result and error are likewise copied into the returned closure, which
    // outlives the locals here.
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

// A waiting request counts too, so the gap between a stopped preview and its successor is not
// taken for idle.
bool MainWindow::previewing() const { return preview_->active() || pending_preview_.has_value(); }

// The order of the tests matters: a pending close comes first, so no further preview starts; then
// a waiting request, which drops this result even if it was completed; only then the error or the
// dome.
void MainWindow::preview_finished(std::shared_ptr<const sarvel::RunResult> result, const std::string& error) {
    if (close_pending_) {
        close_when_idle();
        return;
    }
    if (pending_preview_) {
        // The slot is emptied before the call, because preview_design may fill it again; a reset
        // afterwards would lose that request.
        const sarvel::FormSnapshot next = std::move(*pending_preview_);
        pending_preview_.reset();
        preview_design(next);
        return;
    }
    if (!error.empty()) {
        views->status_label->setText(QStringLiteral("❌ Greška: ") + QString::fromStdString(error));
        return;
    }
    // No result and no error means a stopped preview, so the dome on view stays.
    if (!result) return;
    // Shown as a run's dome is, so the legend follows the colour mode.
    views->show_dome(result);
    views->status_label->setText(QStringLiteral("Pregled dizajna iz istraživanja (nije sačuvan)."));
}

void MainWindow::stop_program() {
    if (!runs->running()) return;
    runs->stop();
    form->stop_button->setEnabled(false);
}

// Does nothing unless a close was asked for. The finishing methods call it, so the last one to end
// is the one that closes the window.
void MainWindow::close_when_idle() {
    if (close_pending_ && !busy()) root->close();
}

// The hooks capture this window, so the queue must not call them after the window is gone.
void MainWindow::create_run_queue() {
    RunQueue::Hooks hooks;
    hooks.started = [this](const sarvel::FormSnapshot&) {
        form->show_started();
        form->log(QStringLiteral("——— Proračun ") +
                  QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy. HH:mm:ss")) +
                  QStringLiteral(" ———"));
    };
    hooks.log = [this](const QString& line) { form->log(line); };
    hooks.progress = [this](const sarvel::StageProgress& s) { form->show_progress(s); };
    hooks.finished = [this](std::shared_ptr<const sarvel::RunResult> result, const sarvel::FormSnapshot& design) {
        run_finished(std::move(result), design);
    };
    runs = std::make_unique<RunQueue>(std::move(hooks));
}

void MainWindow::run_finished(std::shared_ptr<const sarvel::RunResult> result, const sarvel::FormSnapshot& design) {
    // A null result stands for a run that gave no dome.
    form->show_finished(result != nullptr);
    if (result) {
        for (const std::string& path : result->written_files) {
            form->log(QStringLiteral("📄 ") + QString::fromStdString(path));
        }
        warn_stale_files(*result);
        views->show_dome(result);
        // Stores the design that was run, not the form's present contents, which may have been
        // edited meanwhile. A run without a result leaves the earlier design in place for
        // restore_last_dome.
        QSettings().setValue(QStringLiteral("prikaz/poslednja_forma"),
                             QString::fromStdString(sarvel::design_text(design)));
    } else {
        views->view->show_failed_run();
    }
    if (close_pending_) {
        runs->stop();
        close_when_idle();
    }
}

// Gives up silently when no design is stored, when it no longer parses, or when its output file is
// gone. The file is only tested for existence; the dome itself is computed again from the design.
void MainWindow::restore_last_dome() {
    const QString text = QSettings().value(QStringLiteral("prikaz/poslednja_forma")).toString();
    if (text.isEmpty()) return;
    sarvel::FormSnapshot design;
    try {
        design = sarvel::parse_design(text.toStdString(), "prikaz");
        if (!std::filesystem::exists(sarvel::parse_form(design).filename)) return;
    } catch (const std::exception&) {
        return;
    }
    const std::optional<sarvel::view::Camera> camera = ViewPanel::remembered_camera();
    restore_->start([this, design, camera](const sarvel::StopFlag& stop, const RunController::Post&) {
        std::shared_ptr<const sarvel::RunResult> result;
        try {
            result = std::make_shared<const sarvel::RunResult>(sarvel::compute_result_in_memory(design, &stop));
        } catch (const std::exception&) {
            // Stopped, or the design no longer computes: the view stays empty.
        }
        return RunController::MainCall([this, result, camera] { restore_finished(result, camera); });
    });
}

void MainWindow::restore_finished(std::shared_ptr<const sarvel::RunResult> result,
                                      const std::optional<sarvel::view::Camera>& camera) {
    // A run that was quicker shows its own dome.
    if (result && !close_pending_ && !views->view->result()) {
        views->show_dome(result);
        // Set after show_dome, so the remembered camera has the last word on how the dome is seen.
        if (camera) views->view->set_camera(*camera);
        form->log(QStringLiteral("🖼️ Prikazana je kupola poslednjeg proračuna (") +
            QString::fromStdString(result->params.filename) +
            QStringLiteral("), izračunata ponovo u memoriji; nijedan fajl nije pisan."));
    }
    // Reached whether or not a dome was shown, as a pending close may have been waiting for this
    // work.
    close_when_idle();
}

void MainWindow::warn_stale_files(const sarvel::RunResult& result) {
    for (const std::string& path : sarvel::stale_output_files(result.params.filename, result.written_files)) {
        form->log(QString::fromStdString(sarvel::stale_file_line(path)));
    }
}
