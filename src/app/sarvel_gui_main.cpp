// sarvel_gui: opens the window and runs the event loop until it is closed.

#include <QApplication>
#include <QIcon>
#include <QTranslator>
#include <QWidget>
#include <cstdio>
#include <cstdlib>

#include "app/qt_texts.h"
#include "app/sarvel_dunak_app.h"

int main(int, char** argv) {
    // The program reads no command-line argument: Qt sees only the program name.
    int qt_argc = 1;
    char* qt_argv[] = {argv[0], nullptr};
    QApplication application(qt_argc, qt_argv);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/sarvel-dunak.svg")));
    QTranslator qt_texts;
    install_qt_texts(qt_texts);
    QWidget root;
    SarvelDunakApp app(&root);
    root.show();
    const int status = QApplication::exec();
    if (app.busy()) {
        // Closing the window ends the program at once: a run in progress stops
        // where it stands, without tearing down objects it may still be using.
        std::fflush(stdout);
        std::fflush(stderr);
        std::_Exit(status);
    }
    return status;
}
