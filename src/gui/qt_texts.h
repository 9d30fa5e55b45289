#pragma once
// Qt's own texts (context menus, standard dialog buttons) in the window's
// language, from the Qt translations installed on the system.

class QTranslator;

// Loads qtbase's Serbian translation into translator and installs it in the
// running application. Qt ships no Serbian qtbase file on every system; then
// the Croatian one, the closest language in Latin script, is used instead.
// Returns false (and Qt keeps its English texts) when neither is installed.
bool install_qt_texts(QTranslator& translator);
