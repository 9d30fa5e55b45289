// sarvel_gui: opens the window and runs the event loop until it is closed.

#include <QApplication>
#include <QIcon>
#include <QTranslator>
#include <QWidget>

#include "gui/qt_texts.h"
#include "gui/main_window.h"

int main(int, char** argv) {
    // The program reads no command-line argument: Qt sees only the program name.
    int qt_argc = 1;
    char* qt_argv[] = {argv[0], nullptr};
    QApplication application(qt_argc, qt_argv);
    // Where QSettings keeps the form between starts.
    QCoreApplication::setOrganizationName(QStringLiteral("SarvelDunak"));
    QCoreApplication::setApplicationName(QStringLiteral("sarvel_gui"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/sarvel-dunak.svg")));
    QTranslator qt_texts;
    install_qt_texts(qt_texts);
    // Installed last, so asked first: our Serbian before the system's file.
    SerbianQtTexts serbian_texts;
    QCoreApplication::installTranslator(&serbian_texts);
    QWidget root;
    MainWindow window(&root);
    root.show();
    // The window closes only once its run has stopped. Should the event loop
    // end some other way during a run, the window stops it and waits for its
    // thread as it goes.
    return QApplication::exec();
}
