#pragma once
// The view beside the form: the dome of the last good run, filled in its type
// colours and lit from a light fixed to the viewer, or its wireframe. Drag
// turns it (about the vertical axis and in tilt), the wheel zooms about the
// cursor, a click picks the triangle under it. Keys: arrows turn, + and -
// zoom, F fits, 1, 2 and 3 show the top, side and three-quarter views.
// Projection, depth order and picking are the toolkit-free ones of src/view;
// this widget only paints their frame and turns input into camera changes.

#include <QString>
#include <QWidget>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "run/processing_run.h"
#include "view/camera.h"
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

// Paints struts back to front as lines in their utilisation colours
// (utilisation[s] for strut s).
void paint_struts(QPainter& painter, const std::vector<sarvel::view::DrawStrut>& struts,
                  const std::vector<double>& utilisation);

// Paints wireframe edges back to front, nearer edges darker.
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

    // The type colour list of the dome shown (type t takes colour t - 1).
    const std::vector<sarvel::Rgb>& palette() const { return palette_; }

    // The words shown over the view: why there is no dome, or that the dome is
    // the previous run's. Empty when the dome of the last run is shown.
    const QString& notice() const { return notice_; }

    // Shows the wireframe (the OBJ's edges) instead of the filled surface.
    void set_wireframe(bool on);
    bool wireframe() const { return wireframe_; }

    // Shows the struts of the structural check as lines coloured by their
    // utilisation (sarvel::view::utilisation_color) instead of the surface;
    // a run without the check shows the surface as before.
    void set_utilisation(bool on);
    bool utilisation() const { return utilisation_; }
    // True while the struts are what is drawn.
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

    // The triangle drawn on top at a point of the widget, or nothing (always
    // nothing in the wireframe view).
    std::optional<std::size_t> triangle_at(QPointF point);

    // Called with the triangle a click picked, or nothing for a click beside the dome.
    std::function<void(std::optional<std::size_t>)> on_pick;

    QSize sizeHint() const override { return {520, 420}; }
    QSize minimumSizeHint() const override { return {200, 160}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void set_camera(const sarvel::view::Camera& camera);

    std::shared_ptr<const sarvel::RunResult> result_;
    std::vector<sarvel::Rgb> palette_;
    std::vector<bool> highlighted_;
    QString notice_;
    bool fitted_ = true;  // the camera is as the last fit left it, so a resize fits again
    bool wireframe_ = false;
    bool utilisation_ = false;
    sarvel::view::Camera camera_ = sarvel::view::preset_camera(sarvel::view::Preset::three_quarter);
    std::vector<sarvel::view::DrawTriangle> frame_;
    bool frame_dirty_ = true;
    QPointF press_pos_;
    QPointF last_pos_;
    bool pressed_ = false;
    bool dragging_ = false;
};
