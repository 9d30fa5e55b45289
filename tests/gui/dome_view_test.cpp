// Before any Qt header: the parts name a member "slots", which Qt takes for a keyword.
#include "fabrication/pack.h"
#include "fabrication/parts.h"

#include "gui/colour_bar.h"
#include "run/panel_groups.h"
#include "gui/gui_fixture.h"

#include <QChart>
#include <QChartView>
#include <QDialog>
#include <QLineSeries>

#include "gui/stability_chart.h"

#include <QStackedWidget>

namespace {

using namespace gui_testing;

// After a default run: the dome in its shaded type colours, a click picks the
// triangle drawn there, its row is selected and its measures shown; turning
// the view changes what is picked there as the projection says.
TEST_F(Gui, ViewShowsTheDomeInTypeColoursAndPicksTheTriangleSeen) {
    sarvel::testing::TempDir dir;
    run_in(dir);
    DomeView* view = app_->views->view;
    ASSERT_NE(view->result(), nullptr);
    EXPECT_TRUE(view->notice().isEmpty());
    const auto& result = *view->result();
    ASSERT_EQ(result.surface.triangles.size(), 156u);
    EXPECT_EQ(app_->views->summary_label->text().toStdString(),
              sarvel::view::summary_line(sarvel::view::summarize(result.surface.merged.verts, result.surface.edges,
                                                                156, 40, 2.0)));
    EXPECT_TRUE(app_->views->summary_label->text().startsWith(QStringLiteral("Tačaka: ")));

    const std::vector<sarvel::view::DrawTriangle> frame = view->frame();
    std::vector<Spot> spots = clear_spots(frame);
    ASSERT_FALSE(spots.empty());
    const Spot chosen = *std::max_element(spots.begin(), spots.end(),
                                          [](const Spot& a, const Spot& b) { return a.area < b.area; });
    const QImage image = view->grab().toImage();
    ASSERT_EQ(image.size(), view->size());
    EXPECT_EQ(image.pixel(chosen.pixel), expected_pixel(*view, chosen.triangle, frame, false));
    // Every clearly visible triangle, not only the chosen one.
    for (const Spot& s : spots) EXPECT_EQ(image.pixel(s.pixel), expected_pixel(*view, s.triangle, frame, false));

    // Its sides are drawn as thin dark lines: near the middle of each side is an edge-coloured pixel.
    const auto& corners = std::find_if(frame.begin(), frame.end(), [&](const auto& t) {
                              return t.index == chosen.triangle;
                          })->corners;
    for (int k = 0; k < 3; ++k) {
        const auto& a = corners[static_cast<std::size_t>(k)];
        const auto& b = corners[static_cast<std::size_t>((k + 1) % 3)];
        const QPoint middle(static_cast<int>(std::floor((a.x + b.x) / 2)),
                            static_cast<int>(std::floor((a.y + b.y) / 2)));
        bool edge_seen = false;
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                const sarvel::Rgb e = sarvel::view::EDGE_COLOR;
                edge_seen = edge_seen || image.pixel(middle + QPoint(dx, dy)) == qRgb(e.red, e.green, e.blue);
            }
        }
        EXPECT_TRUE(edge_seen) << "side " << k;
    }

    QTest::mouseClick(view, Qt::LeftButton, {}, chosen.pixel);
    const int type = result.analysis.grouping.labels[chosen.triangle];
    EXPECT_EQ(selected_types(app_->views->legend), std::vector<int>{type});
    EXPECT_EQ(app_->views->status_label->text().toStdString(),
              sarvel::view::triangle_status(chosen.triangle, type, result.analysis.triangles[chosen.triangle]));

    // Turn 5 degrees at a time with the arrow key; what is picked at the pixel
    // is what the turned projection puts on top there, until it changes.
    const sarvel::view::Camera start = view->camera();
    const double step = 5.0 * std::numbers::pi / 180;
    const QPointF centre(chosen.pixel.x() + 0.5, chosen.pixel.y() + 0.5);
    std::optional<std::size_t> now = chosen.triangle;
    int presses = 0;
    while (now == chosen.triangle && presses < 36) {
        QTest::keyClick(view, Qt::Key_Right);
        ++presses;
        const sarvel::view::Camera turned = sarvel::view::orbit(start, -presses * step, 0.0);
        EXPECT_NEAR(view->camera().azimuth, turned.azimuth, 1e-9);
        const auto predicted = sarvel::view::pick(
            sarvel::view::depth_sorted_triangles(turned, view->viewport(), result.surface.merged.verts,
                                                 result.surface.triangles),
            centre.x(), centre.y());
        now = view->triangle_at(centre);
        ASSERT_EQ(now, predicted) << presses;
    }
    EXPECT_NE(now, chosen.triangle) << "the picked triangle never changed";
    QTest::mouseClick(view, Qt::LeftButton, {}, chosen.pixel);
    if (now) {
        EXPECT_EQ(selected_types(app_->views->legend), std::vector<int>{result.analysis.grouping.labels[*now]});
    } else {
        EXPECT_TRUE(selected_types(app_->views->legend).empty());  // a click beside the dome clears the selection
    }
}

