/*
 * Shows the dome of a run and turns mouse, wheel and key input into camera changes. show_result
 * derives parts, angles and colours from the run, and recolour selects the labels and palette for
 * the current mode. set_camera marks the cached triangle and strut orders as stale, and frame and
 * strut_frame rebuild them when a paint or a click next asks. Painting and picking therefore work
 * on the same projected shapes. paintEvent draws the guides first, then struts, wireframe or
 * triangles, and last the axes, the notice and the focus frame.
 */
#include "gui/dome_view.h"

#include <QColor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QPointF>
#include <QWheelEvent>
#include <QLineF>
#include <QPalette>
#include <algorithm>
#include <exception>
#include <cmath>
#include <numbers>
#include <utility>

#include "common/number_format.h"
#include "run/panel_groups.h"
#include "view/guides.h"

using sarvel::Rgb;
namespace view = sarvel::view;

namespace {

constexpr double fit_margin = 12.0;                        // pixels left free around a fitted dome
constexpr double drag_radians_per_pixel = 0.01;            // turn per pixel dragged
constexpr double key_step = 5.0 * std::numbers::pi / 180;  // turn per arrow key press
constexpr double key_zoom = 1.25;                          // zoom per + or - press
constexpr double click_slop = 3.0;                         // pixels a click may move and stay a click

QColor to_qcolor(const Rgb& c) { return QColor(c.red, c.green, c.blue); }

const QString no_dome_yet = QStringLiteral("Kupola još nije napravljena: popunite formu i pritisnite Pokreni.");
const QString no_dome_failed =
    QStringLiteral("Pokretanje nije završeno (greška ili prekid), pa nema kupole za prikaz (razlog je u dnevniku).");
const QString previous_dome = QStringLiteral("Prikaz je iz prethodnog pokretanja: poslednje pokretanje nije završeno.");

}  // namespace

void paint_triangles(QPainter& painter, const std::vector<view::DrawTriangle>& frame, const std::vector<int>& labels,
                     const std::vector<Rgb>& palette, const std::vector<bool>& highlighted) {
    // An empty list means that nothing is dimmed, while types past the end of a filled list count
    // as not highlighted: with {false, false, true} only type 2 keeps its full colour.
    const bool dimming = !highlighted.empty();
    // Width 0: one device pixel, whatever the scaling.
    const QPen pens[3] = {QPen(Qt::NoPen), QPen(to_qcolor(view::EDGE_COLOR), 0),
                          QPen(to_qcolor(view::DIMMED_EDGE_COLOR), 0)};
    painter.setRenderHint(QPainter::Antialiasing, false);
    // Index of the pen the painter holds now, so that setPen is called only when a triangle needs
    // a different one. It has to start in step with the setPen below, or the first triangles would
    // get the wrong outline.
    int pen_set = 0;
    painter.setPen(pens[pen_set]);
    for (const view::DrawTriangle& t : frame) {
        const int type = t.index < labels.size() ? labels[t.index] : 0;
        const bool dimmed = dimming && !(type >= 0 && static_cast<std::size_t>(type) < highlighted.size() &&
                                         highlighted[static_cast<std::size_t>(type)]);
        const int pen = !view::outlined(t) ? 0 : dimmed ? 2 : 1;
        if (pen != pen_set) {
            painter.setPen(pens[pen]);
            pen_set = pen;
        }
        painter.setBrush(to_qcolor(view::face_color(view::type_color(palette, type), t.shade, dimmed)));
        const QPointF corners[3] = {
            {t.corners[0].x, t.corners[0].y}, {t.corners[1].x, t.corners[1].y}, {t.corners[2].x, t.corners[2].y}};
        painter.drawConvexPolygon(corners, 3);
    }
}

