/*
 * Runs submitted forms one after another through a RunController. A submit while idle starts at
 * once; otherwise the form waits, and the end of a run takes the next from the front. The waiting
 * list and the running form are touched on the main thread only, so they need no lock; the worker
 * reaches the hooks through posted calls.
 */
#include "gui/run_queue.h"

#include <utility>

#include "book/book_pdf.h"

RunQueue::Submitted RunQueue::submit(sarvel::FormSnapshot form) {
    if (!runs_.active()) {
        start(std::move(form));
        return Submitted::started;
    }
    // Only waiting forms are compared, so a form equal to the running one is still queued.
    for (const auto& waiting : waiting_) {
        if (waiting == form) return Submitted::already_waiting;
    }
    waiting_.push_back(std::move(form));
    return Submitted::queued;
}

void RunQueue::stop() {
    waiting_.clear();
    runs_.stop();
}

void RunQueue::start(sarvel::FormSnapshot form) {
    running_form_ = form;
    hooks_.started(running_form_);
    // What the worker posts is carried out on the main thread, in the order
    // posted, and dropped should the queue go first.
    runs_.start([this, form = std::move(form), free = free_space](const sarvel::StopFlag& stop,
                                                                  const RunController::Post& post) {
        sarvel::RunControl control;
        control.stop = &stop;
        control.free_space = free;
        control.write_book = sarvel::book::write_book_pdf;
        control.workshop_for_view = true;  // the view shows the workshop's parts
        control.progress = [this, &post](const sarvel::StageProgress& s) {
            post([this, s] { hooks_.progress(s); });
        };
        const auto post_line = [this, &post](const std::string& line) {
            post([this, text = QString::fromStdString(line)] { hooks_.log(text); });
        };
        auto result = std::make_shared<sarvel::RunResult>();
        const bool ok = sarvel::run_processing(form, post_line, result.get(), control);
        // Stays null unless the run succeeded, so a partly filled result never reaches the
        // finished hook.
        std::shared_ptr<const sarvel::RunResult> done;
        if (ok) done = std::move(result);
        return RunController::MainCall([this, done] { finish(done); });
    });
}

void RunQueue::finish(std::shared_ptr<const sarvel::RunResult> result) {
    hooks_.finished(std::move(result), running_form_);
    // The finished hook may itself have submitted a form; that run is then active, and starting
    // another would throw.
    if (waiting_.empty() || runs_.active()) return;
    sarvel::FormSnapshot next = std::move(waiting_.front());
    waiting_.pop_front();
    start(std::move(next));
}
