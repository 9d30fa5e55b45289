/*
 * Builds the view's side of the window and ties its parts together by signals and callbacks. A
 * picked triangle selects its type's row in the legend; the changed selection highlights that type
 * in the view, and the status line ends with the triangle's own text. Utilisation mode puts the
 * colour scale in the legend's place, and a picked strut then has its forces described. The
 * handlers read their data from view->result(), which may be null, so they test it before use.
 */
#include <QAction>
#include <QLabel>
#include <QObject>
#include <QSplitter>
#include <QStringList>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWidget>
#include <cstdint>
#include <vector>

#include "gui/dome_view.h"
#include "gui/sarvel_dunak_app.h"
#include "gui/type_legend.h"
#include "view/strut_view.h"
#include "view/view_text.h"

// The view's side of the window: the summary line, the view's tool bar, the
// view over the type legend, the status line; and what a pick or a legend
// selection shows.

namespace {

// The utilisation scale as a row of coloured cells: 0 to 1 in steps of 0.1,
// then the one colour above 1.
QString utilisation_scale_text() {
    const auto cell = [](double u, const QString& text) {
        const sarvel::Rgb c = sarvel::view::utilisation_color(u);
        // Each channel is padded to two hex digits, since the colour code needs exactly six: red
        // 5, green 160, blue 255 gives #05a0ff.
        const QString colour = QStringLiteral("#%1%2%3")
                                   .arg(c.red, 2, 16, QLatin1Char('0'))
                                   .arg(c.green, 2, 16, QLatin1Char('0'))
                                   .arg(c.blue, 2, 16, QLatin1Char('0'));
        return QStringLiteral("<td style=\"background-color:%1; color:white; padding:3px\">%2</td>").arg(colour, text);
    };
    QString row;
    // Counting in whole tenths makes the last cell exactly 1.0; adding up 0.1 would drift and
    // could land beside it. The 1.5 after the loop stands for any value above 1.
    for (int k = 0; k <= 10; ++k) row += cell(k / 10.0, QString::number(k / 10.0, 'f', 1));
    row += cell(1.5, QStringLiteral("&gt; 1"));
    return QStringLiteral("<b>Iskorišćenost štapova</b> (najveća od K1–K3)<table cellspacing=\"0\"><tr>") + row +
           QStringLiteral("</tr></table>Klik na štap pokazuje njegove sile.");
}

}  // namespace

// Creates the widgets first and connects them last, as the lambdas use view, legend and
// status_label. Each widget has a parent within the panel, so Qt deletes them along with it.
QWidget* SarvelDunakApp::create_view_side(QWidget* parent) {
    view_panel = new QWidget(parent);
    auto* side = new QVBoxLayout(view_panel);
    side->setContentsMargins(0, 0, 0, 0);

    summary_label = new QLabel(view_panel);
    summary_label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    summary_label->setWordWrap(true);  // a long line wraps rather than widening the side
    side->addWidget(summary_label);

    view_tools = new QToolBar(view_panel);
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
    utilisation_action = view_tools->addAction(QStringLiteral("Iskorišćenost"));
    utilisation_action->setToolTip(
        QStringLiteral("Štapovi u bojama iskorišćenosti (posle proračuna sa statičkom proverom)"));
    utilisation_action->setCheckable(true);
    side->addWidget(view_tools);

    auto* stack = new QSplitter(Qt::Vertical, view_panel);
    // Keeps the user from dragging the view or the legend down to nothing.
    stack->setChildrenCollapsible(false);
    view = new DomeView(stack);
    legend = make_type_legend(stack);
    // Adding them in turn fixes their places in the splitter, on which the stretch factors below
    // rely: index 0 is the view with 3 parts of the height, index 1 the legend with 2.
    stack->addWidget(view);
    stack->addWidget(legend);
    utilisation_scale = new QLabel(utilisation_scale_text(), stack);
    utilisation_scale->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    utilisation_scale->setWordWrap(true);
    // Stays hidden until set_utilisation_mode swaps it with the legend.
    utilisation_scale->hide();
    stack->addWidget(utilisation_scale);
    stack->setStretchFactor(0, 3);
    stack->setStretchFactor(1, 2);
    // The only item with a stretch, so spare height goes to the splitter and not to the labels or
    // tool bar.
    side->addWidget(stack, 1);

    status_label = new QLabel(QString::fromUtf8(VIEW_HINT), view_panel);
    status_label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    status_label->setWordWrap(true);
    side->addWidget(status_label);

    // With view as the context object, Qt drops these connections when the view is destroyed, so
    // no lambda is called for a view that is gone.
    QObject::connect(fit_action, &QAction::triggered, view, [this] { view->fit_view(); });
    QObject::connect(top_action, &QAction::triggered, view, [this] { view->show_preset(sarvel::view::Preset::top); });
    QObject::connect(side_action, &QAction::triggered, view, [this] { view->show_preset(sarvel::view::Preset::side); });
    QObject::connect(three_quarter_action, &QAction::triggered, view,
                     [this] { view->show_preset(sarvel::view::Preset::three_quarter); });
    QObject::connect(wireframe_action, &QAction::toggled, view, [this](bool on) { view->set_wireframe(on); });
    QObject::connect(utilisation_action, &QAction::toggled, view, [this](bool on) { set_utilisation_mode(on); });
    view->on_strut_pick = [this](std::optional<std::size_t> strut) { strut_picked(strut); };
    QObject::connect(legend, &QTableWidget::itemSelectionChanged, view, [this] { legend_selection_changed(); });
    view->on_pick = [this](std::optional<std::size_t> triangle) { triangle_picked(triangle); };
    return view_panel;
}