void paint_edges(QPainter& painter, const std::vector<view::DrawEdge>& edges) {
    // Far edges fade toward the background so the near side reads first. The
    // edges come far to near; each band of nearness is one batch of lines, so
    // a dense wireframe costs a few calls rather than one per edge.
    constexpr int bands = 8;
    // Antialiased lines are slower to draw, so a wireframe of 20000 edges or more goes without.
    painter.setRenderHint(QPainter::Antialiasing, edges.size() < 20000);
    std::vector<QLineF> batch;
    batch.reserve(edges.size() / bands + 16);
    // No edge has band -1, so the first edge sets the band; the flush it triggers returns at once
    // on the empty batch.
    int band = -1;
    const auto flush = [&] {
        if (batch.empty()) return;
        // Distance at the middle of the band: band 7 gives 1 - 7.5 / 8 = 0.0625 and band 0 gives
        // 0.9375. After the factor 0.7 below, the farthest lines go about 66 percent of the way to
        // the background and so stay visible.
        const double far = 1.0 - (band + 0.5) / bands;
        const auto mix = [far](int near_c, int back) {
            return static_cast<int>(std::lround(near_c + far * 0.7 * (back - near_c)));
        };
        const QColor c(mix(view::EDGE_COLOR.red, view::BACKGROUND_COLOR.red),
                       mix(view::EDGE_COLOR.green, view::BACKGROUND_COLOR.green),
                       mix(view::EDGE_COLOR.blue, view::BACKGROUND_COLOR.blue));
        painter.setPen(QPen(c, 1.0));
        painter.drawLines(batch.data(), static_cast<int>(batch.size()));
        batch.clear();
    };
    for (const view::DrawEdge& e : edges) {
        // A nearness of exactly 1 would give band 8; the clamp puts it in band 7.
        const int b = std::clamp(static_cast<int>(e.nearness * bands), 0, bands - 1);
        if (b != band) {
            flush();
            band = b;
        }
        batch.emplace_back(QPointF(e.from.x, e.from.y), QPointF(e.to.x, e.to.y));
    }
    // The last band has no later edge to trigger its flush, so without this call the nearest edges
    // would be missing.
    flush();
}

void paint_axes(QPainter& painter, const view::Camera& camera, QPointF origin) {
    const view::ViewBasis basis = view::view_basis(camera);
    constexpr double arm = 24.0;
    const struct {
        sarvel::Point3 axis;
        QColor colour;
        const char* name;
    } axes[3] = {{{1, 0, 0}, QColor(200, 40, 40), "x"},
                 {{0, 1, 0}, QColor(30, 150, 40), "y"},
                 {{0, 0, 1}, QColor(40, 70, 210), "z"}};
    painter.setRenderHint(QPainter::Antialiasing, true);
    for (const auto& a : axes) {
        // The dot products with the camera's right and up directions give the axis in the image
        // plane. The part along the line of sight drops out, so an axis seen end on shrinks to a
        // point.
        const double dx = (a.axis.x * basis.right.x + a.axis.y * basis.right.y) + a.axis.z * basis.right.z;
        const double dy = (a.axis.x * basis.up.x + a.axis.y * basis.up.y) + a.axis.z * basis.up.z;
        // Screen y grows downward while the camera's up points upward, hence the minus.
        const QPointF tip = origin + QPointF(dx * arm, -dy * arm);
        painter.setPen(QPen(a.colour, 2));
        painter.drawLine(origin, tip);
        // The 12 by 16 box is centred 6 pixels beyond the tip for an axis in the image plane,
        // which keeps the letter off the line.
        painter.drawText(QRectF(tip.x() + dx * 6 - 6, tip.y() - dy * 6 - 8, 12, 16), Qt::AlignCenter,
                         QString::fromLatin1(a.name));
    }
}

DomeView::DomeView(QWidget* parent) : QWidget(parent), notice_(no_dome_yet) {
    setFocusPolicy(Qt::StrongFocus);
    // Tells Qt not to erase the widget before painting, so paintEvent must fill the whole
    // rectangle itself; otherwise old pixels would remain.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::OpenHandCursor);
}

