#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "book/book_fixture.h"
#include "book/book_pdf.h"
#include "run/lattice_limits.h"

namespace sarvel {
namespace {

// The quarter-size dome of the book's tests, with the book.
FormSnapshot small_book_form() {
    FormSnapshot form = default_form();
    form.texts[H_FIELD] = "1.25";
    form.texts[A_FIELD] = "1.0";
    form.texts[B_FIELD] = "1.0";
    form.texts[CX_FIELD] = "0.75";
    form.texts[TOL_FIELD] = "0.005";
    form.texts[ZCUT_FIELD] = "0.5";
    form.texts[FILE_FIELD] = "k";
    form.extras.plan_options.stock = "600,900";
    form.extras.book = true;
    return form;
}

struct StoppedRun {
    bool finished = false;
    std::vector<std::string> lines;
    std::vector<std::string> files;
};

// Runs the form in dir with the book's writer, asking for a stop when the
// log shows the line given, or as the writer starts when the line is empty.
StoppedRun run_stopped_at(const testing::TempDir& dir, const std::string& line) {
    testing::ScopedCwd cwd(dir.path());
    StopFlag stop{false};
    RunControl control;
    control.stop = &stop;
    control.write_book = [&](const BookContent& content, const std::string& path) {
        if (line.empty()) stop = true;
        book::write_book_pdf(content, path);
    };
    StoppedRun r;
    r.finished = run_processing(
        small_book_form(),
        [&](const std::string& l) {
            r.lines.push_back(l);
            if (!line.empty() && l == line) stop = true;
        },
        nullptr, control);
    r.files = testing::names_in(dir.path());
    return r;
}

bool has(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

// A stop while the panels are nested, or while the book's pages are drawn,
// ends the run with the one stopped line and no "Gotovo": the stage's files
// are not written and the earlier ones stay.
TEST(BookStop, AStopDuringTheNestingOrThePagesEndsTheRun) {
    testing::ensure_gui_application();
    for (const std::string& at : {std::string("⏳ Raspored ploča..."), std::string()}) {
        SCOPED_TRACE(at.empty() ? "pages" : at);
        testing::TempDir dir;
        const StoppedRun r = run_stopped_at(dir, at);
        EXPECT_FALSE(r.finished);
        ASSERT_FALSE(r.lines.empty());
        EXPECT_EQ(r.lines.back(), RUN_STOPPED_LINE);
        for (const std::string& l : r.lines) EXPECT_NE(l, "✅ Gotovo!");
        EXPECT_TRUE(has(r.files, "k.obj"));
        EXPECT_TRUE(has(r.files, "k.stl"));
        EXPECT_FALSE(has(r.files, "k_knjiga.pdf"));
        EXPECT_EQ(has(r.files, "k_plan.json"), at.empty());
    }
}

// The free-space check counts the book's files: room for the run's other
// files but not for the book fails before anything is written.
TEST(BookStop, TheFreeSpaceCheckCountsTheBook) {
    testing::TempDir dir;
    testing::ScopedCwd cwd(dir.path());
    const FormSnapshot form = small_book_form();
    const RunParameters p = parse_form(form);
    RunControl control;
    control.free_space = [&](const std::string&) { return estimate_output_bytes(p.n, p.segs) + 1; };
    std::string last;
    EXPECT_FALSE(run_processing(form, [&](const std::string& l) { last = l; }, nullptr, control));
    EXPECT_EQ(last.rfind("❌ Greška: ", 0), 0u) << last;
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
    FormSnapshot plain = form;
    plain.extras.book = false;
    EXPECT_TRUE(run_processing(plain, [&](const std::string& l) { last = l; }, nullptr, control)) << last;
}

}  // namespace sarvel
