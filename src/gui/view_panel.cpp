/*
 * Builds the widgets around the dome view and keeps them in step with one another. The shown
 * result, the colour mode, the groups and the palettes are read back from the DomeView when needed
 * rather than copied here. A new dome and a change of mode both go through show_legend, which
 * fills the legend from the view, so the view has to be updated first. Picks and legend selections
 * arrive as callbacks and end in the status line. The tool bars are made before the view, and
 * connect_view ties the two together once both exist.
 */
#include "gui/view_panel.h"

#include <QAction>
#include <QDialog>
#include <QActionGroup>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QStackedWidget>
#include <QLabel>
#include <QObject>
#include <QSplitter>
#include <QStringList>
#include <QItemSelectionModel>
#include <QTableWidget>
#include <QToolBar>
#include <QSettings>
#include <QVBoxLayout>
#include <QVariant>
#include <QWidget>
#include <cmath>
#include <cstdint>
#include <vector>

#include "gui/colour_bar.h"
#include "gui/dome_view.h"
#include "gui/stability_chart.h"
#include "gui/type_legend.h"
#include "structure/structure.h"
#include "view/strut_view.h"
#include "view/view_text.h"

// The view's side of the window: the summary line, the view's tool bar, the
// view over the type legend, the status line; and what a pick or a legend
// selection shows.

namespace {

// The utilisation scale as a row of coloured cells: 0 to 1 in steps of 0.1,
// then the one colour above 1.
QString utilisation_scale_text() {
    // Each channel is written as two hex digits padded with 0, so red 10, green 200, blue 0 gives
    // #0ac800. Without the padding a channel below 16 would shorten the string and change the
    // colour.
    const auto cell = [](double u, const QString& text) {
        const sarvel::Rgb c = sarvel::view::utilisation_color(u);
        const QString colour = QStringLiteral("#%1%2%3")
                                   .arg(c.red, 2, 16, QLatin1Char('0'))
                                   .arg(c.green, 2, 16, QLatin1Char('0'))
                                   .arg(c.blue, 2, 16, QLatin1Char('0'));
        return QStringLiteral("<td style=\"background-color:%1; color:white; padding:3px\">%2</td>").arg(colour, text);
    };
    QString row;
    // Dividing a whole number lands the last of these 11 cells exactly on 1.0; adding 0.1 ten
    // times would give 0.9999999999999999.
    for (int k = 0; k <= 10; ++k) row += cell(k / 10.0, QString::number(k / 10.0, 'f', 1));
    row += cell(1.5, QStringLiteral("&gt; 1"));
    return QStringLiteral("<b>Iskorišćenost štapova</b> (najveća od K1–K3)<table cellspacing=\"0\"><tr>") + row +
           QStringLiteral("</tr></table>Klik na štap pokazuje njegove sile.");
}

}  // namespace

// The order of the steps matters: add_tool_bars creates the bars that go into the layout,
// create_legend_side sets the legend pointers, and connect_view comes last because it dereferences
// the actions, the view and the legend's selection model. The widgets descend from panel, so Qt
// deletes them with it.
ViewPanel::ViewPanel(QWidget* parent) {
    panel = new QWidget(parent);
    auto* side = new QVBoxLayout(panel);
    side->setContentsMargins(0, 0, 0, 0);

    // The summary and status lines keep a height of two lines whatever they
    // say, so the legend under them never moves.
    const auto two_lines = [](QLabel* label) {
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        label->setWordWrap(true);  // a long line wraps rather than widening the side
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        // With a line spacing of 17 pixels this gives 2 * 17 + 4 = 38.
        label->setFixedHeight(2 * label->fontMetrics().lineSpacing() + 4);
    };
    summary_label = new QLabel(panel);
    two_lines(summary_label);
    side->addWidget(summary_label);

    add_tool_bars();
    side->addWidget(view_tools);
    side->addWidget(colour_tools);

    auto* stack = new QSplitter(Qt::Vertical, panel);
    stack->setChildrenCollapsible(false);
    view = new DomeView(stack);
    stack->addWidget(view);
    stack->addWidget(create_legend_side(stack));
    utilisation_scale = new QLabel(utilisation_scale_text(), stack);
    utilisation_scale->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    utilisation_scale->setWordWrap(true);
    utilisation_scale->hide();
    stack->addWidget(utilisation_scale);
    // Stretch factors go by splitter position, which follows the addWidget calls: 0 is the view, 1
    // the legend side, 2 the utilisation scale. A widget added ahead of these would shift the
    // factors onto the wrong ones.
    stack->setStretchFactor(0, 3);
    stack->setStretchFactor(1, 2);
    side->addWidget(stack, 1);

    status_label = new QLabel(QString::fromUtf8(VIEW_HINT), panel);
    two_lines(status_label);
    side->addWidget(status_label);

    connect_view();
}

