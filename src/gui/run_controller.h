#pragma once
// One piece of background work at a time on a thread the controller owns: the
// window's processing runs and its start-up restore each have one. The work
// runs on the worker thread with a stop flag and a way to hand calls to the
// main thread; when it returns, what it gave is called on the main thread and
// the controller is idle again. Destroying the controller asks the work to
// stop and waits for its thread, and the calls the work handed over that were
// not yet carried out are dropped, so none reaches an object that is gone.

#include <QObject>
#include <functional>
#include <memory>
#include <thread>

#include "common/stop.h"

class RunController : public QObject {
public:
    // A call to carry out on the main thread.
    using MainCall = std::function<void()>;
    // Queues a call for the main thread; callable from any thread.
    using Post = std::function<void(MainCall)>;
    // The work: runs on the worker thread, reads stop at its safe points,
    // posts what the main thread should see meanwhile, and gives the call
    // that ends it on the main thread (or none).
    using Work = std::function<MainCall(const sarvel::StopFlag& stop, const Post& post)>;

    RunController() = default;
    // Sets the stop flag and joins the worker thread. Blocks until the work
    // reaches its next safe point.
    ~RunController() override;
    RunController(const RunController&) = delete;
    RunController& operator=(const RunController&) = delete;

    // Takes work and starts it on a new worker thread with a fresh stop flag.
    // Main thread only; throws std::logic_error while work is active.
    void start(Work work);

    // Asks the active work to stop at its next safe point; nothing when idle.
    void stop();

    // True from start until the work's ending call has been carried out on
    // the main thread.
    bool active() const { return active_; }

private:
    // On the main thread after the work returned: joins its thread, goes
    // idle, then carries out the ending call.
    void finish(const MainCall& done);

    std::shared_ptr<sarvel::StopFlag> stop_flag_;
    std::thread worker_;
    bool active_ = false;
};
