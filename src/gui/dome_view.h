#pragma once
// The view beside the form: the dome of the last good run, filled in its type
// colours and lit from a light fixed to the viewer, or its wireframe. Drag
// turns it (about the vertical axis and in tilt), the wheel zooms about the
// cursor, a click picks the triangle under it. Keys: arrows turn, + and -
// zoom, F fits, 1, 2 and 3 show the top, side and three-quarter views. The
// middle button, or a drag with Shift held, pans. The dome stands on a ground
// grid in the cutting plane with a scale bar in metres; an axes triad sits in
// the lower left corner, and a frame shows when the view has the keyboard.
// Projection, depth order and picking are the toolkit-free ones of src/view;
// this widget only paints their frame and turns input into camera changes.

#include <QString>
#include <QWidget>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "run/panel_groups.h"
#include "run/processing_run.h"
#include "view/camera.h"
#include "view/colour_modes.h"
#include "view/frame.h"
#include "view/strut_view.h"

class QPainter;

// Paints a frame of triangles, back to front: each filled with its type's
// colour shaded by its brightness (dimmed when highlighted is not empty and
// does not hold its type: highlighted[t] for type t) and, when its image is
// large enough (sarvel::view::outlined), outlined with a thin dark line (a
// light one when dimmed). labels[i] is the type of triangle i.
void paint_triangles(QPainter& painter, const std::vector<sarvel::view::DrawTriangle>& frame,
                     const std::vector<int>& labels, const std::vector<sarvel::Rgb>& palette,
                     const std::vector<bool>& highlighted);

// Paints struts back to front as lines, strut s in colours[s] (mid grey when
// colours has no entry for it).
void paint_struts(QPainter& painter, const std::vector<sarvel::view::DrawStrut>& struts,
                  const std::vector<sarvel::Rgb>& colours);

// Draws the x (red), y (green) and z (blue) axes as seen by the camera from
// origin, each 24 pixels long when it lies in the image plane, with its letter.
void paint_axes(QPainter& painter, const sarvel::view::Camera& camera, QPointF origin);

// Paints wireframe edges back to front, nearer edges darker: the edges fall
// into a few bands of nearness and each band is drawn as one batch of lines in
// its own shade.
void paint_edges(QPainter& painter, const std::vector<sarvel::view::DrawEdge>& edges);

class DomeView : public QWidget {
public:
    explicit DomeView(QWidget* parent = nullptr);

    // Shows the dome of a good run: highlight and notice cleared; the first
    // dome is shown from three quarters, later ones from the current direction,
    // each fitted to the view.
    void show_result(std::shared_ptr<const sarvel::RunResult> result);

    // After a failed run: a dome already shown stays, marked as the previous
    // run's; without one the view says that no dome was made.
    void show_failed_run();

    // The run whose dome is shown, or null.
    const std::shared_ptr<const sarvel::RunResult>& result() const { return result_; }

    // The colour list of the dome shown, in the current colour mode: in the
    // type mode type t takes colour t - 1, in the panel part mode part p takes
    // colour p - 1, in the quality mode triangle i takes colour i.
    const std::vector<sarvel::Rgb>& palette() const { return palette_; }

    // Colours the dome by type (the default), by panel part, by quality, by
    // strut part or by utilisation (the struts drawn as lines); highlights
    // and the picked triangle are cleared.
    void set_colour_mode(sarvel::view::ColourMode mode);
    sarvel::view::ColourMode colour_mode() const { return mode_; }

    // The groups of the current discrete mode (types, or the workshop's panel
    // parts at the run's tolerances), or the types in the quality mode; empty
    // without a dome.
    const sarvel::TriangleGrouping& groups() const;

    // The struts with their workshop parts (empty without a dome or when the
    // parts could not be made), and the colour of each part: part p takes
    // colour p - 1.
    const sarvel::StrutPartLines& strut_parts() const { return strut_parts_; }
    const std::vector<sarvel::Rgb>& strut_palette() const { return strut_palette_; }
    // True while the struts are drawn in their parts' colours.
    bool showing_strut_parts() const;

    // The smallest angle of every triangle, in degrees, and their range.
    const std::vector<double>& smallest_angles() const { return smallest_; }
    sarvel::view::ValueRange quality_range() const { return quality_range_; }

