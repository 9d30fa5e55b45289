#pragma once
// The dialogs the window opens, with every label and button in Serbian set by
// the window itself: Qt ships no Serbian texts of its own, and the nearest
// translation on the system would show Croatian words.

#include <QString>

class QFileDialog;
class QMessageBox;
class QWidget;

// Which way a file dialog goes.
enum class FileDialogPurpose { open, save };

// Makes a file dialog (Qt's own, not the desktop's, so its labels can be set):
// title, the folder or file to start from, a name filter ("Dizajn (*.sarvel.json)"),
// labels "Traži u:", "Ime fajla:", "Vrsta fajla:", the accept button "Otvori"
// or "Sačuvaj" and "Otkaži", the plain list view, and a side bar of the home
// folder and the starting folder. The caller owns it.
QFileDialog* make_file_dialog(QWidget* parent, FileDialogPurpose purpose, const QString& title, const QString& start,
                              const QString& filter);

// Runs a file dialog; gives the chosen path, or empty when it was cancelled.
QString ask_file(QWidget* parent, FileDialogPurpose purpose, const QString& title, const QString& start,
                 const QString& filter);

// Makes a question box with the buttons "Da" and "Ne" ("Ne" the default).
QMessageBox* make_question_box(QWidget* parent, const QString& title, const QString& question);

// Asks a question; true for "Da".
bool ask_yes_no(QWidget* parent, const QString& title, const QString& question);

// Shows a message with the single button "U redu".
void tell(QWidget* parent, const QString& title, const QString& text);