void DomeView::show_result(std::shared_ptr<const sarvel::RunResult> result) {
    result_ = std::move(result);
    // Cleared before the try block, so that an exception cannot leave the previous run's parts
    // beside the new dome.
    parts_ = {};
    strut_parts_ = {};
    parts_error_.clear();
    smallest_.clear();
    if (result_) {
        // The workshop's panel and strut parts, as the run built them; a run
        // without a workshop leaves both empty and says why in the part modes.
        try {
            sarvel::WorkshopGroups groups = sarvel::workshop_groups(*result_);
            parts_ = std::move(groups.panels);
            strut_parts_ = std::move(groups.struts);
        } catch (const std::exception& e) {
            parts_error_ = QString::fromStdString(e.what());
        }
        // Stands outside the try block: the quality colours are worked out even when the workshop
        // parts fail.
        smallest_ = view::smallest_angles(result_->analysis.triangles);
    }
    quality_range_ = view::value_range(smallest_);
    std::vector<int> part_numbers(strut_parts_.parts.size());
    // Part numbers start at 1, so three parts give {1, 2, 3}, and part p finds its colour at p -
    // 1.
    for (std::size_t p = 0; p < part_numbers.size(); ++p) part_numbers[p] = static_cast<int>(p) + 1;
    strut_palette_ = view::type_palette(part_numbers);
    // Needs parts_, smallest_ and quality_range_ of the new run, so it must come after them.
    recolour();
    notice_ = result_ ? QString() : no_dome_yet;
    // Also marks both cached orders as stale through set_camera. Without this, frame would go on
    // returning the triangles of the previous dome.
    fit_view();
}

// Type numbers mean something different in each mode, so highlights made for the old labels cannot
// be carried over.
void DomeView::recolour() {
    highlighted_.clear();
    picked_.reset();
    labels_.clear();
    palette_.clear();
    if (result_) {
        if (mode_ == view::ColourMode::quality) {
            palette_.reserve(smallest_.size());
            // In the quality mode each triangle gets a palette entry of its own, and label i + 1
            // leads back to entry i. Triangle 4 has label 5 and colour palette_[4], so
            // paint_triangles needs no special case for this mode.
            for (double a : smallest_) palette_.push_back(view::scale_color(a, quality_range_.low, quality_range_.high));
            labels_.resize(smallest_.size());
            for (std::size_t i = 0; i < labels_.size(); ++i) labels_[i] = static_cast<int>(i) + 1;
        } else {
            labels_ = groups().labels;
            palette_ = view::type_palette(labels_);
        }
    }
    update();
}

void DomeView::set_colour_mode(view::ColourMode mode) {
    mode_ = mode;
    recolour();
}

const sarvel::TriangleGrouping& DomeView::groups() const {
    // A static empty grouping, so that the returned reference stays valid when there is no dome.
    static const sarvel::TriangleGrouping none;
    if (!result_) return none;
    return mode_ == view::ColourMode::panel_part ? parts_ : result_->analysis.grouping;
}

void DomeView::set_picked(std::optional<std::size_t> triangle) {
    picked_ = triangle;
    update();
}

// Changes a copy and hands it to set_camera, so that the cached orders and fitted_ follow the
// move.
void DomeView::pan(double dx, double dy) {
    view::Camera c = camera_;
    c.pan_x += dx;
    c.pan_y += dy;
    set_camera(c);
}

void DomeView::show_failed_run() {
    notice_ = result_ ? previous_dome : no_dome_failed;
    update();
}

// No cached order goes stale here: the wireframe is sorted at each paint, and the triangle order
// does not depend on this flag.
void DomeView::set_wireframe(bool on) {
    wireframe_ = on;
    update();
}

// Turns the list into a lookup by type: {3, 1} becomes {false, true, false, true}. Negative types
// cannot be an index and are skipped; if nothing else is given, the lookup stays empty and no
// triangle is dimmed.
void DomeView::set_highlighted_types(const std::vector<int>& types) {
    highlighted_.clear();
    for (int t : types) {
        if (t < 0) continue;
        if (static_cast<std::size_t>(t) >= highlighted_.size())
            highlighted_.resize(static_cast<std::size_t>(t) + 1, false);
        highlighted_[static_cast<std::size_t>(t)] = true;
    }
    update();
}

