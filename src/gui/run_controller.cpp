#include "gui/run_controller.h"

#include <QMetaObject>
#include <exception>
#include <stdexcept>
#include <utility>

RunController::~RunController() {
    if (stop_flag_) *stop_flag_ = true;
    if (worker_.joinable()) worker_.join();
}

void RunController::start(Work work) {
    if (active_) throw std::logic_error("RunController::start: work is already active");
    if (worker_.joinable()) worker_.join();
    active_ = true;
    stop_flag_ = std::make_shared<sarvel::StopFlag>(false);
    // Calls are queued on this object, so they run on the main thread in the
    // order posted, and are dropped with it.
    Post post = [this](MainCall call) { QMetaObject::invokeMethod(this, std::move(call), Qt::QueuedConnection); };
    worker_ = std::thread([this, work = std::move(work), post = std::move(post), stop = stop_flag_] {
        MainCall done;
        try {
            done = work(*stop, post);
        } catch (const std::exception&) {
            // The work reports its own failures; one that escapes still ends it.
        }
        post([this, done = std::move(done)] { finish(done); });
    });
}

void RunController::stop() {
    if (stop_flag_) *stop_flag_ = true;
}

void RunController::finish(const MainCall& done) {
    if (worker_.joinable()) worker_.join();
    active_ = false;
    stop_flag_.reset();
    if (done) done();
}