TEST_F(Gui, FailedRunKeepsThePreviousDomeAndSaysSo) {
    sarvel::testing::TempDir dir;
    run_in(dir);
    const auto first = app_->views->view->result();
    ASSERT_NE(first, nullptr);
    const QString summary = app_->views->summary_label->text();
    field("Broj spirala (n)")->setText(QStringLiteral("12.0"));
    run_in(dir);
    EXPECT_TRUE(log_lines().back().startsWith(QStringLiteral("❌ Greška: ")));
    EXPECT_EQ(app_->views->view->result(), first);
    EXPECT_TRUE(app_->views->view->notice().contains(QStringLiteral("prethodnog pokretanja")));
    EXPECT_EQ(app_->views->legend->rowCount(), 40);
    EXPECT_EQ(app_->views->summary_label->text(), summary);
    const auto frame = app_->views->view->frame();
    const auto spots = clear_spots(frame);
    ASSERT_FALSE(spots.empty());
    const QImage image = app_->views->view->grab().toImage();
    EXPECT_EQ(image.pixel(spots.back().pixel), expected_pixel(*app_->views->view, spots.back().triangle, frame, false));

    // The next good run replaces it and clears the notice.
    field("Broj spirala (n)")->setText(QStringLiteral("10"));
    run_in(dir);
    ASSERT_NE(app_->views->view->result(), nullptr);
    EXPECT_NE(app_->views->view->result(), first);
    EXPECT_TRUE(app_->views->view->notice().isEmpty());
}

TEST_F(Gui, FailedFirstRunSaysThereIsNoDome) {
    sarvel::testing::TempDir dir;
    field("Visina kupole (h)")->setText(QStringLiteral("visoka"));
    run_in(dir);
    EXPECT_EQ(app_->views->view->result(), nullptr);
    EXPECT_TRUE(app_->views->view->notice().contains(QStringLiteral("nije završeno")));
    EXPECT_EQ(app_->views->legend->rowCount(), 0);
}