view::Viewport DomeView::viewport() const { return {static_cast<double>(width()), static_cast<double>(height())}; }

// Clears fitted_, so a later resize keeps this camera. A caller that wants refitting must set the
// flag again afterwards.
void DomeView::set_camera(const view::Camera& camera) {
    camera_ = camera;
    fitted_ = false;
    frame_dirty_ = true;
    strut_frame_dirty_ = true;
    update();
}

void DomeView::fit_view() {
    static const std::vector<sarvel::Point3> nothing;
    set_camera(view::fit(camera_, viewport(), result_ ? result_->surface.merged.verts : nothing, fit_margin));
    // Has to follow set_camera, which has just cleared the flag.
    fitted_ = true;
}

void DomeView::show_preset(view::Preset preset) {
    // Sets only the direction to start from; the fit that follows goes through set_camera and
    // marks the cached orders as stale.
    camera_ = view::preset_camera(preset);
    fit_view();
}

void DomeView::turn(double d_azimuth, double d_elevation) {
    set_camera(view::orbit(camera_, d_azimuth, d_elevation));
}

// Sorts only when something has changed since the last call. The reference is to frame_ itself,
// whose contents the next rebuild replaces, so don't hold on to its elements across a camera
// change.
const std::vector<view::DrawTriangle>& DomeView::frame() {
    if (frame_dirty_) {
        if (result_) {
            frame_ = view::depth_sorted_triangles(camera_, viewport(), result_->surface.merged.verts,
                                                  result_->surface.triangles);
        } else {
            frame_.clear();
        }
        frame_dirty_ = false;
    }
    return frame_;
}

void paint_struts(QPainter& painter, const std::vector<view::DrawStrut>& struts,
                  const std::vector<sarvel::Rgb>& colours) {
    painter.setRenderHint(QPainter::Antialiasing, true);
    // Consecutive struts of one colour go to the painter as one batch.
    std::vector<QLineF> batch;
    sarvel::Rgb batch_colour{};
    const auto flush = [&] {
        if (batch.empty()) return;
        painter.setPen(QPen(to_qcolor(batch_colour), 2.5, Qt::SolidLine, Qt::FlatCap));
        painter.drawLines(batch.data(), static_cast<int>(batch.size()));
        batch.clear();
    };
    for (const view::DrawStrut& s : struts) {
        const sarvel::Rgb c = s.index < colours.size() ? colours[s.index] : sarvel::Rgb{128, 128, 128};
        // Only neighbours in the drawing order are joined; gathering all struts of one colour
        // would break the back to front order. The flush must come before batch_colour changes,
        // because it draws with the old colour.
        if (!batch.empty() && !(c.red == batch_colour.red && c.green == batch_colour.green && c.blue == batch_colour.blue)) flush();
        batch_colour = c;
        batch.emplace_back(QPointF(s.from.x, s.from.y), QPointF(s.to.x, s.to.y));
    }
    flush();
}

bool DomeView::showing_struts() const {
    return mode_ == view::ColourMode::utilisation && result_ && result_->structure;
}

bool DomeView::showing_strut_parts() const {
    return mode_ == view::ColourMode::strut_part && result_;
}

// The struts of the structural check in drawing order.
static std::vector<view::DrawStrut> structure_struts(const sarvel::StructureCheck& check, const view::Camera& camera,
                                                     const view::Viewport& viewport) {
    std::vector<std::array<std::size_t, 2>> ends;
    // Keeps the order of the frame's members, so a position in ends is also a member's number.
    for (const sarvel::FrameMember& m : check.frame.members) ends.push_back(m.nodes);
    return view::depth_sorted_struts(camera, viewport, check.frame.nodes, ends);
}