// Runs for selections made by the user and for those made in code by triangle_picked.
void SarvelDunakApp::legend_selection_changed() {
    const std::vector<int> types = selected_types(legend);
    // Done before the early return, so that an empty selection also takes the old highlight off
    // the dome.
    view->set_highlighted_types(types);
    if (types.empty() || !view->result()) {
        status_label->setText(QString::fromUtf8(VIEW_HINT));
        return;
    }
    const auto& stats = view->result()->analysis.grouping.group_stats;
    std::int64_t count = 0;
    QStringList names;
    for (int t : types) {
        names << QString::number(t);
        // A type without statistics is still named but adds nothing to the count. Types 2 and 5
        // with 30 and 45 triangles give "2, 5" and 75.
        if (const auto it = stats.find(t); it != stats.end()) count += it->second.count;
    }
    status_label->setText(
        QStringLiteral("Istaknuti tipovi: %1 · trouglova: %2").arg(names.join(QStringLiteral(", "))).arg(count));
}

void SarvelDunakApp::triangle_picked(std::optional<std::size_t> triangle) {
    const auto& result = view->result();
    // The index is held against both lists, because the triangle and its label are each read by it
    // below.
    if (!triangle || !result || *triangle >= result->analysis.triangles.size() ||
        *triangle >= result->analysis.grouping.labels.size()) {
        // If a row was selected, this triggers legend_selection_changed, which removes the
        // highlight and brings the hint back.
        legend->clearSelection();
        return;
    }
    const int type = result->analysis.grouping.labels[*triangle];
    // Has to come before the status text: a changed selection makes legend_selection_changed write
    // its own summary there, which would otherwise replace the triangle's line.
    select_type_row(legend, type);
    status_label->setText(QString::fromStdString(
        sarvel::view::triangle_status(*triangle, type, result->analysis.triangles[*triangle])));
}

void SarvelDunakApp::set_utilisation_mode(bool on) {
    view->set_utilisation(on);
    legend->setVisible(!on);
    utilisation_scale->setVisible(on);
    // The mode is switched on even without struts to colour; the status line then says which run
    // is needed.
    if (on && !view->showing_struts()) {
        status_label->setText(QStringLiteral("Iskorišćenost: pokrenite proračun sa statičkom proverom."));
    } else {
        status_label->setText(QString::fromUtf8(VIEW_HINT));
    }
}

void SarvelDunakApp::strut_picked(std::optional<std::size_t> strut) {
    const auto& result = view->result();
    // structure is empty for a result without the static check, so there is nothing to describe
    // even for a valid index.
    if (!strut || !result || !result->structure || *strut >= result->structure->struts.size()) {
        status_label->setText(QString::fromUtf8(VIEW_HINT));
        return;
    }
    const sarvel::StructureCheck& check = *result->structure;
    const sarvel::StrutCheck& c = check.struts[*strut];
    // The strut's index is used for the frame's members too, so both lists must hold the struts in
    // the same order.
    const auto& ends = check.frame.members[*strut].nodes;
    sarvel::view::StrutStatus status;
    status.index = *strut;
    status.kind = c.kind;
    // The length is taken from the two end nodes of the frame's member, not from a stored value.
    status.length = sarvel::norm(check.frame.nodes[ends[1]] - check.frame.nodes[ends[0]]);
    status.n = c.n;
    // Any hub kind other than pinned counts as a frame here; the moments are copied in either
    // case.
    status.frame = check.frame.hubs != sarvel::HubKind::pinned;
    status.my = c.my;
    status.mz = c.mz;
    status.utilisation = c.utilisation;
    status.governing = sarvel::load_set_name(c.governing);
    status_label->setText(QString::fromStdString(sarvel::view::strut_status(status)));
}
