/*
 * Gives Qt's own widget texts in Serbian from two sources: a table compiled into the program and a
 * qtbase translation file found on disk. The table's lookup compares context and source text
 * exactly and answers a miss with a null string, which lets Qt go on to another installed
 * translator. Qt asks the translator installed last first, so the table takes precedence only when
 * it is installed after the file's translator.
 */
#include "gui/qt_texts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QString>
#include <QTranslator>
#include <cstring>

namespace {

// One row of the table: context and source together form the key, serbian is the answer. The
// pointers refer to string literals, so nothing here is allocated or freed.
struct Text {
    const char* context;
    // Must match Qt's text byte for byte, with its & shortcut mark, trailing space and line
    // breaks: "Open" and "&Open" are two separate rows.
    const char* source;
    // UTF-8 text. A %1 in the source must be kept here, since it is filled in after the lookup.
    const char* serbian;
};

// Qt's source texts as its widgets ask for them, with our Serbian.
constexpr Text SERBIAN_TEXTS[] = {
    {"QFileDialog", "Back", "Nazad"},
    {"QFileDialog", "Forward", "Napred"},
    {"QFileDialog", "Parent Directory", "Nadređeni folder"},
    {"QFileDialog", "Create New Folder", "Napravi novi folder"},
    {"QFileDialog", "List View", "Prikaz liste"},
    {"QFileDialog", "Detail View", "Prikaz pojedinosti"},
    {"QFileDialog", "&Rename", "&Preimenuj"},
    {"QFileDialog", "&Delete", "&Obriši"},
    {"QFileDialog", "Show &hidden files", "Prikaži &skrivene fajlove"},
    {"QFileDialog", "&New Folder", "&Novi folder"},
    {"QFileDialog", "New Folder", "Novi folder"},
    {"QFileDialog", "Show ", "Prikaži kolonu "},
    {"QFileDialog", "Look in:", "Traži u:"},
    {"QFileDialog", "File &name:", "&Ime fajla:"},
    {"QFileDialog", "Files of type:", "Vrsta fajla:"},
    {"QFileDialog", "Files", "Fajlovi"},
    {"QFileDialog", "Sidebar", "Bočna traka"},
    {"QFileDialog", "All Files (*)", "Svi fajlovi (*)"},
    {"QFileDialog", "Open", "Otvori"},
    {"QFileDialog", "Save As", "Sačuvaj kao"},
    {"QFileDialog", "&Open", "&Otvori"},
    {"QFileDialog", "&Save", "&Sačuvaj"},
    {"QFileDialog", "&Choose", "&Izaberi"},
    {"QFileDialog", "Directory:", "Folder:"},
    {"QFileDialog", "Delete", "Brisanje"},
    {"QFileDialog", "Are you sure you want to delete '%1'?", "Da li zaista želite da obrišete „%1”?"},
    {"QFileDialog", "'%1' is write protected.\nDo you want to delete it anyway?",
     "„%1” je zaštićen od pisanja.\nDa li ipak želite da ga obrišete?"},
    {"QFileDialog", "Could not delete directory.", "Folder nije moguće obrisati."},
    {"QFileDialog", "%1 already exists.\nDo you want to replace it?", "%1 već postoji.\nDa li želite da ga zamenite?"},
    {"QFileDialog", "%1\nFile not found.\nPlease verify the correct file name was given.",
     "%1\nFajl nije nađen.\nProverite da li je ime fajla tačno."},
    {"QFileDialog", "%1\nDirectory not found.\nPlease verify the correct directory name was given.",
     "%1\nFolder nije nađen.\nProverite da li je ime foldera tačno."},
    {"QFileSystemModel", "Name", "Ime"},
    {"QFileSystemModel", "Size", "Veličina"},
    {"QFileSystemModel", "Type", "Vrsta"},
    {"QFileSystemModel", "Kind", "Vrsta"},
    {"QFileSystemModel", "Date Modified", "Izmenjeno"},
    {"QFileSystemModel", "My Computer", "Računar"},
    {"QFileSystemModel", "Computer", "Računar"},
    {"QLineEdit", "&Undo", "&Poništi"},
    {"QLineEdit", "&Redo", "Po&novi"},
    {"QLineEdit", "Cu&t", "Ise&ci"},
    {"QLineEdit", "&Copy", "&Kopiraj"},
    {"QLineEdit", "&Paste", "Nal&epi"},
    {"QLineEdit", "Delete", "Obriši"},
    {"QLineEdit", "Select All", "Izaberi sve"},
    {"QWidgetTextControl", "&Undo", "&Poništi"},
    {"QWidgetTextControl", "&Redo", "Po&novi"},
    {"QWidgetTextControl", "Cu&t", "Ise&ci"},
    {"QWidgetTextControl", "&Copy", "&Kopiraj"},
    {"QWidgetTextControl", "Copy &Link Location", "Kopiraj adresu &veze"},
    {"QWidgetTextControl", "&Paste", "Nal&epi"},
    {"QWidgetTextControl", "Delete", "Obriši"},
    {"QWidgetTextControl", "Select All", "Izaberi sve"},
    {"QPlatformTheme", "OK", "U redu"},
    {"QPlatformTheme", "Save", "Sačuvaj"},
    {"QPlatformTheme", "Save All", "Sačuvaj sve"},
    {"QPlatformTheme", "Open", "Otvori"},
    {"QPlatformTheme", "&Yes", "&Da"},
    {"QPlatformTheme", "Yes to &All", "Da za &sve"},
    {"QPlatformTheme", "&No", "&Ne"},
    {"QPlatformTheme", "N&o to All", "N&e za sve"},
    {"QPlatformTheme", "Abort", "Prekini"},
    {"QPlatformTheme", "Retry", "Pokušaj ponovo"},
    {"QPlatformTheme", "Ignore", "Zanemari"},
    {"QPlatformTheme", "Close", "Zatvori"},
    {"QPlatformTheme", "Cancel", "Otkaži"},
    {"QPlatformTheme", "Discard", "Odbaci"},
    {"QPlatformTheme", "Help", "Pomoć"},
    {"QPlatformTheme", "Apply", "Primeni"},
    {"QPlatformTheme", "Reset", "Vrati"},
    {"QPlatformTheme", "Restore Defaults", "Vrati podrazumevano"},
    {"QPlatformTheme", "Close without Saving", "Zatvori bez čuvanja"},
    {"QPlatformTheme", "Don't Save", "Ne čuvaj"},
    {"QMessageBox", "Show Details...", "Prikaži pojedinosti…"},
    {"QMessageBox", "Hide Details...", "Sakrij pojedinosti…"},
};

}  // namespace

// Scans the table from the top and returns the first match. The disambiguation and the count are
// left unnamed and play no part, so a text gets the same Serbian whatever they are.
QString SerbianQtTexts::translate(const char* context, const char* source_text, const char*, int) const {
    // strcmp needs two real strings, so a null in either ends the lookup here.
    if (!context || !source_text) return {};
    for (const Text& t : SERBIAN_TEXTS) {
        // The context must match too, because one source text can need different words: "Delete"
        // gives "Brisanje" in QFileDialog but "Obriši" in QLineEdit.
        if (std::strcmp(t.context, context) == 0 && std::strcmp(t.source, source_text) == 0)
            return QString::fromUtf8(t.serbian);
    }
    return {};
}

// The application keeps only a pointer to translator, so the caller must keep it alive for as long
// as the texts are wanted.
bool install_qt_texts(QTranslator& translator) {
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // Names in order of preference, without the .qm suffix, which load adds itself.
    for (const char* name : {"qtbase_sr", "qtbase_sr_Latn", "qtbase_hr"}) {
        // The first file that loads ends the search; the result is then that of installTranslator.
        if (translator.load(QString::fromLatin1(name), folder)) return QCoreApplication::installTranslator(&translator);
    }
    return false;
}
