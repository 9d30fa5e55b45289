#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSettings>
#include <QVariant>

#include "gui/sarvel_dunak_app.h"

// The form's values: read from and put into the widgets, remembered between
// starts, and the red frame of a field at fault.

namespace {

const QString MARKED_STYLE = QStringLiteral("QLineEdit { border: 2px solid #d32f2f; }");

// The settings key of a form field: its batch option without the dashes.
QString settings_key(const sarvel::FormField& field) {
    return QStringLiteral("forma/") + QString::fromUtf8(field.option).remove(QLatin1Char('-'));
}

}  // namespace

sarvel::FormSnapshot SarvelDunakApp::snapshot() const {
    sarvel::FormSnapshot form;
    for (std::size_t i = 0; i < sarvel::FORM_FIELD_COUNT; ++i) {
        form.texts[i] = entries[i]->text().toStdString();
    }
    form.color_position = color_combo->currentIndex();
    for (const ExtraEntry& e : extra_entries) form.extras.*e.value = e.entry->text().toStdString();
    for (const ExtraCheck& c : extra_checks) form.extras.*c.value = c.box->isChecked();
    return form;
}

void SarvelDunakApp::set_form(const sarvel::FormSnapshot& form) {
    for (std::size_t i = 0; i < sarvel::FORM_FIELD_COUNT; ++i) {
        entries[i]->setText(QString::fromStdString(form.texts[i]));
    }
    color_combo->setCurrentIndex(form.color_position);
    for (const ExtraEntry& e : extra_entries) e.entry->setText(QString::fromStdString(form.extras.*e.value));
    for (const ExtraCheck& c : extra_checks) c.box->setChecked(form.extras.*c.value);
}

void SarvelDunakApp::save_settings() const {
    const sarvel::FormSnapshot form = snapshot();
    QSettings settings;
    for (std::size_t i = 0; i < sarvel::FORM_FIELD_COUNT; ++i) {
        settings.setValue(settings_key(sarvel::FORM_FIELDS[i]), QString::fromStdString(form.texts[i]));
    }
    settings.setValue(QStringLiteral("forma/boja"), form.color_position);
    for (const ExtraEntry& e : extra_entries) {
        settings.setValue(settings_key(*e.field), QString::fromStdString(form.extras.*e.value));
    }
    for (const ExtraCheck& c : extra_checks) settings.setValue(settings_key(*c.field), form.extras.*c.value);
}

void SarvelDunakApp::load_settings() {
    // Values missing from the settings keep what the form shows.
    sarvel::FormSnapshot form = snapshot();
    const QSettings settings;
    const auto text = [&settings](const sarvel::FormField& f, std::string& value) {
        const QVariant v = settings.value(settings_key(f));
        if (v.isValid()) value = v.toString().toStdString();
    };
    for (std::size_t i = 0; i < sarvel::FORM_FIELD_COUNT; ++i) text(sarvel::FORM_FIELDS[i], form.texts[i]);
    const int colour = settings.value(QStringLiteral("forma/boja"), form.color_position).toInt();
    if (colour >= 0 && colour < color_combo->count()) form.color_position = colour;
    for (const ExtraEntry& e : extra_entries) text(*e.field, form.extras.*e.value);
    for (const ExtraCheck& c : extra_checks) {
        form.extras.*c.value = settings.value(settings_key(*c.field), false).toBool();
    }
    set_form(form);
}

void SarvelDunakApp::mark_field(const QString& label) {
    QLineEdit* entry = nullptr;
    for (std::size_t i = 0; i < sarvel::FORM_FIELD_COUNT; ++i) {
        if (label == QString::fromUtf8(sarvel::FORM_FIELDS[i].label)) entry = entries[i];
    }
    for (const ExtraEntry& e : extra_entries) {
        if (label == QString::fromUtf8(e.field->label)) entry = e.entry;
    }
    if (entry) entry->setStyleSheet(MARKED_STYLE);
}

void SarvelDunakApp::clear_marks() {
    for (QLineEdit* entry : entries) entry->setStyleSheet(QString());
    for (const ExtraEntry& e : extra_entries) e.entry->setStyleSheet(QString());
}
