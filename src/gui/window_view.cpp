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
#include "view/view_text.h"

// The view's side of the window: the summary line, the view's tool bar, the
// view over the type legend, the status line; and what a pick or a legend
// selection shows.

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
    side->addWidget(view_tools);

    auto* stack = new QSplitter(Qt::Vertical, view_panel);
    stack->setChildrenCollapsible(false);
    view = new DomeView(stack);
    legend = make_type_legend(stack);
    stack->addWidget(view);
    stack->addWidget(legend);
    stack->setStretchFactor(0, 3);
    stack->setStretchFactor(1, 2);
    side->addWidget(stack, 1);

    status_label = new QLabel(QString::fromUtf8(VIEW_HINT), view_panel);
    status_label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    status_label->setWordWrap(true);
    side->addWidget(status_label);

    QObject::connect(fit_action, &QAction::triggered, view, [this] { view->fit_view(); });
    QObject::connect(top_action, &QAction::triggered, view, [this] { view->show_preset(sarvel::view::Preset::top); });
    QObject::connect(side_action, &QAction::triggered, view, [this] { view->show_preset(sarvel::view::Preset::side); });
    QObject::connect(three_quarter_action, &QAction::triggered, view,
                     [this] { view->show_preset(sarvel::view::Preset::three_quarter); });
    QObject::connect(wireframe_action, &QAction::toggled, view, [this](bool on) { view->set_wireframe(on); });
    QObject::connect(legend, &QTableWidget::itemSelectionChanged, view, [this] { legend_selection_changed(); });
    view->on_pick = [this](std::optional<std::size_t> triangle) { triangle_picked(triangle); };
    return view_panel;
}

void SarvelDunakApp::legend_selection_changed() {
    const std::vector<int> types = selected_types(legend);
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
        if (const auto it = stats.find(t); it != stats.end()) count += it->second.count;
    }
    status_label->setText(
        QStringLiteral("Istaknuti tipovi: %1 · trouglova: %2").arg(names.join(QStringLiteral(", "))).arg(count));
}

void SarvelDunakApp::triangle_picked(std::optional<std::size_t> triangle) {
    const auto& result = view->result();
    if (!triangle || !result || *triangle >= result->analysis.triangles.size() ||
        *triangle >= result->analysis.grouping.labels.size()) {
        legend->clearSelection();
        return;
    }
    const int type = result->analysis.grouping.labels[*triangle];
    select_type_row(legend, type);
    status_label->setText(QString::fromStdString(
        sarvel::view::triangle_status(*triangle, type, result->analysis.triangles[*triangle])));
}
