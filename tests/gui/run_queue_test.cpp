#include "gui/gui_fixture.h"

// The run queue without a window: one run at a time in the order submitted,
// an equal form waiting only once, a stop that drops what waits, and a queue
// destroyed during a run that joins it and drops what it posted.

namespace {

using namespace gui_testing;

sarvel::FormSnapshot named(const char* name, const char* n = "12") {
    sarvel::FormSnapshot form = sarvel::default_form();
    form.texts[sarvel::FILE_FIELD] = name;
    form.texts[sarvel::N_FIELD] = n;
    form.texts[sarvel::SEGS_FIELD] = n;
    return form;
}

// The queue's hooks as a list of events: "start NAME", "ok NAME", "failed NAME".
struct Events {
    std::vector<std::string> seen;
    int lines = 0;
    RunQueue::Hooks hooks() {
        RunQueue::Hooks h;
        h.started = [this](const sarvel::FormSnapshot& f) { seen.push_back("start " + f.texts[sarvel::FILE_FIELD]); };
        h.log = [this](const QString&) { ++lines; };
        h.progress = [](const sarvel::StageProgress&) {};
        h.finished = [this](std::shared_ptr<const sarvel::RunResult> result, const sarvel::FormSnapshot& f) {
            seen.push_back((result ? "ok " : "failed ") + f.texts[sarvel::FILE_FIELD]);
        };
        return h;
    }
};

void wait_until_idle(const RunQueue& queue) {
    ASSERT_TRUE(wait_for([&queue] { return !queue.busy(); }));
}

using Seen = std::vector<std::string>;

TEST_F(Gui, RunQueueRunsOneAtATimeInOrderAndAStopDropsWhatWaits) {
    sarvel::testing::TempDir dir;
    sarvel::testing::ScopedCwd cwd(dir.path());
    Events events;
    RunQueue queue(events.hooks());
    EXPECT_EQ(queue.submit(named("a")), RunQueue::Submitted::started);
    EXPECT_EQ(queue.submit(named("b")), RunQueue::Submitted::queued);
    EXPECT_EQ(queue.submit(named("b")), RunQueue::Submitted::already_waiting);
    EXPECT_TRUE(queue.running());
    wait_until_idle(queue);
    EXPECT_EQ(events.seen, (Seen{"start a", "ok a", "start b", "ok b"}));
    EXPECT_GT(events.lines, 0);
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "b.obj"));

    // A stop ends the run going on at its next safe point and drops the one waiting.
    events.seen.clear();
    queue.submit(named("c", "200"));
    queue.submit(named("d"));
    queue.stop();
    wait_until_idle(queue);
    EXPECT_EQ(events.seen, (Seen{"start c", "failed c"}));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "d.obj"));
}

TEST_F(Gui, RunQueueDestroyedDuringARunJoinsItAndDropsWhatItPosted) {
    sarvel::testing::TempDir dir;
    sarvel::testing::ScopedCwd cwd(dir.path());
    Events events;
    auto queue = std::make_unique<RunQueue>(events.hooks());
    queue->submit(named("e", "200"));
    queue->submit(named("f"));
    queue.reset();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(events.seen, (Seen{"start e"}));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "f.obj"));
}

}  // namespace
