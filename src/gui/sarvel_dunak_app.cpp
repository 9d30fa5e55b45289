#include "gui/sarvel_dunak_app.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMetaObject>
#include <QObject>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QShortcut>
#include <QSplitter>
#include <QStringList>
#include <QTableWidget>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>
#include <cstdint>
#include <string>
#include <vector>

#include "gui/explore_dialog.h"
#include "gui/run_controller.h"
#include "gui/serbian_dialogs.h"

namespace {

// Sees the window's close event before the window does: the handler returns
// true to let the window close now.
class CloseGuard : public QObject {
public:
    explicit CloseGuard(std::function<bool()> on_close) : on_close_(std::move(on_close)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Close && !on_close_()) {
            event->ignore();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<bool()> on_close_;
};

}  // namespace

SarvelDunakApp::SarvelDunakApp(QWidget* root_window)
    : root(root_window),
      runs_(std::make_unique<RunController>()),
      restore_(std::make_unique<RunController>()),
      preview_(std::make_unique<RunController>()) {
    root->setWindowTitle(QStringLiteral("Sarvel Dunak Kupola - Generator"));
    confirm_large_run = [this](const QString& question) {
        // "Ne" is the default: Enter does not start a run of gigabytes.
        return ask_yes_no(root, QStringLiteral("Veliki proračun"), question);
    };
    choose_output_file = [this](const QString& current) {
        return ask_file(root, FileDialogPurpose::save, QStringLiteral("Izlazni OBJ fajl"), current,
                        QStringLiteral("OBJ žičani model (*.obj)"));
    };
    choose_design_to_open = [this](const QString& start) {
        return ask_file(root, FileDialogPurpose::open, QStringLiteral("Otvori dizajn"), start,
                        QStringLiteral("Dizajn kupole (*.sarvel.json)"));
    };
    choose_design_to_save = [this](const QString& start) {
        return ask_file(root, FileDialogPurpose::save, QStringLiteral("Sačuvaj dizajn"), start,
                        QStringLiteral("Dizajn kupole (*.sarvel.json)"));
    };
    open_url = [](const QUrl& folder) { return QDesktopServices::openUrl(folder); };
    create_widgets();
    load_settings();
    load_view_settings();
    // Typing goes to the file name at start, whatever had the focus last time.
    entries[sarvel::FILE_FIELD]->setFocus(Qt::OtherFocusReason);
    restore_last_dome();
    close_guard_ = std::make_unique<CloseGuard>([this] { return close_requested(); });
    root->installEventFilter(close_guard_.get());
}

SarvelDunakApp::~SarvelDunakApp() {
    // The workers stop and are joined before anything they call goes.
    runs_.reset();
    restore_.reset();
    preview_.reset();
    if (root) root->removeEventFilter(close_guard_.get());
}

bool SarvelDunakApp::busy() const {
    return runs_->active() || restore_->active() || preview_->active() || !pending_runs_.empty();
}

void SarvelDunakApp::create_widgets() {
    // The form scrolls when the window is smaller than it, so the window fits
    // small screens; otherwise it fills its side.
    auto* form_scroll = new QScrollArea(root);
    form_scroll->setWidgetResizable(true);
    form_scroll->setFrameShape(QFrame::NoFrame);
    form_scroll->setWidget(create_form(form_scroll));
    form_scroll->setMinimumWidth(240);

    splitter = new QSplitter(Qt::Horizontal, root);
    splitter->setChildrenCollapsible(false);
    splitter->addWidget(form_scroll);
    splitter->addWidget(create_view_side(splitter));
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    auto* layout = new QHBoxLayout(root);
    layout->addWidget(splitter);
    create_menus();

    // Open at a comfortable size, but never larger than the screen.
    QSize size(1200, 800);
    if (const QScreen* screen = root->screen()) size = size.boundedTo(screen->availableGeometry().size() * 0.9);
    root->resize(size);
    // The form gets its full width when that leaves the view room; else half.
    const int form_width = form_panel->sizeHint().width();
    const int left = size.width() - form_width >= 400 ? form_width : size.width() / 2;
    splitter->setSizes({left, size.width() - left});
}

void SarvelDunakApp::log(const QString& msg) {
    log_output->moveCursor(QTextCursor::End);
    log_output->insertPlainText(msg + QLatin1Char('\n'));
    log_output->moveCursor(QTextCursor::End);
    log_output->ensureCursorVisible();
    log_output->verticalScrollBar()->setValue(log_output->verticalScrollBar()->maximum());
}

bool SarvelDunakApp::close_requested() {
    if (!busy()) {
        save_settings();
        save_view_settings();
        return true;
    }
    // Stop the run and close once it has ended, so no output is left half
    // replaced.
    close_pending_ = true;
    stop_program();
    restore_->stop();
    pending_preview_.reset();
    preview_->stop();
    log(QStringLiteral("⏳ Zatvaranje: čeka se da se proračun zaustavi…"));
    return false;
}

void SarvelDunakApp::browse_output_file() {
    QLineEdit* name = entries[sarvel::FILE_FIELD];
    QString chosen = choose_output_file(QFileInfo(name->text()).absoluteFilePath());
    if (chosen.isEmpty()) return;
    if (!chosen.endsWith(QStringLiteral(".obj"))) chosen += QStringLiteral(".obj");
    name->setText(chosen);
    name->setStyleSheet(QString());
}

void SarvelDunakApp::open_output_folder() {
    const QString name = entries[sarvel::FILE_FIELD]->text();
    const QString folder = QFileInfo(name.isEmpty() ? QStringLiteral(".") : name).absolutePath();
    if (!QDir(folder).exists()) {
        log(QStringLiteral("❌ Greška: folder ne postoji: ") + folder);
        return;
    }
    if (!open_url(QUrl::fromLocalFile(folder))) {
        log(QStringLiteral("❌ Greška: folder ne može da se otvori: ") + folder);
    }
}
