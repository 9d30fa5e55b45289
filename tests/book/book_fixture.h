#pragma once
// A run's book content for the book's tests: a dome computed without the
// book, then its parts and material plan as the run's book stage makes them.

#include <gtest/gtest.h>

#include <QGuiApplication>

#include <memory>
#include <string>

#include "fabrication/workshop.h"
#include "run/book_stage.h"
#include "run/design_file.h"
#include "run/processing_run.h"
#include "support/test_support.h"

namespace sarvel::testing {

// What a book is made of, owned.
struct BookParts {
    FormSnapshot form = default_form();
    RunResult run;
    std::string design;
    BookMaterial material;
};

// Runs the form (in a folder of its own) without the book and builds the
// book's material from it.
inline std::unique_ptr<BookParts> book_parts(FormSnapshot form) {
    auto parts = std::make_unique<BookParts>();
    parts->form = form;
    TempDir dir;
    ScopedCwd cwd(dir.path());
    FormSnapshot plain = form;
    plain.extras.book = false;
    std::string last;
    EXPECT_TRUE(run_processing(plain, [&](const std::string& l) { last = l; }, &parts->run)) << last;
    RunParameters p = parse_form(form);
    parts->run.params = p;
    parts->design = design_text(form);
    attach_workshop(parts->run);
    parts->material = book_material(*parts->run.workshop, p.plan_settings);
    return parts;
}

inline BookContent content_of(const BookParts& parts) {
    return {parts.run.params, parts.design, parts.run.surface, parts.run.analysis, parts.material,
            parts.run.structure ? &*parts.run.structure : nullptr, nullptr};
}

// The Qt application the painter needs, made once per test program.
inline void ensure_gui_application() {
    static int argc = 1;
    static char name[] = "book_tests";
    static char* argv[] = {name, nullptr};
    if (!QGuiApplication::instance()) new QGuiApplication(argc, argv);
}

}  // namespace sarvel::testing