const std::vector<view::DrawStrut>& DomeView::strut_frame() {
    const bool check = showing_struts();
    // A change of colour mode does not set the dirty flag. Comparing the source as well catches a
    // switch between the utilisation struts and the part struts, which would otherwise show the
    // wrong list.
    if (strut_frame_dirty_ || strut_frame_of_check_ != check) {
        strut_frame_.clear();
        if (check) {
            strut_frame_ = structure_struts(*result_->structure, camera_, viewport());
        } else if (showing_strut_parts()) {
            strut_frame_ = view::depth_sorted_struts(camera_, viewport(), result_->surface.merged.verts, strut_parts_.ends);
        }
        strut_frame_of_check_ = check;
        strut_frame_dirty_ = false;
    }
    return strut_frame_;
}

std::optional<std::size_t> DomeView::strut_at(QPointF point) {
    if (!showing_struts()) return std::nullopt;
    return view::pick_strut(strut_frame(), point.x(), point.y(), 6.0);
}

std::optional<std::size_t> DomeView::triangle_at(QPointF point) {
    // The filled surface is not on screen in the wireframe or the strut part view, so a click
    // there has no triangle to find.
    if (!result_ || wireframe_ || showing_strut_parts()) return std::nullopt;
    return view::pick(frame(), point.x(), point.y());
}

void DomeView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), to_qcolor(view::BACKGROUND_COLOR));
    if (result_) {
        paint_guides(painter);
        // The strut modes are tested before wireframe_, so the wireframe setting has no effect
        // while they are showing.
        if (showing_struts()) {
            std::vector<sarvel::Rgb> colours;
            // paint_struts looks colours up by strut index, so the checks must be in the same
            // order as the members of the structural frame.
            for (const sarvel::StrutCheck& c : result_->structure->struts)
                colours.push_back(view::utilisation_color(c.utilisation));
            paint_struts(painter, strut_frame(), colours);
        } else if (showing_strut_parts()) {
            std::vector<sarvel::Rgb> colours;
            for (int label : strut_parts_.labels) {
                // A negative label turns into a huge unsigned value and fails the upper bound, so
                // it ends up grey, as label 0 does.
                const auto p = static_cast<std::size_t>(label);
                colours.push_back(p >= 1 && p <= strut_palette_.size() ? strut_palette_[p - 1] : sarvel::Rgb{128, 128, 128});
            }
            paint_struts(painter, strut_frame(), colours);
        } else if (wireframe_) {
            const auto& wire = result_->surface.wireframe;
            // Sorted afresh at each paint, unlike the triangles and struts, which are cached.
            paint_edges(painter, view::depth_sorted_edges(camera_, viewport(), wire.vertices, wire.edges));
        } else {
            paint_triangles(painter, frame(), labels_, palette_, highlighted_);
            // Comes after the whole surface, or triangles drawn later would cover parts of the
            // outline.
            paint_picked(painter);
        }
        paint_axes(painter, camera_, QPointF(34.0, height() - 34.0));
    }
    const bool part_mode = mode_ == view::ColourMode::panel_part || mode_ == view::ColourMode::strut_part;
    // notice_ takes precedence. The reason for missing parts appears only over a dome, in one of
    // the two part modes and when there is no other notice.
    const QString notice = !notice_.isEmpty() || !result_ || !part_mode || parts_error_.isEmpty()
                               ? notice_
                               : QStringLiteral("Delovi za izradu nisu izračunati: ") + parts_error_;
    if (!notice.isEmpty()) {
        painter.setPen(QColor(60, 60, 60));
        const QRect box = rect().adjusted(10, 8, -10, -8);
        // Without a dome the words stand in the middle; over a dome, at the top.
        painter.drawText(box, (result_ ? Qt::AlignTop | Qt::AlignHCenter : Qt::AlignCenter) | Qt::TextWordWrap,
                         notice);
    }
    if (hasFocus()) {
        // The keyboard's frame: the view's keys work now.
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(QPen(QWidget::palette().color(QPalette::Highlight), 2));
        // Painting the triangles leaves a brush set, and drawRect would fill the entire view with
        // it.
        painter.setBrush(Qt::NoBrush);
        // Moved in by one pixel so that the full width of the 2 pixel pen lies inside the widget.
        painter.drawRect(rect().adjusted(1, 1, -1, -1));
    }
}