TEST_F(Gui, ButtonsAndKeysMoveTheCameraAndTheWireframeShowsEdges) {
    sarvel::testing::TempDir dir;
    run_in(dir);
    DomeView* view = app_->views->view;
    const auto& verts = view->result()->surface.merged.verts;
    app_->views->top_action->trigger();
    EXPECT_DOUBLE_EQ(view->camera().elevation, std::numbers::pi / 2);
    const sarvel::view::Camera fitted = view->camera();
    EXPECT_EQ(fitted.scale, sarvel::view::fit(fitted, view->viewport(), verts, 12).scale);
    QTest::keyClick(view, Qt::Key_Plus);
    EXPECT_DOUBLE_EQ(view->camera().scale, fitted.scale * 1.25);
    QTest::keyClick(view, Qt::Key_Up);  // already straight down: the tilt stops there
    EXPECT_DOUBLE_EQ(view->camera().elevation, std::numbers::pi / 2);
    QTest::keyClick(view, Qt::Key_F);
    EXPECT_DOUBLE_EQ(view->camera().scale, fitted.scale);
    app_->views->side_action->trigger();
    EXPECT_DOUBLE_EQ(view->camera().elevation, 0.0);
    QTest::keyClick(view, Qt::Key_3);
    EXPECT_DOUBLE_EQ(view->camera().azimuth, std::numbers::pi / 4);

    // Dragging turns: 50 pixels right turns the near side right, by 0.5 radians.
    const double azimuth = view->camera().azimuth;
    const QPoint from(view->width() / 2, view->height() / 2);
    QTest::mousePress(view, Qt::LeftButton, {}, from);
    QTest::mouseMove(view, from + QPoint(20, 0));
    QTest::mouseMove(view, from + QPoint(50, 0));
    QTest::mouseRelease(view, Qt::LeftButton, {}, from + QPoint(50, 0));
    EXPECT_NEAR(view->camera().azimuth, azimuth - 0.5, 1e-9);

    const auto spots = clear_spots(view->frame());
    ASSERT_FALSE(spots.empty());
    app_->views->wireframe_action->setChecked(true);
    EXPECT_TRUE(view->wireframe());
    EXPECT_FALSE(view->triangle_at(QPointF(spots.front().pixel) + QPointF(0.5, 0.5)).has_value());
    const QImage image = view->grab().toImage();
    // No fill: the spot shows the background or an edge, and edges are drawn.
    EXPECT_NE(image.pixel(spots.front().pixel), expected_pixel(*view, spots.front().triangle, view->frame(), false));
    int dark = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) dark += qGray(image.pixel(x, y)) < 120 ? 1 : 0;
    }
    EXPECT_GT(dark, 200);
}

// The quality mode colours each triangle by its smallest angle on the scale
// from the dome's smallest to its largest; the legend is the colour bar.
TEST_F(Gui, QualityColourFollowsTheSmallestAngle) {
    sarvel::testing::TempDir dir;
    run_in(dir);
    DomeView* view = app_->views->view;
    ASSERT_NE(view->result(), nullptr);
    app_->views->colour_actions[static_cast<std::size_t>(sarvel::view::ColourMode::quality)]->trigger();
    EXPECT_EQ(view->colour_mode(), sarvel::view::ColourMode::quality);
    EXPECT_EQ(app_->views->legend_stack->currentWidget(), app_->views->colour_bar);
    const auto& triangles = view->result()->analysis.triangles;
    double low = 1e9, high = -1e9;
    std::vector<double> smallest;
    for (const auto& t : triangles) {
        smallest.push_back(sarvel::angles(t)[0]);
        low = std::min(low, smallest.back());
        high = std::max(high, smallest.back());
    }
    ASSERT_LT(low, high);
    EXPECT_EQ(app_->views->colour_bar->low(), low);
    EXPECT_EQ(app_->views->colour_bar->high(), high);
    EXPECT_EQ(app_->views->colour_bar->end_text(low), QString::number(low, 'f', 2) + QStringLiteral("°"));
    // The painted pixel of every clearly seen triangle is its angle's colour,
    // shaded; a sharper triangle sits lower on the ramp (darker).
    const auto frame = view->frame();
    const QImage image = view->grab().toImage();
    const std::vector<Spot> spots = clear_spots(frame);
    ASSERT_GT(spots.size(), 10u);
    for (const Spot& s : spots) {
        double shade = 0;
        for (const auto& t : frame) {
            if (t.index == s.triangle) shade = t.shade;
        }
        const sarvel::Rgb c =
            sarvel::view::face_color(sarvel::view::scale_color(smallest[s.triangle], low, high), shade, false);
        EXPECT_EQ(image.pixel(s.pixel), qRgb(c.red, c.green, c.blue)) << s.triangle;
    }
    const auto sharpest = std::min_element(smallest.begin(), smallest.end()) - smallest.begin();
    const auto bluntest = std::max_element(smallest.begin(), smallest.end()) - smallest.begin();
    const sarvel::Rgb dark = view->palette()[static_cast<std::size_t>(sharpest)];
    const sarvel::Rgb light = view->palette()[static_cast<std::size_t>(bluntest)];
    EXPECT_LT(dark.red + dark.green + dark.blue, light.red + light.green + light.blue);

    // Back to types: the table again, as before.
    app_->views->colour_actions[0]->trigger();
    EXPECT_EQ(app_->views->legend_stack->currentWidget(), app_->views->legend);
    EXPECT_EQ(app_->views->legend->rowCount(), 40);
}

