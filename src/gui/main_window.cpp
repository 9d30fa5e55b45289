/*
 * Builds the window on a root widget it is given: form in a scroll area on the left, views on the
 * right, settings put back over the default sizes, then the last dome computed again. The form's
 * buttons reach the window through callbacks that hold this, so they may name parts that are made
 * later. Closing goes through an event filter that asks close_requested: an idle window saves its
 * settings and closes, a busy one refuses, stops its workers and remembers that a close is
 * waiting. The destructor ends the workers first, because their results go to the panels.
 */
#include "gui/main_window.h"

#include <QDesktopServices>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLineEdit>
#include <QObject>
#include <QScreen>
#include <QScrollArea>
#include <QSettings>
#include <QShortcut>
#include <QSplitter>
#include <QUrl>
#include <QWidget>
#include <string>

#include "gui/explore_dialog.h"
#include "gui/run_controller.h"
#include "gui/run_queue.h"
#include "gui/serbian_dialogs.h"

namespace {

// Sees the window's close event before the window does: the handler returns
// true to let the window close now.
class CloseGuard : public QObject {
public:
    explicit CloseGuard(std::function<bool()> on_close) : on_close_(std::move(on_close)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The handler has side effects, so the type is tested first and it runs only for close
        // events. A close event starts out accepted: without ignore() Qt would still close the
        // window, even though returning true keeps the event from it.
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

// The two controllers exist before the body runs and the queue before the close guard is
// installed, since the guard's handler calls busy(), which dereferences all three.
MainWindow::MainWindow(QWidget* root_window)
    : root(root_window),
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
    create_run_queue();
    load_settings();
    // Typing goes to the file name at start, whatever had the focus last time.
    form->entries[sarvel::FILE_FIELD]->setFocus(Qt::OtherFocusReason);
    restore_last_dome();
    close_guard_ = std::make_unique<CloseGuard>([this] { return close_requested(); });
    root->installEventFilter(close_guard_.get());
}

MainWindow::~MainWindow() {
    // The workers stop and are joined before anything they call goes.
    runs.reset();
    restore_.reset();
    preview_.reset();
    if (root) root->removeEventFilter(close_guard_.get());
}

// Valid only between create_run_queue and the destructor, since none of the three pointers is
// checked for null.
bool MainWindow::busy() const {
    return runs->busy() || restore_->active() || preview_->active();
}

void MainWindow::create_widgets() {
    // The form scrolls when the window is smaller than it, so the window fits
    // small screens; otherwise it fills its side.
    auto* form_scroll = new QScrollArea(root);
    form_scroll->setWidgetResizable(true);
    form_scroll->setFrameShape(QFrame::NoFrame);
    FormActions actions;
    actions.run = [this] { run_program(); };
    actions.stop = [this] { stop_program(); };
    actions.explore = [this] { open_explorer(); };
    actions.browse = [this] { browse_output_file(); };
    actions.open_folder = [this] { open_output_folder(); };
    form = std::make_unique<FormPanel>(form_scroll, root, std::move(actions));
    form_scroll->setWidget(form->panel);
    form_scroll->setMinimumWidth(240);

    splitter = new QSplitter(Qt::Horizontal, root);
    splitter->setChildrenCollapsible(false);
    splitter->addWidget(form_scroll);
    views = std::make_unique<ViewPanel>(splitter);
    splitter->addWidget(views->panel);
    // When the window is resized, the extra width goes to the view and the form keeps its own.
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    auto* layout = new QHBoxLayout(root);
    layout->addWidget(splitter);
    create_menus();
    auto* quit_key = new QShortcut(QKeySequence(QStringLiteral("Ctrl+Q")), root);
    // Goes through close() rather than quitting the application, so the close guard is asked here
    // too.
    QObject::connect(quit_key, &QShortcut::activated, root, [this] { root->close(); });

    // Open at a comfortable size, but never larger than the screen.
    QSize size(1200, 800);
    // Each side is limited on its own: with 1280x720 available, 90% is 1152x648, and 1200x800
    // becomes exactly that.
    if (const QScreen* screen = root->screen()) size = size.boundedTo(screen->availableGeometry().size() * 0.9);
    root->resize(size);
    // The form gets its full width when that leaves the view room; else half.
    const int form_width = form->panel->sizeHint().width();
    // At 1152 wide, a form of 500 leaves 652 for the view and gets its 500; a form of 800 would
    // leave only 352, under the 400 limit, so both sides get 576.
    const int left = size.width() - form_width >= 400 ? form_width : size.width() / 2;
    splitter->setSizes({left, size.width() - left});
}

// Returns true when the window may close at once. Settings are saved only on that path, so a
// refused close writes nothing until a later one finds the window idle.
bool MainWindow::close_requested() {
    if (!busy()) {
        save_settings();
        return true;
    }
    // Stop the run and close once it has ended, so no output is left half
    // replaced.
    close_pending_ = true;
    stop_program();
    restore_->stop();
    // Dropped before the stop, because a preview that ends starts the one waiting after it, which
    // would keep the window busy.
    pending_preview_.reset();
    preview_->stop();
    form->log(QStringLiteral("⏳ Zatvaranje: čeka se da se proračun zaustavi…"));
    return false;
}

void MainWindow::browse_output_file() {
    QLineEdit* name = form->entries[sarvel::FILE_FIELD];
    QString chosen = choose_output_file(QFileInfo(name->text()).absoluteFilePath());
    // An empty answer means the dialog was cancelled; the name and any mark on it stay.
    if (chosen.isEmpty()) return;
    // A name typed without the suffix gets it: "kupola" becomes "kupola.obj".
    if (!chosen.endsWith(QStringLiteral(".obj"))) chosen += QStringLiteral(".obj");
    name->setText(chosen);
    name->setStyleSheet(QString());
}

void MainWindow::open_output_folder() {
    const QString name = form->entries[sarvel::FILE_FIELD]->text();
    // A relative name is resolved against the working directory: "out/kupola.obj" in /work gives
    // /work/out.
    const QString folder = QFileInfo(name.isEmpty() ? QStringLiteral(".") : name).absolutePath();
    if (!QDir(folder).exists()) {
        form->log(QStringLiteral("❌ Greška: folder ne postoji: ") + folder);
        return;
    }
    if (!open_url(QUrl::fromLocalFile(folder))) {
        form->log(QStringLiteral("❌ Greška: folder ne može da se otvori: ") + folder);
    }
}

void MainWindow::save_settings() const {
    form->save_settings();
    views->save_settings();
    QSettings settings;
    settings.setValue(QStringLiteral("prozor/geometrija"), root->saveGeometry());
    settings.setValue(QStringLiteral("prozor/razdelnik"), splitter->saveState());
    settings.setValue(QStringLiteral("dizajn/poslednji"), last_design);
}

// A key missing from the settings, as at a first start, leaves the sizes create_widgets chose.
// Stored bytes that Qt doesn't recognise do the same, as both restore calls then return false and
// change nothing.
void MainWindow::load_settings() {
    form->load_settings();
    const QSettings settings;
    if (const QVariant v = settings.value(QStringLiteral("prozor/geometrija")); v.isValid()) {
        root->restoreGeometry(v.toByteArray());
    }
    if (const QVariant v = settings.value(QStringLiteral("prozor/razdelnik")); v.isValid()) {
        splitter->restoreState(v.toByteArray());
    }
    views->load_settings();
    last_design = settings.value(QStringLiteral("dizajn/poslednji")).toString();
}