// Reads result_ without testing it, so call it only when there is a dome, as paintEvent does.
void DomeView::paint_guides(QPainter& painter) {
    // The ground grid in the cutting plane, faint, under the dome.
    const view::GroundGrid grid = view::ground_grid(result_->surface.merged.verts, result_->params.z_cut, 10);
    const view::Viewport vp = viewport();
    painter.setRenderHint(QPainter::Antialiasing, false);
    std::vector<QLineF> lines;
    lines.reserve(grid.lines.size());
    for (const auto& line : grid.lines) {
        const view::ScreenPoint a = view::project(camera_, vp, line[0]);
        const view::ScreenPoint b = view::project(camera_, vp, line[1]);
        lines.emplace_back(QPointF(a.x, a.y), QPointF(b.x, b.y));
    }
    painter.setPen(QPen(QColor(205, 208, 215), 0));
    painter.drawLines(lines.data(), static_cast<int>(lines.size()));
    // The scale bar in the lower right corner: one grid step, in metres.
    const double length = grid.step * camera_.scale;
    // A grid step of 2 at a camera scale of 30 gives a bar of 60 pixels. The bar is left out when
    // it would be too short to read or too long for the widget; written as a negation, the test
    // also turns away a length that is not a number.
    if (!(length > 4.0 && length < width() - 40.0)) return;
    const QPointF end(width() - 16.0, height() - 16.0);
    const QPointF start(end.x() - length, end.y());
    painter.setPen(QPen(QColor(40, 40, 45), 2));
    painter.drawLine(start, end);
    painter.drawLine(start, start - QPointF(0, 5));
    painter.drawLine(end, end - QPointF(0, 5));
    const QString label = QString::fromStdString(sarvel::format_double(grid.step)) + QStringLiteral(" m");
    painter.drawText(QRectF(start.x() - 40, start.y() - 22, length + 80, 16), Qt::AlignCenter, label);
}

void DomeView::paint_picked(QPainter& painter) {
    if (!picked_) return;
    // The pick is kept as a triangle number, not a place in the frame, because the order changes
    // with the camera. A number that is not in the frame paints nothing.
    for (const view::DrawTriangle& t : frame()) {
        if (t.index != *picked_) continue;
        const QPointF corners[3] = {
            {t.corners[0].x, t.corners[0].y}, {t.corners[1].x, t.corners[1].y}, {t.corners[2].x, t.corners[2].y}};
        // Never dimmed, whatever else is, with a two-tone outline that
        // shows on light and dark colours alike.
        const int label = t.index < labels_.size() ? labels_[t.index] : 0;
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setBrush(to_qcolor(view::face_color(view::type_color(palette_, label), t.shade, false)));
        painter.setPen(QPen(QColor(255, 255, 255), 4));
        painter.drawConvexPolygon(corners, 3);
        // This second pass fills the triangle again, which covers the inner half of the wide white
        // line. What remains is the orange line with a thin white rim on its outside.
        painter.setPen(QPen(QColor(230, 90, 0), 2));
        painter.drawConvexPolygon(corners, 3);
        return;
    }
}

void DomeView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The projected positions depend on the widget's size, so both orders are stale even when the
    // camera stays as it is.
    frame_dirty_ = true;
    strut_frame_dirty_ = true;
    if (fitted_) fit_view();
}

void DomeView::mousePressEvent(QMouseEvent* event) {
    const bool middle = event->button() == Qt::MiddleButton;
    if (event->button() != Qt::LeftButton && !middle) return QWidget::mousePressEvent(event);
    pressed_ = true;
    dragging_ = false;
    // Decided once, at the press: letting go of Shift in the middle of a drag does not turn
    // panning into turning.
    panning_ = middle || event->modifiers().testFlag(Qt::ShiftModifier);
    press_pos_ = last_pos_ = event->position();
    setFocus(Qt::MouseFocusReason);
}

