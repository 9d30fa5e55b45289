// The build book of the default dome at n = segs = 12 and at 30: the PDF's
// pages drawn, the outline set and the design file attached (book_pdf_bytes,
// with its size and pages as counters), from the run's
// parts and material plan computed once, outside the timing; and the whole
// book stage with the parts and the plan.
//
//   QT_QPA_PLATFORM=offscreen build/bench/sarvel_bench --benchmark_filter=Book

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QGuiApplication>

#include <exception>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "book/book_pdf.h"
#include "quiet_stdout.h"
#include "fabrication/workshop.h"
#include "run/book_stage.h"
#include "run/design_file.h"
#include "run/processing_run.h"

namespace {

struct BookInput {
    sarvel::FormSnapshot form;
    sarvel::RunResult run;
    std::string design;
    sarvel::BookMaterial material;
};

const BookInput& book_input(int n) {
    static std::map<int, std::unique_ptr<BookInput>> inputs;
    std::unique_ptr<BookInput>& in = inputs[n];
    if (in) return *in;
    in = std::make_unique<BookInput>();
    in->form = sarvel::default_form();
    in->form.texts[sarvel::N_FIELD] = in->form.texts[sarvel::SEGS_FIELD] = std::to_string(n);
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("sarvel_bench_book_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    in->form.texts[sarvel::FILE_FIELD] = (dir / "kupola.obj").string();
    {
        const QuietStdout quiet;
        sarvel::run_processing(in->form, [](const std::string&) {}, &in->run);
    }
    std::filesystem::remove_all(dir);
    in->form.extras.book = true;
    in->run.params = sarvel::parse_form(in->form);
    in->design = sarvel::design_text(in->form);
    sarvel::attach_workshop(in->run);
    in->material = sarvel::book_material(*in->run.workshop, in->run.params.plan_settings);
    return *in;
}

// The pages of a PDF: its page objects (those typed /Page, not /Pages).
std::size_t page_count(const std::string& pdf) {
    std::size_t pages = 0;
    for (std::size_t at = pdf.find("/Type /Page"); at != std::string::npos; at = pdf.find("/Type /Page", at + 1)) {
        if (at + 11 < pdf.size() && pdf[at + 11] != 's') ++pages;
    }
    return pages;
}

void BookPdf(benchmark::State& state) {
    static int argc = 1;
    static char name[] = "sarvel_bench";
    static char* argv[] = {name, nullptr};
    if (!QGuiApplication::instance()) new QGuiApplication(argc, argv);
    const BookInput& in = book_input(static_cast<int>(state.range(0)));
    const sarvel::BookContent content{in.run.params, in.design, in.run.surface, in.run.analysis, in.material, nullptr, nullptr};
    std::string pdf;
    for (auto _ : state) pdf = sarvel::book::book_pdf_bytes(content);
    state.counters["MiB"] = static_cast<double>(pdf.size()) / (1 << 20);
    state.counters["pages"] = static_cast<double>(page_count(pdf));
}
BENCHMARK(BookPdf)->Arg(12)->Arg(30)->Unit(benchmark::kMillisecond)->Iterations(3);

// The whole book stage: the parts taken from the run's workshop, the
// material plan (boards and nesting) and the PDF.
void BookStage(benchmark::State& state) {
    static int argc = 1;
    static char name[] = "sarvel_bench";
    static char* argv[] = {name, nullptr};
    if (!QGuiApplication::instance()) new QGuiApplication(argc, argv);
    const BookInput& in = book_input(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const sarvel::BookMaterial material = sarvel::book_material(*in.run.workshop, in.run.params.plan_settings);
        const sarvel::BookContent content{in.run.params, in.design, in.run.surface, in.run.analysis, material, nullptr, nullptr};
        benchmark::DoNotOptimize(sarvel::book::book_pdf_bytes(content));
    }
}
BENCHMARK(BookStage)->Arg(12)->Arg(30)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