// Runs while view and the legends are still null, so nothing here may reach them directly. The
// view, preset and wireframe actions are only created here and get their handlers in connect_view.
void ViewPanel::add_tool_bars() {
    view_tools = new QToolBar(panel);
    view_tools->setToolButtonStyle(Qt::ToolButtonTextOnly);
    const auto add_action = [this](const char* text, const char* tip) {
        QAction* action = view_tools->addAction(QString::fromUtf8(text));
        action->setToolTip(QString::fromUtf8(tip));
        return action;
    };
    fit_action = add_action("Uklopi", "Prikaži celu kupolu (taster F)");
    top_action = add_action("Odozgo", "Pogled odozgo (taster 1)");
    side_action = add_action("Sa strane", "Pogled sa strane (taster 2)");
    three_quarter_action = add_action("Tri četvrtine", "Pogled iz tri četvrtine (taster 3)");
    view_tools->addSeparator();
    wireframe_action = view_tools->addAction(QStringLiteral("Žičani model"));
    wireframe_action->setCheckable(true);
    // The colour modes on a row of their own under the views, so that all of
    // them stay in sight beside a narrow view.
    colour_tools = new QToolBar(panel);
    colour_tools->setToolButtonStyle(Qt::ToolButtonTextOnly);
    colour_tools->addWidget(new QLabel(QStringLiteral("Boje:"), colour_tools));
    auto* colour_group = new QActionGroup(colour_tools);
    // Read by ColourMode position in the loop below, so it needs one tip per mode, in the order of
    // the enum.
    const char* colour_tips[] = {"Svaki tip trougla u svojoj boji",
                                 "Tipovi čije se stranice slažu u toleranciji dužine su jedan deo panela",
                                 "Najmanji ugao svakog trougla na neprekidnoj skali boja",
                                 "Štapovi kao linije u bojama svojih delova (kao u radioničkoj tabeli)",
                                 "Štapovi u bojama iskorišćenosti (posle proračuna sa statičkom proverom)"};
    for (std::size_t m = 0; m < colour_actions.size(); ++m) {
        const auto mode = static_cast<sarvel::view::ColourMode>(m);
        QAction* action = colour_tools->addAction(QString::fromStdString(sarvel::view::colour_mode_name(mode)));
        action->setToolTip(QString::fromUtf8(colour_tips[m]));
        action->setCheckable(true);
        // Has to come before the connection below: a toggled signal sent to the handler now would
        // run set_colour_mode while view is still null.
        action->setChecked(m == 0);
        colour_group->addAction(action);
        // Listening to toggled rather than triggered lets a check set from code switch the mode
        // too. The exclusive group also unchecks the previous action, and that second signal is
        // ignored through the on test.
        QObject::connect(action, &QAction::toggled, colour_tools, [this, mode](bool on) {
            if (on) set_colour_mode(mode);
        });
        colour_actions[m] = action;
        if (mode == sarvel::view::ColourMode::utilisation) utilisation_action = action;
    }
    // The view's buttons take part in the Tab order.
    for (QToolBar* bar : {view_tools, colour_tools}) {
        for (QAction* action : bar->actions()) {
            if (QWidget* button = bar->widgetForAction(action)) button->setFocusPolicy(Qt::TabFocus);
        }
    }
    // Not put on a tool bar; the window's menu adds this same action. It stays disabled until
    // show_dome finds a nonlinear check in the result.
    stability_action = new QAction(QStringLiteral("Putanje sta&bilnosti…"), panel);
    stability_action->setEnabled(false);
    stability_action->setToolTip(QStringLiteral("Putanje ravnoteže nelinearne provere stabilnosti prikazane kupole"));
    QObject::connect(stability_action, &QAction::triggered, panel, [this] { show_stability_paths(); });
}