// The panel part mode shows the workshop's panel parts at the run's length
// tolerance; its legend lists parts, and their counts add up to every triangle.
TEST_F(Gui, PanelPartModeGroupsTypesAtTheLengthTolerance) {
    sarvel::testing::TempDir dir;
    app_->form->length_tol_entry->setText(QStringLiteral("0.05"));
    app_->form->fabrication_check->setChecked(true);
    run_in(dir);
    app_->views->set_colour_mode(sarvel::view::ColourMode::panel_part);
    const auto& parts = app_->views->view->groups();
    const auto expected = sarvel::panel_part_grouping(*app_->views->view->result());
    EXPECT_EQ(parts.labels, expected.labels);
    EXPECT_LT(parts.groups.size(), 40u);
    EXPECT_EQ(app_->views->legend->rowCount(), static_cast<int>(parts.groups.size()));
    EXPECT_EQ(app_->views->legend->header(legend_type), QStringLiteral("Deo"));
    int total = 0;
    for (int row = 0; row < app_->views->legend->rowCount(); ++row) total += count_in_row(app_->views->legend, row);
    EXPECT_EQ(total, 156);
    EXPECT_TRUE(app_->views->crowded_bar->isHidden());
}

// A design previewed from the explorer fills the legend as a run's dome does,
// in every colour mode: the mode's groups, palette and header.
TEST_F(Gui, APreviewFillsTheLegendOfTheModeShown) {
    using sarvel::view::ColourMode;
    sarvel::FormSnapshot design = sarvel::default_form();
    design.extras.fabrication = true;
    design.extras.length_tol = "0.05";
    const struct {
        ColourMode mode;
        const char* header;
    } cases[] = {{ColourMode::type, "Tip"}, {ColourMode::panel_part, "Deo"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.header);
        app_->views->set_colour_mode(c.mode);
        app_->preview_design(design);
        EXPECT_EQ(app_->views->status_label->text(), QStringLiteral("Pregled dizajna se računa…"));
        QTRY_VERIFY_WITH_TIMEOUT(!app_->previewing(), 60000);
        ASSERT_NE(app_->views->view->result(), nullptr);
        EXPECT_EQ(app_->views->status_label->text(), QStringLiteral("Pregled dizajna iz istraživanja (nije sačuvan)."));
        const auto& groups = app_->views->view->groups();
        ASSERT_EQ(app_->views->legend->rowCount(), static_cast<int>(groups.groups.size()));
        EXPECT_EQ(app_->views->legend->header(legend_type), QString::fromUtf8(c.header));
        for (int row = 0; row < app_->views->legend->rowCount(); ++row) {
            const int type = type_in_row(app_->views->legend, row);
            const sarvel::Rgb colour = sarvel::view::type_color(app_->views->view->palette(), type);
            EXPECT_EQ(app_->views->legend->cell(row, legend_swatch, Qt::DecorationRole).value<QColor>(),
                      QColor(colour.red, colour.green, colour.blue))
                << "row " << row;
        }
    }
}

