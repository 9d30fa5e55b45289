/*
 * Builds the whole book in memory and then finishes it with an outline and the design text
 * attached. book_pdf_bytes sets up the writer, the painter and the Canvas, and draw_chapters runs
 * the page functions over that one Canvas, which gathers the chapters' first pages. The table of
 * contents needs those numbers, so it is drawn last but numbered as page 2. The painter has to end
 * before the buffer is read for finish_pdf.
 */
#include "book/book_pdf.h"

#include <QBuffer>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "book/book_pages.h"
#include "book/pdf_attachment.h"
#include "common/file_io.h"
#include "run/design_file.h"

namespace sarvel::book {
namespace {

QPageSize page_size(Paper paper) {
    switch (paper) {
        case Paper::a3: return QPageSize(QPageSize::A3);
        case Paper::letter: return QPageSize(QPageSize::Letter);
        case Paper::a4: break;
    }
    return QPageSize(QPageSize::A4);
}

// Resolution of the writer: its units are 1/1200 inch.
constexpr int DOTS_PER_INCH = 1200;

// The page the table of contents takes: after the cover.
constexpr int CONTENTS_PAGE = 2;

// The table of contents, drawn last as the page numbered CONTENTS_PAGE (the
// other pages are numbered around it): every chapter with its first page.
void draw_contents(Canvas& canvas) {
    const int last = canvas.pages;
    // begin_page raises the count before printing it, so starting from 1 puts 2 at the foot; being
    // above 0, it also makes the writer add a page.
    canvas.pages = CONTENTS_PAGE - 1;
    begin_chapter(canvas, QStringLiteral("Sadržaj"));
    double y = begin_page(canvas, QStringLiteral("Sadržaj")) + 6.0;
    canvas.pages = last + 1;
    const double right = canvas.paper_mm.width() - PAGE_MARGIN_MM;
    std::vector<Chapter> chapters = canvas.chapters;
    // The contents chapter was recorded last but carries page 2, so sorting moves it behind the
    // cover: 1, 3, 9, 2 becomes 1, 2, 3, 9.
    std::stable_sort(chapters.begin(), chapters.end(), [](const Chapter& a, const Chapter& b) { return a.page < b.page; });
    for (const Chapter& c : chapters) {
        text_at(canvas, {PAGE_MARGIN_MM, y}, c.title, 11);
        text_at(canvas, {right, y}, QString::number(c.page), 11, Qt::AlignRight);
        canvas.painter->setPen(pen_mm(QColor(150, 150, 150), 0.2, Qt::DotLine));
        canvas.painter->drawLine(QPointF(PAGE_MARGIN_MM + 95.0, y + 1.0), QPointF(right - 12.0, y + 1.0));
        y += 8.0;
    }
}

// The chapters in the book's order, each drawn by its page type.
void draw_chapters(Canvas& canvas, const BookContent& content) {
    begin_chapter(canvas, QStringLiteral("Naslovna strana"));
    draw_cover(canvas, content);
    // The next begin_page therefore gives 3. This holds as long as the cover takes exactly one
    // page.
    canvas.pages = CONTENTS_PAGE;  // the table of contents comes here when the rest is drawn
    const struct {
        const char* title;
        void (*draw)(Canvas&, const BookContent&);
    } chapters[] = {
        {"Spisak materijala", draw_materials},       {"Plan sečenja dasaka", draw_cutting_plan},
        {"Raspored ploča", draw_nesting},            {"Čvorovi", draw_hub_sheets},
        {"Šabloni i mere panela", draw_templates},   {"Mapa sklapanja", draw_assembly_map},
        {"Statička provera", draw_structure_summary},
    };
    // The array's order is the order of the pages. Each chapter is named before its pages are
    // drawn, since begin_page takes the name from the canvas.
    for (const auto& c : chapters) {
        begin_chapter(canvas, QString::fromUtf8(c.title));
        c.draw(canvas, content);
    }
    draw_contents(canvas);
}

}  // namespace

std::string book_pdf_bytes(const BookContent& content) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    std::vector<OutlineEntry> outline;
    // The stem drops folder and extension: out/dome.csv gives dome.
    const std::string name = std::filesystem::path(content.params.filename).stem().string();
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(DOTS_PER_INCH);
        // With zero margins the painter's origin is the paper's corner, as the Canvas coordinates
        // expect; PAGE_MARGIN_MM is kept by the drawing code instead.
        writer.setPageLayout(QPageLayout(page_size(content.params.plan_settings.paper), QPageLayout::Portrait,
                                         QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
        writer.setTitle(QStringLiteral("Knjiga za gradnju: ") + QString::fromStdString(name));
        writer.setCreator(QStringLiteral("Sarvel Dunak"));
        // Declared after the writer, so that if a chapter throws, the painter is destroyed while
        // its device still exists.
        QPainter painter;
        if (!painter.begin(&writer)) throw std::runtime_error("knjiga: PDF se ne može započeti");
        const double dots_per_mm = DOTS_PER_INCH / 25.4;
        // 1200 / 25.4 is about 47.24 dots to a millimetre; from here on coordinates are
        // millimetres. in_dots relies on the Canvas holding this same factor.
        painter.scale(dots_per_mm, dots_per_mm);
        painter.setRenderHint(QPainter::Antialiasing);
        Canvas canvas;
        canvas.writer = &writer;
        canvas.painter = &painter;
        canvas.paper_mm = writer.pageLayout().fullRect(QPageLayout::Millimeter).size();
        canvas.dots_per_mm = dots_per_mm;
        canvas.stop = content.stop;
        draw_chapters(canvas, content);
        painter.end();
        for (const Chapter& c : canvas.chapters) outline.push_back({c.title.toStdString(), c.page});
    }
    std::sort(outline.begin(), outline.end(), [](const OutlineEntry& a, const OutlineEntry& b) { return a.page < b.page; });
    // The size is passed along because PDF bytes may contain zeros, at which a plain C string
    // would end.
    const std::string pdf(buffer.data().constData(), static_cast<std::size_t>(buffer.data().size()));
    const std::string design_name = std::filesystem::path(design_path_for(content.params.filename)).filename().string();
    return finish_pdf(pdf, CONTENTS_PAGE, outline,
                      {design_name, content.design_json, "application/json", "Parametri dizajna kupole"});
}

// The bytes are complete before write_file is called, so a stopped or failed drawing never reaches
// the path.
void write_book_pdf(const BookContent& content, const std::string& path) { write_file(path, book_pdf_bytes(content)); }

}  // namespace sarvel::book