void ViewPanel::connect_view() {
    QObject::connect(fit_action, &QAction::triggered, view, [this] { view->fit_view(); });
    QObject::connect(top_action, &QAction::triggered, view, [this] { view->show_preset(sarvel::view::Preset::top); });
    QObject::connect(side_action, &QAction::triggered, view, [this] { view->show_preset(sarvel::view::Preset::side); });
    QObject::connect(three_quarter_action, &QAction::triggered, view,
                     [this] { view->show_preset(sarvel::view::Preset::three_quarter); });
    QObject::connect(wireframe_action, &QAction::toggled, view, [this](bool on) { view->set_wireframe(on); });
    // This callback and on_pick below hold this, so the ViewPanel must stay alive for as long as
    // the view can call them.
    view->on_strut_pick = [this](std::optional<std::size_t> strut) { strut_picked(strut); };
    // The connection is to the selection model the table has now. A later setModel on the legend
    // would install a new one, and selections would no longer reach the handler.
    QObject::connect(legend->selectionModel(), &QItemSelectionModel::selectionChanged, view,
                     [this] { legend_selection_changed(); });
    view->on_pick = [this](std::optional<std::size_t> triangle) { triangle_picked(triangle); };
}

// Puts the crowding notice and the stack of legends into one box, so that show_legend can hide
// both together by hiding the box.
QWidget* ViewPanel::create_legend_side(QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    crowded_bar = new QWidget(box);
    auto* crowded_row = new QHBoxLayout(crowded_bar);
    crowded_row->setContentsMargins(4, 2, 4, 2);
    crowded_label = new QLabel(crowded_bar);
    crowded_label->setWordWrap(true);
    crowded_row->addWidget(crowded_label, 1);
    quality_button = new QPushButton(QStringLiteral("Prikaži kvalitet"), crowded_bar);
    quality_button->setToolTip(QStringLiteral("Boji trouglove po najmanjem uglu"));
    QObject::connect(quality_button, &QPushButton::clicked, box,
                     [this] { set_colour_mode(sarvel::view::ColourMode::quality); });
    crowded_row->addWidget(quality_button);
    crowded_bar->hide();
    column->addWidget(crowded_bar);
    legend_stack = new QStackedWidget(box);
    legend = make_type_legend(legend_stack);
    colour_bar = new ColourBar(legend_stack);
    strut_legend = make_strut_legend(legend_stack);
    legend_stack->addWidget(legend);
    legend_stack->addWidget(colour_bar);
    legend_stack->addWidget(strut_legend);
    column->addWidget(legend_stack, 1);
    return box;
}

// When the mode's action is not yet checked, as after the quality button, setChecked emits toggled
// and its handler enters this method again. In that inner call the action is already checked, so
// no signal follows and the recursion ends. The outer call then repeats the remaining steps with
// the same mode, so they must bear running twice.
void ViewPanel::set_colour_mode(sarvel::view::ColourMode mode) {
    const auto position = static_cast<std::size_t>(mode);
    if (position < colour_actions.size()) colour_actions[position]->setChecked(true);
    view->set_colour_mode(mode);
    show_legend();
    // Written last, because a selection change while the legend is refilled would put its own text
    // here.
    status_label->setText(view_hint());
}

QString ViewPanel::view_hint() const {
    if (view->colour_mode() == sarvel::view::ColourMode::utilisation && !view->showing_struts()) {
        return QStringLiteral("Iskorišćenost: pokrenite proračun sa statičkom proverom.");
    }
    return QString::fromUtf8(VIEW_HINT);
}

void ViewPanel::show_legend() {
    const bool quality = view->colour_mode() == sarvel::view::ColourMode::quality;
    const bool parts = view->colour_mode() == sarvel::view::ColourMode::panel_part;
    const bool struts = view->colour_mode() == sarvel::view::ColourMode::strut_part;
    // The utilisation mode has its fixed scale in place of the legend.
    const bool utilisation = view->colour_mode() == sarvel::view::ColourMode::utilisation;
    // The parent is the box made in create_legend_side, so the crowding notice disappears along
    // with the tables.
    legend_stack->parentWidget()->setVisible(!utilisation);
    utilisation_scale->setVisible(utilisation);
    legend_stack->setCurrentWidget(quality  ? static_cast<QWidget*>(colour_bar)
                                   : struts ? strut_legend
                                            : legend);
    if (quality) {
        const sarvel::view::ValueRange range = view->quality_range();
        colour_bar->set_scale(QStringLiteral("Najmanji ugao trougla"), range.low, range.high, QStringLiteral("°"));
    } else if (struts) {
        fill_strut_legend(strut_legend, view->strut_parts(), view->strut_palette());
    } else {
        // Utilisation mode comes through here as well: its table is hidden, but triangle_picked
        // still selects rows in it.
        fill_type_legend(legend, view->groups(), view->palette());
        legend->set_header(legend_type, parts ? QStringLiteral("Deo") : QStringLiteral("Tip"));
    }
    const std::size_t groups = struts ? view->strut_parts().parts.size() : view->groups().groups.size();
    // The count must exceed the limit, not just reach it. Quality and utilisation colour by a
    // scale rather than by group, and without a result there is nothing to warn about.
    const bool crowded = !quality && !utilisation && view->result() && groups > sarvel::view::MAX_READABLE_GROUPS;
    crowded_label->setText(QStringLiteral("Ovaj prikaz ima %1 grupa boja (više od %2), pa se boje teško razlikuju.")
                               .arg(groups)
                               .arg(sarvel::view::MAX_READABLE_GROUPS));
    crowded_bar->setVisible(crowded);
}

