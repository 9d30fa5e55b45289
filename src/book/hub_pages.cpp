#include <algorithm>
#include <cmath>
#include <numbers>

#include <QStringList>

#include "book/book_pages.h"
#include "fabrication/fixed_decimals.h"

namespace sarvel::book {
namespace {

// The polar diagram of a hub seen from outside, slot 1 straight up: a ray per
// slot at its true angle about the axis, its number, strut part, end and
// bend at the tip, and the angle to the next slot between them.
void draw_polar_diagram(Canvas& canvas, const HubPart& hub, const StrutParts& struts, const QPointF& centre,
                        double radius) {
    QPainter& p = *canvas.painter;
    p.setBrush(Qt::NoBrush);
    p.setPen(pen_mm(QColor(150, 150, 150), 0.2, Qt::DashLine));
    p.drawEllipse(centre, radius, radius);
    p.setPen(pen_mm(Qt::black, 0.3));
    p.drawEllipse(centre, radius * 0.12, radius * 0.12);
    const double quarter = std::numbers::pi / 2;
    for (std::size_t i = 0; i < hub.slots.size(); ++i) {
        const HubSlot& slot = hub.slots[i];
        // Seen from outside the axis points at the viewer: counter-clockwise
        // on the page, slot 1 at the top.
        const double a = std::atan2(slot.direction.y, slot.direction.x) + quarter;
        const QPointF unit(std::cos(a), -std::sin(a));
        p.setPen(pen_mm(Qt::black, 0.6));
        p.drawLine(centre + unit * radius * 0.12, centre + unit * radius);
        const QString part =
            slot.strut_part < struts.parts.size() ? QString::fromStdString(struts.parts[slot.strut_part].name) : QString();
        const QPointF tip = centre + unit * (radius + 7.0);
        text_at(canvas, tip - QPointF(0, 1.8), QString::number(i + 1) + QStringLiteral(": ") + part, 8, Qt::AlignHCenter,
                true);
        text_at(canvas, tip + QPointF(0, 1.8),
                QStringLiteral("kraj ") + QString::number(slot.strut_end) + QStringLiteral(", ") + fixed(slot.bend, 1) +
                    QStringLiteral("°"),
                6.5, Qt::AlignHCenter);
        const double half = a + slot.angle_to_next * std::numbers::pi / 360.0;
        const QPointF mid = centre + QPointF(std::cos(half), -std::sin(half)) * radius * 0.62;
        text_at(canvas, mid, fixed(slot.angle_to_next, 1) + QStringLiteral("°"), 6.5, Qt::AlignHCenter);
    }
}

// How a hub of the connector system is made, under its slot table, in lines
// that fit half a page: the setback column is the distance from the hub's
// centre to the strut's end face.
QStringList system_note(const ConnectorSystem& system) {
    if (system.kind == HubSystem::fin_plate) {
        const FinLayout layout = fin_layout(system.plate);
        QString dowels;
        for (double d : layout.dowels) dowels += (dowels.isEmpty() ? QString() : QStringLiteral(", ")) + fixed(d, 0);
        return {QStringLiteral("Limovi ") + fixed(system.plate.fin_thickness, 0) + QStringLiteral(" × ") +
                    fixed(layout.fin_height, 0) + QStringLiteral(" mm, dužina od jezgra = odst. + ") +
                    fixed(fin_length(system.plate, 0.0), 0) + QStringLiteral(" mm;"),
                QStringLiteral("trnovi Ø") + fixed(system.plate.dowel_diameter, 0) + QStringLiteral(" na ") + dowels +
                    QStringLiteral(" mm od kraja štapa")};
    }
    if (system.kind == HubSystem::printed) {
        return {QStringLiteral("Štampani čvor: dno otvora na odst. od centra;"),
                QStringLiteral("zavrtanj Ø") + fixed(system.printed.bolt_diameter, 0) + QStringLiteral(" popreko")};
    }
    return {QStringLiteral("Odstupanje zadato rukom")};
}

constexpr double DIAGRAM_RADIUS_MM = 22.0;
constexpr double ROW_MM = 3.4;  // a row of the slot table

// The height of a hub's cell: its heading, the diagram with its labels and
// the table of its slots.
double cell_height(std::size_t slots) {
    return 12.0 + 2.0 * (DIAGRAM_RADIUS_MM + 11.0) + 4.0 + static_cast<double>(slots + 5) * ROW_MM;
}

// A hub in its cell: heading, first connector, polar diagram, slot table
// with each strut end's setback, and how the connector system makes it.
void draw_hub_cell(Canvas& canvas, const HubPart& hub, const StrutParts& struts, const ConnectorSystem& system,
                   const QRectF& cell) {
    text_at(canvas, {cell.left(), cell.top() + 3.0},
            QStringLiteral("Čvor ") + QString::fromStdString(hub.name) + QStringLiteral(" · valencija ") +
                QString::number(hub.valence) + QStringLiteral(" · ") + QString::number(hub.count) +
                QStringLiteral(" kom."),
            10, Qt::AlignLeft, true);
    text_at(canvas, {cell.left(), cell.top() + 8.0},
            QStringLiteral("Prvi čvor ove vrste: ") + QString::number(hub.connector + 1) + QStringLiteral("."), 7);
    const QPointF centre(cell.center().x(), cell.top() + 12.0 + DIAGRAM_RADIUS_MM + 11.0);
    draw_polar_diagram(canvas, hub, struts, centre, DIAGRAM_RADIUS_MM);
    double y = centre.y() + DIAGRAM_RADIUS_MM + 11.0 + 4.0;
    const double columns[] = {0, 10, 23, 33, 51, 69};
    const QString heads[] = {QStringLiteral("Krak"),     QStringLiteral("Štap"),         QStringLiteral("Kraj"),
                             QStringLiteral("Sav. (°)"), QStringLiteral("Do sled. (°)"), QStringLiteral("Odst. (mm)")};
    for (std::size_t c = 0; c < 6; ++c) text_at(canvas, {cell.left() + columns[c], y}, heads[c], 7, Qt::AlignLeft, true);
    for (std::size_t i = 0; i < hub.slots.size(); ++i) {
        y += ROW_MM;
        const HubSlot& s = hub.slots[i];
        const QString cells[] = {
            QString::number(i + 1),
            s.strut_part < struts.parts.size() ? QString::fromStdString(struts.parts[s.strut_part].name) : QString(),
            QString::number(s.strut_end), fixed(s.bend, 1), fixed(s.angle_to_next, 1), fixed(1000.0 * s.setback, 1)};
        for (std::size_t c = 0; c < 6; ++c) text_at(canvas, {cell.left() + columns[c], y}, cells[c], 7);
    }
    y += ROW_MM * 1.5;
    for (const QString& line : system_note(system)) {
        text_at(canvas, {cell.left(), y}, line, 6.5);
        y += ROW_MM;
    }
}

}  // namespace

void draw_hub_sheets(Canvas& canvas, const BookContent& content) {
    // Several hubs to a page: two to a row, each row as tall as its taller
    // hub, rows down the page while they fit.
    const WorkshopParts& parts = content.material.parts;
    const double width = (canvas.paper_mm.width() - 2 * PAGE_MARGIN_MM) / 2.0;
    const double bottom = canvas.paper_mm.height() - PAGE_MARGIN_MM;
    double y = bottom;
    for (std::size_t k = 0; k < parts.hubs.size(); k += 2) {
        const std::size_t in_row = std::min<std::size_t>(2, parts.hubs.size() - k);
        double height = 0.0;
        for (std::size_t j = 0; j < in_row; ++j) height = std::max(height, cell_height(parts.hubs[k + j].slots.size()));
        if (y + height > bottom) {
            y = begin_page(canvas, QStringLiteral("Čvorovi"));
            text_at(canvas, {PAGE_MARGIN_MM, y + 1.0},
                    QStringLiteral("Pogled spolja, duž ose čvora; krak 1 gleda najviše uz kupolu."), 8.5);
            y += 6.0;
        }
        for (std::size_t j = 0; j < in_row; ++j) {
            const QRectF cell(PAGE_MARGIN_MM + static_cast<double>(j) * width, y, width - 4.0, height);
            draw_hub_cell(canvas, parts.hubs[k + j], parts.struts, content.material.system, cell);
        }
        y += height;
    }
}

}  // namespace sarvel::book
