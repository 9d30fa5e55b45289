#include "gui/qt_texts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QString>
#include <QTranslator>

bool install_qt_texts(QTranslator& translator) {
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (const char* name : {"qtbase_sr", "qtbase_sr_Latn", "qtbase_hr"}) {
        if (translator.load(QString::fromLatin1(name), folder)) return QCoreApplication::installTranslator(&translator);
    }
    return false;
}
