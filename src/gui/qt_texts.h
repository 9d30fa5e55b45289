#pragma once
// Qt's own texts (context menus, standard dialog buttons, the file dialog's
// buttons and columns) in the window's language: our own Serbian texts where
// the window shows them, the Qt translations installed on the system for the
// rest.

#include <QTranslator>

// Serbian (Latin script) for the texts of Qt's widgets that the window shows:
// the file dialog's tool buttons, context menu, columns and questions, the
// context menus of line edits and text views, standard buttons. A text it
// does not hold gives an empty string, so Qt asks the next translator.
class SerbianQtTexts : public QTranslator {
public:
    using QTranslator::QTranslator;
    QString translate(const char* context, const char* source_text, const char* disambiguation = nullptr,
                      int n = -1) const override;
    bool isEmpty() const override { return false; }
};

// Loads qtbase's Serbian translation into translator and installs it in the
// running application. Qt ships no Serbian qtbase file on every system; then
// the Croatian one, the closest language in Latin script, is used instead.
// Returns false (and Qt keeps its English texts) when neither is installed.
bool install_qt_texts(QTranslator& translator);