    // The triangle outlined as picked, or nothing.
    void set_picked(std::optional<std::size_t> triangle);
    std::optional<std::size_t> picked() const { return picked_; }

    // The words shown over the view: why there is no dome, or that the dome is
    // the previous run's. Empty when the dome of the last run is shown.
    const QString& notice() const { return notice_; }

    // Shows the wireframe (the OBJ's edges) instead of the filled surface.
    void set_wireframe(bool on);
    bool wireframe() const { return wireframe_; }

    // True while the struts of the structural check are drawn, in their
    // utilisation colours (sarvel::view::utilisation_color): in the
    // utilisation mode after a run with the check; without the check that
    // mode shows the surface in its type colours.
    bool showing_struts() const;

    // The strut drawn nearest a point of the widget (within 6 pixels), or
    // nothing; always nothing unless the struts are shown.
    std::optional<std::size_t> strut_at(QPointF point);

    // Called with the strut a click picked in the utilisation view.
    std::function<void(std::optional<std::size_t>)> on_strut_pick;

    // Highlights the triangles of these types and dims the rest; none given
    // shows every triangle at full colour.
    void set_highlighted_types(const std::vector<int>& types);

    // Fits the whole dome into the view, keeping the direction.
    void fit_view();
    // Looks from a preset direction and fits.
    void show_preset(sarvel::view::Preset preset);
    // Turns by two angle steps in radians (see sarvel::view::orbit).
    void turn(double d_azimuth, double d_elevation);

    const sarvel::view::Camera& camera() const { return camera_; }
    sarvel::view::Viewport viewport() const;

    // The triangles as the next paint draws them (recomputed after a change).
    const std::vector<sarvel::view::DrawTriangle>& frame();
    // The struts drawn in the utilisation or the strut part mode, back to
    // front, worked out again only after the camera, the size or the dome
    // changed (asked only in those two modes).
    const std::vector<sarvel::view::DrawStrut>& strut_frame();

    // The triangle drawn on top at a point of the widget, or nothing (always
    // nothing in the wireframe view and while the struts are drawn by part).
    std::optional<std::size_t> triangle_at(QPointF point);

    // Called with the triangle a click picked, or nothing for a click beside the dome.
    std::function<void(std::optional<std::size_t>)> on_pick;

    QSize sizeHint() const override { return {520, 420}; }
    QSize minimumSizeHint() const override { return {200, 160}; }

    // Restores a camera (remembered from an earlier start); the view no
    // longer refits on resize.
    void set_camera(const sarvel::view::Camera& camera);
    // Moves the image by a step in pixels.
    void pan(double dx, double dy);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Works out the colours of the current mode; clears highlights and the pick.
    void recolour();
    // The ground grid and the scale bar, under the dome.
    void paint_guides(QPainter& painter);
    // The picked triangle, outlined over the rest.
    void paint_picked(QPainter& painter);

    std::shared_ptr<const sarvel::RunResult> result_;
    std::vector<sarvel::Rgb> palette_;
    std::vector<int> labels_;  // colour position + 1 of each triangle in the current mode
    sarvel::view::ColourMode mode_ = sarvel::view::ColourMode::type;
    sarvel::TriangleGrouping parts_;
    sarvel::StrutPartLines strut_parts_;
    QString parts_error_;  // why the run has no workshop parts, empty when it has them
    std::vector<sarvel::Rgb> strut_palette_;
    std::vector<double> smallest_;
    sarvel::view::ValueRange quality_range_;
    std::optional<std::size_t> picked_;
    std::vector<bool> highlighted_;
    QString notice_;
    bool fitted_ = true;  // the camera is as the last fit left it, so a resize fits again
    bool wireframe_ = false;
    sarvel::view::Camera camera_ = sarvel::view::preset_camera(sarvel::view::Preset::three_quarter);
    std::vector<sarvel::view::DrawTriangle> frame_;
    bool frame_dirty_ = true;
    // The struts of the strut modes in drawing order, kept like frame_; of
    // the structural check's frame when strut_frame_of_check_, else of the
    // strut parts.
    std::vector<sarvel::view::DrawStrut> strut_frame_;
    bool strut_frame_dirty_ = true;
    bool strut_frame_of_check_ = false;
    QPointF press_pos_;
    QPointF last_pos_;
    bool pressed_ = false;
    bool dragging_ = false;
    bool panning_ = false;
};
