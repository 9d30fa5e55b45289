#pragma once
// The view's side of the main window: the summary line, the view's tool bars
// (the views, the wireframe, the colour modes), the 3D view over the legend
// (the type table, the strut parts, the quality's colour bar or the
// utilisation scale), and the status line; with what a pick or a legend
// selection shows, and the window of the shown dome's stability paths.
//
// The panel knows nothing of the form or of runs: the window hands it a
// computed dome to show.

#include <QString>
#include <array>
#include <memory>
#include <optional>

#include "run/processing_run.h"
#include "view/camera.h"
#include "view/colour_modes.h"

class ColourBar;
class DomeView;
class LegendTable;
class QAction;
class QDialog;
class QLabel;
class QPushButton;
class QStackedWidget;
class QToolBar;
class QWidget;

// The status line's hint while nothing is picked or highlighted.
inline constexpr const char* VIEW_HINT =
    "Prevucite mišem za okretanje, točkićem uvećajte; klik na trougao pokazuje njegov tip, "
    "izbor reda u legendi ističe trouglove tog tipa.";

class ViewPanel {
public:
    // Builds the panel as a child of parent.
    explicit ViewPanel(QWidget* parent);
    ViewPanel(const ViewPanel&) = delete;
    ViewPanel& operator=(const ViewPanel&) = delete;

    // Puts a computed dome into the view, the legend and the summary line (with
    // the structural check's verdict when it has one), and closes the window
    // of the paths of the dome shown before.
    void show_dome(std::shared_ptr<const sarvel::RunResult> result);

    // Colours the view by mode, checks its action and shows its legend: the
    // table of groups for a discrete mode (with a notice and the offer of the
    // quality mode when it has more than 60 groups), the colour bar for the
    // quality mode, the fixed scale for the utilisation mode.
    void set_colour_mode(sarvel::view::ColourMode mode);

    // Opens a window with the equilibrium paths of the shown dome's nonlinear
    // stability check (nothing when it has none), in place of one open.
    void show_stability_paths();

    // The view's state (camera, colour mode, wireframe, legend sort) to and
    // from QSettings; the camera is put back by the window once a dome shows.
    void save_settings() const;
    void load_settings();
    static std::optional<sarvel::view::Camera> remembered_camera();

    QWidget* panel = nullptr;
    QLabel* summary_label = nullptr;
    // The view's tool bar (its actions fold into a menu when the side is narrow).
    QToolBar* view_tools = nullptr;
    QToolBar* colour_tools = nullptr;  // the colour modes, under the views
    QAction* fit_action = nullptr;
    QAction* top_action = nullptr;
    QAction* side_action = nullptr;
    QAction* three_quarter_action = nullptr;
    QAction* wireframe_action = nullptr;  // checkable: the wireframe instead of the surface
    // Checkable, one of them checked: the colour modes in ColourMode order,
    // shared by the tool bar and the "Prikaz" menu.
    std::array<QAction*, sarvel::view::COLOUR_MODE_COUNT> colour_actions{};
    // The utilisation colour mode's action (one of colour_actions): the
    // struts in utilisation colours (after a run with the structural check),
    // with the colour scale in place of the legend.
    QAction* utilisation_action = nullptr;
    QLabel* utilisation_scale = nullptr;
    // "Putanje stabilnosti…": enabled while the shown dome has a nonlinear check.
    QAction* stability_action = nullptr;
    QDialog* stability_window = nullptr;  // the last one opened, while it is open
    DomeView* view = nullptr;
    LegendTable* legend = nullptr;
    LegendTable* strut_legend = nullptr;     // the strut parts, in the strut part mode
    ColourBar* colour_bar = nullptr;         // the quality mode's legend
    QStackedWidget* legend_stack = nullptr;  // a table or the colour bar
    QWidget* crowded_bar = nullptr;          // shown over a legend of more than 60 groups
    QLabel* crowded_label = nullptr;
    QPushButton* quality_button = nullptr;  // "Prikaži kvalitet"
    QLabel* status_label = nullptr;

private:
    void add_tool_bars();
    QWidget* create_legend_side(QWidget* parent);
    void connect_view();
    void show_legend();
    void legend_selection_changed();
    void triangle_picked(std::optional<std::size_t> triangle);
    void strut_picked(std::optional<std::size_t> strut);
    // The status line's words for the view as it stands.
    QString view_hint() const;
};