void DomeView::mouseMoveEvent(QMouseEvent* event) {
    if (!pressed_) return QWidget::mouseMoveEvent(event);
    const QPointF pos = event->position();
    // The distance is the sum of both directions: 2 right and 1 down makes 3 and is still a click,
    // while 2 and 2 starts a drag.
    if (!dragging_ && (pos - press_pos_).manhattanLength() > click_slop) {
        dragging_ = true;
        setCursor(Qt::ClosedHandCursor);
    }
    if (!dragging_) return;
    // last_pos_ stays at the press point until the drag begins, so the first step includes the
    // distance moved before that.
    const QPointF step = pos - last_pos_;
    last_pos_ = pos;
    if (panning_) return pan(step.x(), step.y());
    // Dragging right turns the near side to the right; dragging down shows more of the top.
    turn(-step.x() * drag_radians_per_pixel, step.y() * drag_radians_per_pixel);
}

void DomeView::mouseReleaseEvent(QMouseEvent* event) {
    const bool ours = event->button() == Qt::LeftButton || event->button() == Qt::MiddleButton;
    if (!ours || !pressed_) return QWidget::mouseReleaseEvent(event);
    pressed_ = false;
    // Reads the flag and resets it in one step; the old value is still needed for the click test
    // at the end.
    const bool was_panning = std::exchange(panning_, false);
    setCursor(Qt::OpenHandCursor);
    // A press that became a drag ends here and never picks anything.
    if (dragging_) {
        dragging_ = false;
        return;
    }
    // In the utilisation view a click goes only to on_strut_pick. The callback is tested first
    // because calling an empty std::function throws.
    if (showing_struts()) {
        if (on_strut_pick) on_strut_pick(strut_at(event->position()));
        return;
    }
    if (result_ && !wireframe_ && !was_panning && on_pick) on_pick(triangle_at(event->position()));
}

void DomeView::wheelEvent(QWheelEvent* event) {
    // Qt reports 120 for one notch of an ordinary wheel, so a notch zooms by 1.2 and a half step
    // of 60 by about 1.095.
    const double steps = event->angleDelta().y() / 120.0;
    // With no vertical movement, as in sideways scrolling, the event is left for the parent
    // widget.
    if (steps == 0.0) return event->ignore();
    set_camera(
        view::zoom_about(camera_, viewport(), std::pow(1.2, steps), event->position().x(), event->position().y()));
    fitted_ = false;
    event->accept();
}

void DomeView::keyPressEvent(QKeyEvent* event) {
    const view::Viewport vp = viewport();
    switch (event->key()) {
        // Left and Right turn the same way as a drag to that side, while Up matches a downward
        // drag, which also raises the elevation. One press equals a drag of about 8.7 pixels.
        case Qt::Key_Left:
            turn(key_step, 0.0);
            break;
        case Qt::Key_Right:
            turn(-key_step, 0.0);
            break;
        case Qt::Key_Up:
            turn(0.0, key_step);
            break;
        case Qt::Key_Down:
            turn(0.0, -key_step);
            break;
        case Qt::Key_Plus:
        // On many keyboards plus is Shift with the equals key, so zooming in works without Shift
        // too.
        case Qt::Key_Equal:
            set_camera(view::zoom_about(camera_, vp, key_zoom, vp.width / 2, vp.height / 2));
            fitted_ = false;
            break;
        case Qt::Key_Minus:
            // The factor is 1 / 1.25 = 0.8, the reciprocal of the zoom in step, applied about the
            // middle of the view.
            set_camera(view::zoom_about(camera_, vp, 1.0 / key_zoom, vp.width / 2, vp.height / 2));
            fitted_ = false;
            break;
        case Qt::Key_F:
        case Qt::Key_Home:
            fit_view();
            break;
        case Qt::Key_1:
            show_preset(view::Preset::top);
            break;
        case Qt::Key_2:
            show_preset(view::Preset::side);
            break;
        case Qt::Key_3:
            show_preset(view::Preset::three_quarter);
            break;
        default:
            // The base class ignores keys it does not use, which lets them reach the parent
            // widget.
            QWidget::keyPressEvent(event);
    }
}
