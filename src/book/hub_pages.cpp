#include <cmath>
#include <numbers>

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
        const QPointF tip = centre + unit * (radius + 9.0);
        text_at(canvas, tip - QPointF(0, 2.2), QString::number(i + 1) + QStringLiteral(": ") + part, 10, Qt::AlignHCenter,
                true);
        text_at(canvas, tip + QPointF(0, 2.4),
                QStringLiteral("kraj ") + QString::number(slot.strut_end) + QStringLiteral(", ") + fixed(slot.bend, 1) +
                    QStringLiteral("°"),
                8, Qt::AlignHCenter);
        const double half = a + slot.angle_to_next * std::numbers::pi / 360.0;
        const QPointF mid = centre + QPointF(std::cos(half), -std::sin(half)) * radius * 0.62;
        text_at(canvas, mid, fixed(slot.angle_to_next, 1) + QStringLiteral("°"), 8, Qt::AlignHCenter);
    }
}

// The column that tells how each slot is made in the hub's system.
QString system_column(const ConnectorSystem& system) {
    switch (system.kind) {
        case HubSystem::fin_plate: return QStringLiteral("Lim, trnovi od kraja (mm)");
        case HubSystem::printed: return QStringLiteral("Dno otvora od centra (mm)");
        case HubSystem::given: break;
    }
    return QStringLiteral("Zadato odstupanje");
}

QString slot_part(const ConnectorSystem& system, const HubSlot& slot) {
    if (system.kind == HubSystem::fin_plate) {
        const FinLayout layout = fin_layout(system.plate);
        QString dowels;
        for (double d : layout.dowels) dowels += (dowels.isEmpty() ? QString() : QStringLiteral(", ")) + fixed(d, 0);
        return fixed(fin_length(system.plate, 1000.0 * slot.setback), 0) + QStringLiteral(" × ") +
               fixed(layout.fin_height, 0) + QStringLiteral("; ") + dowels;
    }
    return fixed(1000.0 * slot.setback, 1);
}

}  // namespace

void draw_hub_sheets(Canvas& canvas, const BookContent& content) {
    const WorkshopParts& parts = content.material.parts;
    for (const HubPart& hub : parts.hubs) {
        double y = begin_page(canvas, QStringLiteral("Čvor ") + QString::fromStdString(hub.name) + QStringLiteral(" · valencija ") +
                                          QString::number(hub.valence) + QStringLiteral(" · ") +
                                          QString::number(hub.count) + QStringLiteral(" kom."));
        text_at(canvas, {PAGE_MARGIN_MM, y + 2},
                QStringLiteral("Pogled spolja, duž ose čvora; krak 1 gleda najviše uz kupolu. Prvi čvor ove vrste: ") +
                    QString::number(hub.connector + 1) + QStringLiteral("."),
                8.5);
        const double radius = std::min(canvas.paper_mm.width() * 0.3, 62.0);
        const QPointF centre(canvas.paper_mm.width() / 2, y + 20.0 + radius);
        draw_polar_diagram(canvas, hub, parts.struts, centre, radius);
        y = centre.y() + radius + 22.0;
        std::vector<std::vector<QString>> rows;
        for (std::size_t i = 0; i < hub.slots.size(); ++i) {
            const HubSlot& s = hub.slots[i];
            rows.push_back({QString::number(i + 1),
                            s.strut_part < parts.struts.parts.size()
                                ? QString::fromStdString(parts.struts.parts[s.strut_part].name)
                                : QString(),
                            QString::number(s.strut_end), fixed(s.bend, 1), fixed(s.angle_to_next, 1),
                            fixed(1000.0 * s.setback, 1), slot_part(content.material.system, s)});
        }
        draw_table(canvas, y,
                   {QStringLiteral("Čvor ") + QString::fromStdString(hub.name), {0, 14, 32, 46, 72, 98, 126},
                    {QStringLiteral("Krak"), QStringLiteral("Štap"), QStringLiteral("Kraj"), QStringLiteral("Savijanje (°)"),
                     QStringLiteral("Do sledećeg (°)"), QStringLiteral("Odstupanje (mm)"), system_column(content.material.system)}},
                   rows);
    }
}

}  // namespace sarvel::book