// The result must not be null, as it is dereferenced without a test. The view takes it first
// because show_legend reads the groups, palettes and quality range from the view.
void ViewPanel::show_dome(std::shared_ptr<const sarvel::RunResult> result) {
    view->show_result(result);
    show_legend();
    const auto& grouping = result->analysis.grouping;
    const sarvel::view::DomeSummary summary =
        sarvel::view::summarize(result->surface.merged.verts, result->surface.edges, grouping.labels.size(),
                                grouping.group_stats.size(), result->params.z_cut);
    QString text = QString::fromStdString(sarvel::view::summary_line(summary));
    QString tip;
    if (result->structure) {
        // The check's verdict under the dome's summary; its inputs with it on hover.
        const sarvel::StructureSettings& settings = result->params.structure_settings;
        const QString verdict = QString::fromStdString(sarvel::structure_verdict(*result->structure, settings));
        text += QStringLiteral("\nStatika: ") + verdict;
        tip = QString::fromStdString(sarvel::structure_input_line(settings)) + QStringLiteral("\n") + verdict;
    }
    summary_label->setText(text);
    // Without a structural check tip is empty, which removes the tool tip left by the dome shown
    // before.
    summary_label->setToolTip(tip);
    stability_action->setEnabled(result->structure && result->structure->nonlinear);
    if (stability_window) stability_window->close();
    status_label->setText(view_hint());
}

// Runs on every selection change, whether the user clicked a row or triangle_picked selected it.
// It sums the triangles of the chosen groups: types 2 and 5 with 30 and 12 triangles are reported
// as "2, 5" and 42.
void ViewPanel::legend_selection_changed() {
    const std::vector<int> types = selected_types(legend);
    view->set_highlighted_types(types);
    if (types.empty() || !view->result()) {
        status_label->setText(QString::fromUtf8(VIEW_HINT));
        return;
    }
    const auto& stats = view->groups().group_stats;
    std::int64_t count = 0;
    QStringList names;
    for (int t : types) {
        names << QString::number(t);
        // A selected number with no entry in the statistics is still listed but adds nothing to
        // the count.
        if (const auto it = stats.find(t); it != stats.end()) count += it->second.count;
    }
    const bool parts = view->colour_mode() == sarvel::view::ColourMode::panel_part;
    status_label->setText((parts ? QStringLiteral("Istaknuti delovi: %1 · trouglova: %2")
                                 : QStringLiteral("Istaknuti tipovi: %1 · trouglova: %2"))
                              .arg(names.join(QStringLiteral(", ")))
                              .arg(count));
}

// A missing triangle, or an index beyond the shown result, counts as picking nothing and clears
// both the mark and the legend selection.
void ViewPanel::triangle_picked(std::optional<std::size_t> triangle) {
    const auto& result = view->result();
    if (!triangle || !result || *triangle >= result->analysis.triangles.size() ||
        *triangle >= result->analysis.grouping.labels.size()) {
        view->set_picked(std::nullopt);
        legend->clearSelection();
        return;
    }
    // This is the triangle's own type, used for the status text. The row below is chosen from
    // view->groups() instead, so in panel part mode the legend selects the part while the status
    // line still names the type.
    const int type = result->analysis.grouping.labels[*triangle];
    const auto& labels = view->groups().labels;
    const auto mode = view->colour_mode();
    if (mode != sarvel::view::ColourMode::quality && mode != sarvel::view::ColourMode::strut_part &&
        *triangle < labels.size()) {
        // Selecting the row can run legend_selection_changed, which writes its own status text.
        // The triangle's text is therefore set afterwards; in the reverse order it would be lost.
        select_type_row(legend, labels[*triangle]);
    }
    view->set_picked(triangle);
    status_label->setText(QString::fromStdString(
        sarvel::view::triangle_status(*triangle, type, result->analysis.triangles[*triangle])));
}