// Previews computed on a worker thread: one asked for while another computes
// stops it and is the one shown; a close during a preview waits for it and
// shows nothing more.
TEST_F(Gui, TheLatestPreviewIsShownAndACloseWaitsForOne) {
    sarvel::FormSnapshot large = sarvel::default_form();
    large.texts[sarvel::N_FIELD] = "120";
    large.texts[sarvel::SEGS_FIELD] = "120";
    large.texts[sarvel::ZCUT_FIELD] = "0";
    sarvel::FormSnapshot small = sarvel::default_form();
    small.texts[sarvel::N_FIELD] = "14";
    app_->preview_design(large);
    app_->preview_design(small);
    EXPECT_TRUE(app_->previewing());
    EXPECT_TRUE(app_->busy());
    QTRY_VERIFY_WITH_TIMEOUT(!app_->previewing(), 60000);
    ASSERT_NE(app_->views->view->result(), nullptr);
    EXPECT_EQ(app_->views->view->result()->params.n, 14);

    root_->show();
    app_->preview_design(large);
    EXPECT_FALSE(root_->close());
    QTRY_VERIFY_WITH_TIMEOUT(!root_->isVisible(), 60000);
    EXPECT_FALSE(app_->busy());
    EXPECT_EQ(app_->views->view->result()->params.n, 14);
}

// A run with the nonlinear stability check offers its equilibrium paths: a
// chart with a line per path, each path's limit, the target and Λ.
TEST_F(Gui, StabilityPathsOpenInAChartOfTheShownDome) {
    sarvel::testing::TempDir dir;
    EXPECT_FALSE(app_->views->stability_action->isEnabled());
    sarvel::FormSnapshot form = app_->form->snapshot();
    form.extras.structure = true;
    form.extras.stability = true;
    form.extras.structure_options.joints = "pinned";
    app_->form->set_form(form);
    run_in(dir);
    ASSERT_NE(app_->views->view->result(), nullptr);
    ASSERT_TRUE(app_->views->view->result()->structure && app_->views->view->result()->structure->nonlinear);
    const sarvel::NonlinearStability& s = *app_->views->view->result()->structure->nonlinear;
    ASSERT_TRUE(app_->views->stability_action->isEnabled());
    app_->views->stability_action->trigger();
    ASSERT_NE(app_->views->stability_window, nullptr);
    auto* chart_view = app_->views->stability_window->findChild<QChartView*>();
    ASSERT_NE(chart_view, nullptr);
    const QList<QAbstractSeries*> series = chart_view->chart()->series();
    ASSERT_EQ(series.size(), static_cast<qsizetype>(s.paths.size() + 3));
    for (std::size_t p = 0; p < s.paths.size(); ++p) {
        const auto* line = static_cast<const QLineSeries*>(series[static_cast<qsizetype>(p)]);
        EXPECT_EQ(line->name(), stability_path_name(s.paths[p]));
        EXPECT_EQ(line->count(), static_cast<int>(s.paths[p].points.size()));
    }
    EXPECT_TRUE(series.back()->name().startsWith(QStringLiteral("Λ = ")));
    // A new dome closes the chart of the old one.
    form.extras.stability = false;
    app_->form->set_form(form);
    run_in(dir);
    QTRY_COMPARE_WITH_TIMEOUT(app_->views->stability_window, static_cast<QDialog*>(nullptr), 5000);
    EXPECT_FALSE(app_->views->stability_action->isEnabled());
}

