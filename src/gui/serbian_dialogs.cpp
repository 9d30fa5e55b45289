/*
 * Builds the Qt dialogs and runs them modally. The make_ functions only configure a dialog and
 * return it unshown; ask_file and ask_yes_no hold it in a unique_ptr, call exec(), and read the
 * answer while the dialog still exists. The button texts are literals given here, so they do not
 * depend on the installed translations.
 */
#include "gui/serbian_dialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QList>
#include <QUrl>
#include <QMessageBox>
#include <QPushButton>
#include <memory>

QFileDialog* make_file_dialog(QWidget* parent, FileDialogPurpose purpose, const QString& title, const QString& start,
                              const QString& filter) {
    auto* dialog = new QFileDialog(parent, title, start, filter);
    // Set before the properties below, since it decides whether they act on Qt's own widgets or on
    // a platform dialog that may ignore them.
    dialog->setOption(QFileDialog::DontUseNativeDialog, true);
    dialog->setViewMode(QFileDialog::List);
    const bool save = purpose == FileDialogPurpose::save;
    dialog->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog->setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog->setLabelText(QFileDialog::LookIn, QStringLiteral("Traži u:"));
    dialog->setLabelText(QFileDialog::FileName, QStringLiteral("Ime fajla:"));
    dialog->setLabelText(QFileDialog::FileType, QStringLiteral("Vrsta fajla:"));
    dialog->setLabelText(QFileDialog::Accept, save ? QStringLiteral("Sačuvaj") : QStringLiteral("Otvori"));
    dialog->setLabelText(QFileDialog::Reject, QStringLiteral("Otkaži"));
    // The side bar holds folders only: its default "computer" entry would be
    // named by Qt's translation, in another language.
    QList<QUrl> places{QUrl::fromLocalFile(QDir::homePath())};
    // A start that is no existing folder counts as a file, and its parent folder is taken:
    // "/data/a.sarvel.json" gives "/data". An empty start, or one in the home folder, adds no
    // second entry.
    const QString folder = QFileInfo(start).isDir() ? start : QFileInfo(start).absolutePath();
    if (!start.isEmpty() && folder != QDir::homePath()) places << QUrl::fromLocalFile(folder);
    dialog->setSidebarUrls(places);
    return dialog;
}

QString ask_file(QWidget* parent, FileDialogPurpose purpose, const QString& title, const QString& start,
                 const QString& filter) {
    const std::unique_ptr<QFileDialog> dialog(make_file_dialog(parent, purpose, title, start, filter));
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) return {};
    return dialog->selectedFiles().front();
}

QMessageBox* make_question_box(QWidget* parent, const QString& title, const QString& question) {
    auto* box = new QMessageBox(QMessageBox::Question, title, question, QMessageBox::NoButton, parent);
    box->addButton(QStringLiteral("Da"), QMessageBox::YesRole);
    // As the only button with NoRole, "Ne" is also what Qt presses for Escape or a closed box, so
    // dismissing the question counts as a no.
    box->setDefaultButton(box->addButton(QStringLiteral("Ne"), QMessageBox::NoRole));
    return box;
}

bool ask_yes_no(QWidget* parent, const QString& title, const QString& question) {
    const std::unique_ptr<QMessageBox> box(make_question_box(parent, title, question));
    box->exec();
    // With custom buttons the value of exec() does not tell which was pressed, so the answer is
    // read from the clicked button's role.
    return box->buttonRole(box->clickedButton()) == QMessageBox::YesRole;
}

void tell(QWidget* parent, const QString& title, const QString& text) {
    QMessageBox box(QMessageBox::Information, title, text, QMessageBox::NoButton, parent);
    box.addButton(QStringLiteral("U redu"), QMessageBox::AcceptRole);
    box.exec();
}
