#include "book/book_pdf.h"

#include <QBuffer>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>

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

}  // namespace

std::string book_pdf_bytes(const BookContent& content) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    const std::string name = std::filesystem::path(content.params.filename).stem().string();
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(DOTS_PER_INCH);
        writer.setPageLayout(QPageLayout(page_size(content.params.plan_settings.paper), QPageLayout::Portrait,
                                         QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
        writer.setTitle(QStringLiteral("Knjiga za gradnju: ") + QString::fromStdString(name));
        writer.setCreator(QStringLiteral("Sarvel Dunak"));
        QPainter painter;
        if (!painter.begin(&writer)) throw std::runtime_error("knjiga: PDF se ne može započeti");
        const double dots_per_mm = DOTS_PER_INCH / 25.4;
        painter.scale(dots_per_mm, dots_per_mm);
        painter.setRenderHint(QPainter::Antialiasing);
        Canvas canvas{&writer, &painter, writer.pageLayout().fullRect(QPageLayout::Millimeter).size(), dots_per_mm, 0};
        draw_cover(canvas, content);
        draw_materials(canvas, content);
        draw_cutting_plan(canvas, content);
        draw_nesting(canvas, content);
        draw_hub_sheets(canvas, content);
        draw_templates(canvas, content);
        draw_assembly_map(canvas, content);
        draw_structure_summary(canvas, content);
        painter.end();
    }
    const std::string pdf(buffer.data().constData(), static_cast<std::size_t>(buffer.data().size()));
    const std::string design_name = std::filesystem::path(design_path_for(content.params.filename)).filename().string();
    return attach_file(pdf, design_name, content.design_json, "application/json", "Parametri dizajna kupole");
}

void write_book_pdf(const BookContent& content, const std::string& path) { write_file(path, book_pdf_bytes(content)); }

}  // namespace sarvel::book