// The utilisation colour mode after a default run with the structural check:
// the struts in utilisation colours, the scale in place of the legend, and a
// click on a strut shows its forces.
TEST_F(Gui, UtilisationViewColoursTheStrutsAndAClickNamesOne) {
    sarvel::testing::TempDir dir;
    DomeView* view = app_->views->view;
    // Chosen before a run with the check: the surface stays, and the status
    // line says what the mode needs; the run with the check then shows the
    // struts in the mode still chosen.
    run_in(dir);
    EXPECT_FALSE(app_->views->summary_label->text().contains(QStringLiteral("Statika: ")));
    app_->views->utilisation_action->setChecked(true);
    EXPECT_EQ(view->colour_mode(), sarvel::view::ColourMode::utilisation);
    EXPECT_FALSE(view->showing_struts());
    EXPECT_TRUE(app_->views->status_label->text().contains(QStringLiteral("statičkom proverom")));
    EXPECT_FALSE(app_->views->colour_actions[0]->isChecked());
    app_->form->structure_check->setChecked(true);
    run_in(dir);
    ASSERT_NE(view->result(), nullptr);
    ASSERT_TRUE(view->result()->structure.has_value());
    // The summary gives the check's verdict, which says it is no engineer's
    // design; its inputs show on hover.
    EXPECT_TRUE(app_->views->summary_label->text().contains(QStringLiteral("\nStatika: ")));
    EXPECT_TRUE(app_->views->summary_label->text().endsWith(QStringLiteral("ovo nije projekat inženjera")));
    EXPECT_TRUE(app_->views->summary_label->toolTip().startsWith(QStringLiteral("🧮 Ulaz: čvorovi ")));
    EXPECT_TRUE(view->showing_struts());
    EXPECT_FALSE(app_->views->status_label->text().contains(QStringLiteral("statičkom proverom")));
    app_->views->colour_actions[0]->trigger();
    EXPECT_FALSE(view->showing_struts());
    app_->views->utilisation_action->setChecked(true);
    EXPECT_TRUE(view->showing_struts());
    EXPECT_TRUE(app_->views->utilisation_scale->isVisible());
    EXPECT_FALSE(app_->views->legend->isVisible());
    EXPECT_TRUE(app_->views->utilisation_scale->text().contains(QStringLiteral("&gt; 1")));

    // The nearest strut's middle: drawn in its colour, and a click there names it.
    const sarvel::StructureCheck& check = *view->result()->structure;
    std::vector<std::array<std::size_t, 2>> ends;
    for (const auto& m : check.frame.members) ends.push_back(m.nodes);
    const auto frame = sarvel::view::depth_sorted_struts(view->camera(), view->viewport(), check.frame.nodes, ends);
    ASSERT_FALSE(frame.empty());
    const auto& near = frame.back();
    const QPoint middle(static_cast<int>(std::lround((near.from.x + near.to.x) / 2)),
                        static_cast<int>(std::lround((near.from.y + near.to.y) / 2)));
    const sarvel::Rgb c = sarvel::view::utilisation_color(check.struts[near.index].utilisation);
    const QColor seen = view->grab().toImage().pixelColor(middle);
    EXPECT_NEAR(seen.red(), c.red, 40);
    EXPECT_NEAR(seen.green(), c.green, 40);
    EXPECT_NEAR(seen.blue(), c.blue, 40);
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, middle);
    EXPECT_TRUE(app_->views->status_label->text().startsWith(QStringLiteral("Štap %1 (").arg(near.index + 1)))
        << app_->views->status_label->text().toStdString();
    EXPECT_TRUE(app_->views->status_label->text().contains(QStringLiteral("iskorišćenost")));

    app_->views->colour_actions[0]->trigger();
    EXPECT_FALSE(view->showing_struts());
    EXPECT_TRUE(app_->views->legend->isVisible());
}

