/*
 * Drives the real form without a user: tests fill in fields, click the run button and read the log
 * and the files that result. Each test gets a fresh window and app object, while one Qt
 * application serves the whole program. Runs finish in the background of the event loop, so a test
 * has to call wait_idle before it reads the log or the output folder. Tests that start a run first
 * switch to a temporary working folder, because the output names are relative.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QThread>
#include <QTranslator>
#include <QWidget>
#include <filesystem>
#include <memory>

#include "app/qt_texts.h"
#include "app/sarvel_dunak_app.h"
#include "support/test_support.h"

namespace {

class Gui : public ::testing::Test {
protected:
    // QApplication keeps a reference to argc and uses argv for its whole life, so these are static
    // rather than locals that would end with this function.
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "gui_tests";
        static char* argv[] = {name, nullptr};
        // Qt allows one application object per process, so an existing one is reused.
        if (!QApplication::instance()) application_ = new QApplication(argc, argv);
    }

    void SetUp() override {
        root_ = std::make_unique<QWidget>();
        app_ = std::make_unique<SarvelDunakApp>(root_.get());
    }
    void TearDown() override {
        // A run still in progress must end before the objects it reports to are destroyed. The app
        // goes before the root widget it was built on.
        wait_idle();
        app_.reset();
        root_.reset();
    }

    // A label that is not on the form makes at() throw, so a misspelt name fails the test instead
    // of yielding a null pointer.
    QLineEdit* field(const char* label) { return app_->entries.at(QString::fromUtf8(label)); }

    QStringList log_lines() const {
        QStringList lines = app_->log_output->toPlainText().split(QLatin1Char('\n'));
        // Text that ends in a newline splits into one extra empty string, which would throw off
        // the line counts in the tests.
        if (!lines.isEmpty() && lines.back().isEmpty()) lines.pop_back();
        return lines;
    }

    // Lets the event loop run until every run has ended (at most 60 s).
    void wait_idle() {
        QElapsedTimer timer;
        timer.start();
        while (app_->busy() && timer.elapsed() < 60000) {
            // Progress reaches the form through the event loop, so merely sleeping would never let
            // busy() turn false; the short sleep below keeps the loop from spinning.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(5);
        }
        // One more pass delivers events that were posted just as the last run ended.
        QCoreApplication::processEvents();
        ASSERT_FALSE(app_->busy()) << "run did not end";
    }

    static inline QApplication* application_ = nullptr;
    std::unique_ptr<QWidget> root_;
    std::unique_ptr<SarvelDunakApp> app_;
};

TEST_F(Gui, FormIsLaidOutWithItsDefaults) {
    EXPECT_EQ(root_->windowTitle(), QStringLiteral("Sarvel Dunak Kupola - Generator"));
    ASSERT_EQ(app_->entries.size(), 10u);
    auto* grid = qobject_cast<QGridLayout*>(root_->layout());
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->rowCount(), 14);
    // Rows 0 to 9 follow the order of FORM_FIELDS, with the label in column 0 and its entry in
    // column 1.
    for (int row = 0; row < 10; ++row) {
        const auto& f = sarvel::FORM_FIELDS[static_cast<std::size_t>(row)];
        auto* label = qobject_cast<QLabel*>(grid->itemAtPosition(row, 0)->widget());
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), QString::fromUtf8(f.label));
        EXPECT_EQ(grid->itemAtPosition(row, 1)->widget(), field(f.label));
        EXPECT_EQ(field(f.label)->text(), QString::fromUtf8(f.default_text));
    }
    EXPECT_FALSE(app_->color_combo->isEditable());
    ASSERT_EQ(app_->color_combo->count(), 10);
    EXPECT_EQ(app_->color_combo->currentIndex(), 0);
    EXPECT_EQ(app_->color_combo->itemText(0), QStringLiteral("bela"));
    EXPECT_EQ(app_->color_combo->itemText(9), QStringLiteral("crna"));
    EXPECT_EQ(app_->run_button->text(), QStringLiteral("Pokreni"));
    EXPECT_EQ(grid->columnStretch(1), 1);
    EXPECT_EQ(grid->columnStretch(0), 0);
    // Of the 14 rows the last one is stretched, so extra window height goes there, as extra width
    // goes to column 1.
    EXPECT_EQ(grid->rowStretch(13), 1);
    EXPECT_EQ(grid->rowStretch(12), 0);
    EXPECT_TRUE(app_->log_output->toPlainText().isEmpty());
}

TEST_F(Gui, QtsOwnTextsAreTranslated) {
    QTranslator translator;
    ASSERT_TRUE(install_qt_texts(translator)) << "qt6-translations-l10n is not installed";
    // The line edit's context menu.
    EXPECT_NE(QCoreApplication::translate("QLineEdit", "&Copy"), QStringLiteral("&Copy"));
    // Removed so that the translated texts do not carry over into later tests.
    QCoreApplication::removeTranslator(&translator);
}

TEST_F(Gui, ExtraOutputsStartOffAndReachTheSnapshot) {
    EXPECT_FALSE(app_->fabrication_check->isChecked());
    EXPECT_FALSE(app_->gltf_check->isChecked());
    // The tolerance is locked while fabrication is off, yet it already shows its default, which
    // the snapshot below picks up unchanged.
    EXPECT_FALSE(app_->length_tol_entry->isEnabled());
    EXPECT_EQ(app_->length_tol_entry->text(), QStringLiteral("0.001"));
    EXPECT_EQ(app_->angle_tol_entry->text(), QStringLiteral("0.5"));
    EXPECT_FALSE(app_->snapshot().extras.fabrication);

    app_->fabrication_check->setChecked(true);
    EXPECT_TRUE(app_->length_tol_entry->isEnabled());
    EXPECT_TRUE(app_->angle_tol_entry->isEnabled());
    app_->angle_tol_entry->setText(QStringLiteral("1.5"));
    app_->gltf_check->setChecked(true);
    const sarvel::ExtraOutputs extras = app_->snapshot().extras;
    EXPECT_TRUE(extras.fabrication);
    EXPECT_EQ(extras.length_tol, "0.001");
    EXPECT_EQ(extras.angle_tol, "1.5");
    EXPECT_TRUE(extras.gltf);
}

TEST_F(Gui, PressWithDefaultsLogsStepsAndWritesObj) {
    sarvel::testing::TempDir dir;
    sarvel::testing::ScopedCwd cwd(dir.path());
    app_->run_button->click();
    // The run must be over before this body ends, since the temporary folder and the working
    // directory are given up there, ahead of TearDown.
    wait_idle();
    const QStringList lines = log_lines();
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines.front(), QStringLiteral("🔄 Generisanje spiralne kupole..."));
    EXPECT_EQ(lines[1], QStringLiteral("✅ Sačuvan: sarvel_dunak_ellipse.obj"));
    EXPECT_EQ(lines.back(), QStringLiteral("✅ Gotovo!"));
    EXPECT_TRUE(std::filesystem::exists(dir.file("sarvel_dunak_ellipse.obj")));
}

TEST_F(Gui, BadFieldAndMissingDirectoryFailWithOneLine) {
    sarvel::testing::TempDir dir;
    sarvel::testing::ScopedCwd cwd(dir.path());
    // "12.0" is not accepted as a whole number. The form is refused before the first progress
    // message, so the error is the only line in the log.
    field("Broj spirala (n)")->setText(QStringLiteral("12.0"));
    app_->run_button->click();
    wait_idle();
    QStringList lines = log_lines();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("❌ Greška: "))) << lines[0].toStdString();

    field("Broj spirala (n)")->setText(QStringLiteral("12"));
    // This time the fields are valid and the run starts, but the folder "nema" does not exist, so
    // the failure comes when the file is written.
    field("Naziv izlaznog fajla [.obj]")->setText(QStringLiteral("nema/kupola.obj"));
    app_->run_button->click();
    wait_idle();
    lines = log_lines();
    // The log is kept between runs: one line from the first press, then the start message and the
    // error from the second.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[1], QStringLiteral("🔄 Generisanje spiralne kupole..."));
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("❌ Greška: ")));
    // Neither failure may leave a file or a newly made folder behind.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST_F(Gui, SecondPressDuringARunIsQueuedAndLogsFollowInOrder) {
    sarvel::testing::TempDir dir;
    sarvel::testing::ScopedCwd cwd(dir.path());
    field("Naziv izlaznog fajla [.obj]")->setText(QStringLiteral("prva"));
    app_->run_button->click();
    // Changed after the first press. If the form were read only when a run starts or ends,
    // "prva.obj" could be missing from the log.
    field("Naziv izlaznog fajla [.obj]")->setText(QStringLiteral("druga"));
    app_->run_button->click();  // the form is read at the press, the run waits for the first
    // No events have been processed since the clicks, so the app must still count as busy here.
    EXPECT_TRUE(app_->busy());
    wait_idle();
    const QStringList lines = log_lines();
    const int first_done = static_cast<int>(lines.indexOf(QStringLiteral("✅ Sačuvan: prva.obj")));
    const int second_done = static_cast<int>(lines.indexOf(QStringLiteral("✅ Sačuvan: druga.obj")));
    // indexOf gives -1 for a missing line, so this also proves that the first file was saved
    // before the order is compared.
    ASSERT_GE(first_done, 0);
    ASSERT_GT(second_done, first_done);
    EXPECT_EQ(lines.count(QStringLiteral("✅ Gotovo!")), 2);
    // Every line of the first run comes before the first line of the second.
    EXPECT_LT(lines.indexOf(QStringLiteral("✅ Gotovo!")), second_done);
}

}  // namespace
