#pragma once
// The window under test on Qt's offscreen platform: a fresh window per test
// with its settings in a test location, and helpers to run it and read its log.

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QSplitter>
#include <QTableWidget>
#include <QTest>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QThread>
#include <QRegularExpression>
#include <QToolBar>
#include <QTranslator>
#include <QUrl>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>
#include <memory>
#include <numbers>
#include <optional>

#include "gui/qt_texts.h"
#include "gui/dome_view.h"
#include "gui/explore_dialog.h"
#include "explore/sweep_table.h"
#include "gui/main_window.h"
#include "gui/run_queue.h"
#include "gui/type_legend.h"
#include "analysis/type_colors.h"
#include "view/strut_view.h"
#include "view/view_text.h"
#include "support/test_support.h"

namespace gui_testing {

// Lets the event loop run until pred holds (at most 60 s); gives whether it does.
template <typename Pred>
bool wait_for(Pred pred) {
    QElapsedTimer timer;
    timer.start();
    while (!pred() && timer.elapsed() < 60000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return pred();
}

class Gui : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "gui_tests";
        static char* argv[] = {name, nullptr};
        if (!QApplication::instance()) application_ = new QApplication(argc, argv);
        // Settings go to a test location, never the user's own.
        QStandardPaths::setTestModeEnabled(true);
        QCoreApplication::setOrganizationName(QStringLiteral("SarvelDunakTest"));
        // One settings file per test process, since CTest runs them side by side.
        QCoreApplication::setApplicationName(QStringLiteral("gui_tests_%1").arg(QCoreApplication::applicationPid()));
    }

    void SetUp() override {
        QSettings().clear();
        root_ = std::make_unique<QWidget>();
        app_ = std::make_unique<MainWindow>(root_.get());
    }
    void TearDown() override {
        wait_idle();
        app_.reset();
        root_.reset();
        QSettings settings;
        settings.clear();
        settings.sync();
        QFile::remove(settings.fileName());
    }

    // Replaces the window with a new one, as at the program's start.
    void open_new_window() {
        app_.reset();
        root_ = std::make_unique<QWidget>();
        app_ = std::make_unique<MainWindow>(root_.get());
    }

    // Shows the window and opens the explorer beside it from the form's button.
    ExploreDialog* open_explorer() {
        root_->show();
        app_->form->explore_button->click();
        return app_->explorer.get();
    }

    // The form's entry whose label is label (the window holds them by position).
    QLineEdit* field(const char* label) {
        for (std::size_t i = 0; i < sarvel::FORM_FIELD_COUNT; ++i) {
            if (std::string_view(sarvel::FORM_FIELDS[i].label) == label) return app_->form->entries[i];
        }
        throw std::out_of_range(label);
    }

    // The log's lines; without the window's own lines (the separator that
    // opens each run and the list of written files) unless all is set.
    QStringList log_lines(bool all = false) const {
        QStringList lines = app_->form->log_output->toPlainText().split(QLatin1Char('\n'));
        if (!lines.isEmpty() && lines.back().isEmpty()) lines.pop_back();
        if (!all) {
            lines.removeIf([](const QString& l) {
                return l.startsWith(QStringLiteral("——— Proračun ")) || l.startsWith(QStringLiteral("📄 "));
            });
        }
        return lines;
    }

    // Lets the event loop run until every run has ended (at most 60 s).
    void wait_idle() {
        QElapsedTimer timer;
        timer.start();
        while (app_->busy() && timer.elapsed() < 60000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(5);
        }
        QCoreApplication::processEvents();
        ASSERT_FALSE(app_->busy()) << "run did not end";
    }

    // Shows the window and presses "Pokreni" with the form as it stands, in dir.
    void run_in(const sarvel::testing::TempDir& dir) {
        sarvel::testing::ScopedCwd cwd(dir.path());
        root_->show();
        app_->form->run_button->click();
        wait_idle();
    }

    static inline QApplication* application_ = nullptr;
    std::unique_ptr<QWidget> root_;
    std::unique_ptr<MainWindow> app_;
};

// A pixel of the view where one triangle is drawn on top at the pixel's
// centre and 3 pixels around it, so neither an outline nor a neighbour is there.
struct Spot {
    std::size_t triangle = 0;
    QPoint pixel;
    double area = 0.0;  // of the triangle's image, in square pixels
};

inline std::vector<Spot> clear_spots(const std::vector<sarvel::view::DrawTriangle>& frame) {
    std::vector<Spot> spots;
    for (const auto& t : frame) {
        const double cx = (t.corners[0].x + t.corners[1].x + t.corners[2].x) / 3;
        const double cy = (t.corners[0].y + t.corners[1].y + t.corners[2].y) / 3;
        const QPoint pixel(static_cast<int>(std::floor(cx)), static_cast<int>(std::floor(cy)));
        bool clear = true;
        for (const auto& [dx, dy] : {std::pair{0, 0}, {3, 0}, {-3, 0}, {0, 3}, {0, -3}}) {
            const auto picked = sarvel::view::pick(frame, pixel.x() + dx + 0.5, pixel.y() + dy + 0.5);
            clear = clear && picked == t.index;
        }
        if (!clear) continue;
        spots.push_back({t.index, pixel, sarvel::view::image_area(t)});
    }
    return spots;
}

inline QRgb expected_pixel(const DomeView& view, std::size_t triangle,
                           const std::vector<sarvel::view::DrawTriangle>& frame, bool dimmed) {
    const int type = view.result()->analysis.grouping.labels[triangle];
    double shade = -1;
    for (const auto& t : frame) {
        if (t.index == triangle) shade = t.shade;
    }
    const sarvel::Rgb c = sarvel::view::face_color(sarvel::view::type_color(view.palette(), type), shade, dimmed);
    return qRgb(c.red, c.green, c.blue);
}

inline int count_in_row(const LegendTable* legend, int row) { return legend->text(row, legend_count).toInt(); }
inline int type_in_row(const LegendTable* legend, int row) { return legend->text(row, legend_type).toInt(); }

}  // namespace gui_testing