// The strut part mode draws every strut as a line in its part's colour, with
// the workshop's strut parts in the legend, and a click picks no triangle.
TEST_F(Gui, StrutPartModeDrawsEachStrutInItsPartsColour) {
    sarvel::testing::TempDir dir;
    run_in(dir);
    DomeView* view = app_->views->view;
    ASSERT_NE(view->result(), nullptr);
    app_->views->colour_actions[static_cast<std::size_t>(sarvel::view::ColourMode::strut_part)]->trigger();
    ASSERT_TRUE(view->showing_strut_parts());
    EXPECT_EQ(app_->views->legend_stack->currentWidget(), app_->views->strut_legend);

    // The parts are the workshop's: built here independently from the run's surface.
    const auto& r = *view->result();
    const sarvel::FabricationPack pack =
        sarvel::build_fabrication_pack(r.surface.merged.verts, r.surface.edges, r.surface.triangles,
                                       r.params.parts.length_tol, r.params.parts.angle_tol);
    const sarvel::StrutParts parts =
        sarvel::strut_parts(pack, r.params.parts.angle_tol, sarvel::strut_end_setbacks(pack, r.params.parts.system),
                            r.params.parts.length_tol);
    const sarvel::StrutPartLines& lines = view->strut_parts();
    ASSERT_EQ(lines.ends.size(), pack.struts.size());
    ASSERT_EQ(app_->views->strut_legend->rowCount(), static_cast<int>(parts.parts.size()));
    int total = 0;
    for (int row = 0; row < app_->views->strut_legend->rowCount(); ++row) {
        const auto& part = parts.parts[static_cast<std::size_t>(row)];
        EXPECT_EQ(app_->views->strut_legend->text(row, strut_legend_part).toStdString(), part.name);
        EXPECT_EQ(app_->views->strut_legend->text(row, strut_legend_count).toInt(),
                  static_cast<int>(part.struts.size()));
        total += app_->views->strut_legend->text(row, strut_legend_count).toInt();
    }
    EXPECT_EQ(total, static_cast<int>(pack.struts.size()));

    // The nearest strut's middle shows its part's colour; a click there picks no triangle.
    const auto frame = sarvel::view::depth_sorted_struts(view->camera(), view->viewport(), r.surface.merged.verts,
                                                         lines.ends);
    ASSERT_EQ(frame.size(), pack.struts.size());
    const auto& near = frame.back();
    const QPoint middle(static_cast<int>(std::lround((near.from.x + near.to.x) / 2)),
                        static_cast<int>(std::lround((near.from.y + near.to.y) / 2)));
    const std::size_t part = parts.part_of[near.index];
    const sarvel::Rgb c = view->strut_palette()[part];
    const QColor seen = view->grab().toImage().pixelColor(middle);
    EXPECT_NEAR(seen.red(), c.red, 40);
    EXPECT_NEAR(seen.green(), c.green, 40);
    EXPECT_NEAR(seen.blue(), c.blue, 40);
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, middle);
    EXPECT_FALSE(view->picked().has_value());

    // The struts are projected and sorted once per camera, not once per paint:
    // the kept frame is the fresh one, also after the camera turned.
    const auto same = [](const std::vector<sarvel::view::DrawStrut>& a, const std::vector<sarvel::view::DrawStrut>& b) {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](const auto& x, const auto& y) {
                   return x.index == y.index && x.from.x == y.from.x && x.from.y == y.from.y && x.to.x == y.to.x &&
                          x.to.y == y.to.y;
               });
    };
    EXPECT_TRUE(same(view->strut_frame(), frame));
    EXPECT_EQ(&view->strut_frame(), &view->strut_frame());
    view->turn(0.4, 0.1);
    EXPECT_TRUE(same(view->strut_frame(), sarvel::view::depth_sorted_struts(view->camera(), view->viewport(),
                                                                             r.surface.merged.verts, lines.ends)));
    EXPECT_FALSE(same(view->strut_frame(), frame));

    app_->views->colour_actions[0]->trigger();
    EXPECT_FALSE(view->showing_strut_parts());
    EXPECT_EQ(app_->views->legend_stack->currentWidget(), app_->views->legend);
}

// A discrete mode with more than 60 groups says so over its legend and offers
// the quality mode; the offer takes it there and the notice goes.
TEST_F(Gui, CrowdedLegendOffersTheQualityMode) {
    sarvel::testing::TempDir dir;
    app_->form->entries[sarvel::N_FIELD]->setText(QStringLiteral("20"));
    app_->form->entries[sarvel::SEGS_FIELD]->setText(QStringLiteral("20"));
    run_in(dir);
    ASSERT_NE(app_->views->view->result(), nullptr);
    const std::size_t types = app_->views->view->groups().groups.size();
    ASSERT_GT(types, sarvel::view::MAX_READABLE_GROUPS);
    EXPECT_FALSE(app_->views->crowded_bar->isHidden());
    EXPECT_TRUE(app_->views->crowded_label->text().contains(QString::number(types)))
        << app_->views->crowded_label->text().toStdString();
    app_->views->quality_button->click();
    EXPECT_EQ(app_->views->view->colour_mode(), sarvel::view::ColourMode::quality);
    EXPECT_TRUE(app_->views->crowded_bar->isHidden());
}

}  // namespace