void ViewPanel::strut_picked(std::optional<std::size_t> strut) {
    const auto& result = view->result();
    if (!strut || !result || !result->structure || *strut >= result->structure->struts.size()) {
        status_label->setText(QString::fromUtf8(VIEW_HINT));
        return;
    }
    const sarvel::StructureCheck& check = *result->structure;
    const sarvel::StrutCheck& c = check.struts[*strut];
    // The strut's index serves both lists, so member i of the frame and strut i of the check must
    // be the same strut. Its length is the straight distance between its two end nodes.
    const auto& ends = check.frame.members[*strut].nodes;
    sarvel::view::StrutStatus status;
    status.index = *strut;
    status.kind = c.kind;
    status.length = sarvel::norm(check.frame.nodes[ends[1]] - check.frame.nodes[ends[0]]);
    status.n_min = c.n_min;
    status.n_max = c.n_max;
    status.frame = check.frame.hubs != sarvel::HubKind::pinned;
    status.my = c.my;
    status.mz = c.mz;
    status.utilisation = c.utilisation;
    // A governing index outside the combinations, for instance when there are none, gives an empty
    // name rather than a read past the end.
    status.governing = c.governing < check.combinations.size() ? check.combinations[c.governing].combination.name : "";
    status_label->setText(QString::fromStdString(sarvel::view::strut_status(status)));
}

void ViewPanel::show_stability_paths() {
    const auto& result = view->result();
    if (!result || !result->structure || !result->structure->nonlinear) return;
    if (stability_window) stability_window->close();
    stability_window = make_stability_window(*result->structure->nonlinear, panel);
    QDialog* opened = stability_window;
    // The old window may be destroyed only after the new one is stored in stability_window.
    // Comparing with the window this handler was made for keeps a late signal from clearing the
    // pointer to the new one.
    QObject::connect(opened, &QObject::destroyed, panel, [this, opened] {
        if (stability_window == opened) stability_window = nullptr;
    });
    opened->show();
}

void ViewPanel::save_settings() const {
    QSettings settings;
    const sarvel::view::Camera& c = view->camera();
    // remembered_camera reads these eight numbers back by position, so a change in their order or
    // count has to be made in both places.
    settings.setValue(QStringLiteral("prikaz/kamera"), QVariantList{c.azimuth, c.elevation, c.target.x, c.target.y,
                                                                    c.target.z, c.scale, c.pan_x, c.pan_y});
    // The mode is stored as its enum position, so reordering ColourMode would change what a stored
    // number means.
    settings.setValue(QStringLiteral("prikaz/boje"), static_cast<int>(view->colour_mode()));
    settings.setValue(QStringLiteral("prikaz/zicani"), view->wireframe());
    settings.setValue(QStringLiteral("legenda/kolona"), legend->horizontalHeader()->sortIndicatorSection());
    settings.setValue(QStringLiteral("legenda/redosled"),
                      static_cast<int>(legend->horizontalHeader()->sortIndicatorOrder()));
}

// Needs the connections of the constructor: checking the wireframe action reaches the view only
// through its toggled signal. A mode or column out of range is skipped, leaving the current one.
void ViewPanel::load_settings() {
    const QSettings settings;
    const int mode = settings.value(QStringLiteral("prikaz/boje"), 0).toInt();
    if (mode >= 0 && mode < static_cast<int>(colour_actions.size())) {
        set_colour_mode(static_cast<sarvel::view::ColourMode>(mode));
    }
    wireframe_action->setChecked(settings.value(QStringLiteral("prikaz/zicani"), false).toBool());
    const int column = settings.value(QStringLiteral("legenda/kolona"), legend_type).toInt();
    const int order = settings.value(QStringLiteral("legenda/redosled"), 0).toInt();
    if (column >= 0 && column < legend_columns) {
        // Qt numbers ascending 0 and descending 1; a stored order other than 1 sorts ascending.
        legend->sortByColumn(column, order == 1 ? Qt::DescendingOrder : Qt::AscendingOrder);
    }
}

std::optional<sarvel::view::Camera> ViewPanel::remembered_camera() {
    const QVariantList v = QSettings().value(QStringLiteral("prikaz/kamera")).toList();
    // A setting that was never written reads as an empty list and ends here.
    if (v.size() != 8) return std::nullopt;
    sarvel::view::Camera c;
    c.azimuth = v[0].toDouble();
    c.elevation = v[1].toDouble();
    c.target = {v[2].toDouble(), v[3].toDouble(), v[4].toDouble()};
    c.scale = v[5].toDouble();
    c.pan_x = v[6].toDouble();
    c.pan_y = v[7].toDouble();
    // The negated comparison also refuses NaN, which a plain c.scale <= 0.0 would let through.
    // Text that is no number reads as 0 and is refused too.
    if (!(c.scale > 0.0) || !std::isfinite(c.scale)) return std::nullopt;
    return c;
}
