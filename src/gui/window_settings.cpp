/*
 * Carries the form between its widgets and QSettings, with a FormSnapshot as the common form of
 * both. snapshot gathers the widgets' values and save_settings stores them; load_settings lays the
 * stored values over a fresh snapshot and passes it to set_form, the same way a loaded design
 * takes. Window layout, colours and legend order have their own pair, save_view_settings and
 * load_view_settings. The camera is stored with them but read separately by remembered_camera,
 * because it is applied only once a dome is on view.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSettings>
#include <QVariant>
#include <QHeaderView>
#include <QSplitter>
#include <QTableWidget>
#include <QWidget>
#include <cmath>
#include <optional>

#include "gui/dome_view.h"
#include "gui/sarvel_dunak_app.h"
#include "gui/type_legend.h"

// The form's values: read from and put into the widgets, remembered between
// starts, and the red frame of a field at fault.

namespace {

const QString MARKED_STYLE = QStringLiteral("QLineEdit { border: 2px solid #d32f2f; }");

// The settings key of a form field: its batch option without the dashes.
QString settings_key(const sarvel::FormField& field) {
    // Every dash goes, inner ones too: "--abc-def" becomes "forma/abcdef". Options that differ
    // only in dashes would share a key, and renaming an option leaves its stored value behind.
    return QStringLiteral("forma/") + QString::fromUtf8(field.option).remove(QLatin1Char('-'));
}

}  // namespace

sarvel::StructureOptions SarvelDunakApp::structure_controls() const {
    sarvel::StructureOptions o;
    const QString joints = hubs_combo->currentData().toString();
    // The semi-rigid item's data is only a marker. The snapshot gets the typed stiffness in its
    // place, so joints holds either a fixed kind's name or the text of a stiffness.
    o.joints = (joints == SEMI_RIGID_JOINTS ? spring_entry->text() : joints).toStdString();
    o.supports = supports_combo->currentData().toString().toStdString();
    o.material = material_combo->currentData().toString().toStdString();
    o.section = section_entry->text().toStdString();
    o.gp = gp_entry->text().toStdString();
    o.sk = sk_entry->text().toStdString();
    o.qp = qp_entry->text().toStdString();
    return o;
}

// The reverse of structure_controls. Joints text that matches no item is taken as a stiffness:
// "250" selects the semi-rigid item and fills the spring entry, from which structure_controls
// reads "250" again.
void SarvelDunakApp::set_structure_controls(const sarvel::StructureOptions& o) {
    const int joints = hubs_combo->findData(QString::fromStdString(o.joints));
    if (joints >= 0) {
        hubs_combo->setCurrentIndex(joints);
    } else {  // a spring stiffness K
        hubs_combo->setCurrentIndex(hubs_combo->findData(SEMI_RIGID_JOINTS));
        spring_entry->setText(QString::fromStdString(o.joints));
    }
    const int supports = supports_combo->findData(QString::fromStdString(o.supports));
    // Unknown supports fall back to the first item, whereas an unknown material below leaves the
    // present choice alone.
    supports_combo->setCurrentIndex(supports >= 0 ? supports : 0);
    const int material = material_combo->findData(QString::fromStdString(o.material));
    if (material >= 0) material_combo->setCurrentIndex(material);
    section_entry->setText(QString::fromStdString(o.section));
    gp_entry->setText(QString::fromStdString(o.gp));
    sk_entry->setText(QString::fromStdString(o.sk));
    qp_entry->setText(QString::fromStdString(o.qp));
}

// Texts are taken as typed, with no check; parse_form is where they are judged.
sarvel::FormSnapshot SarvelDunakApp::snapshot() const {
    sarvel::FormSnapshot form;
    for (std::size_t i = 0; i < sarvel::FORM_FIELD_COUNT; ++i) {
        form.texts[i] = entries[i]->text().toStdString();
    }
    form.color_position = color_combo->currentIndex();
    form.extras.structure_options = structure_controls();
    // text() gives a reference into the snapshot's own extras, so this assignment fills in the
    // snapshot.
    for (const ExtraEntry& e : extra_entries) e.text(form.extras) = e.entry->text().toStdString();
    // Each check box carries a pointer to the bool member it stands for; set_form uses the same
    // pointer in the other direction.
    for (const ExtraCheck& c : extra_checks) form.extras.*c.value = c.box->isChecked();
    form.extras.plan_options.paper = paper_combo->currentText().toStdString();
    form.extras.hubs = hub_system_combo->currentData().toString().toStdString();
    form.extras.plan_options.templates = templates_combo->currentText().toStdString();
    return form;
}

void SarvelDunakApp::set_form(const sarvel::FormSnapshot& form) {
    for (std::size_t i = 0; i < sarvel::FORM_FIELD_COUNT; ++i) {
        entries[i]->setText(QString::fromStdString(form.texts[i]));
    }
    color_combo->setCurrentIndex(form.color_position);
    sarvel::ExtraOutputs extras = form.extras;  // the entries' texts are handed out by reference
    for (const ExtraEntry& e : extra_entries) e.entry->setText(QString::fromStdString(e.text(extras)));
    for (const ExtraCheck& c : extra_checks) c.box->setChecked(form.extras.*c.value);
    set_structure_controls(form.extras.structure_options);
    // findText gives -1 for a paper the list does not hold, and the present choice then stays.
    const int paper = paper_combo->findText(QString::fromStdString(form.extras.plan_options.paper));
    if (paper >= 0) paper_combo->setCurrentIndex(paper);
    // A system with its own parameters (limovi:3:16 from a design file or the
    // command line) gets an item of its own, so the form keeps it.
    const QString hubs = QString::fromStdString(form.extras.hubs).trimmed();
    // The new item gets the text as its data too, because snapshot reads the data and not the
    // label. Setting the same system again finds that item, so the list gains no duplicate. An
    // empty text changes nothing.
    int system = hub_system_combo->findData(hubs);
    if (system < 0 && !hubs.isEmpty()) {
        hub_system_combo->addItem(hubs, hubs);
        system = hub_system_combo->count() - 1;
    }
    if (system >= 0) hub_system_combo->setCurrentIndex(system);
    const int templates = templates_combo->findText(QString::fromStdString(form.extras.plan_options.templates));
    if (templates >= 0) templates_combo->setCurrentIndex(templates);
}

void SarvelDunakApp::save_settings() const {
    sarvel::FormSnapshot form = snapshot();
    QSettings settings;
    for (std::size_t i = 0; i < sarvel::FORM_FIELD_COUNT; ++i) {
        settings.setValue(settings_key(sarvel::FORM_FIELDS[i]), QString::fromStdString(form.texts[i]));
    }
    settings.setValue(QStringLiteral("forma/boja"), form.color_position);
    // text() needs extras it may refer into, which is why the snapshot above is a local copy that
    // is not const.
    for (const sarvel::ExtraValue& v : sarvel::EXTRA_VALUES) {
        settings.setValue(settings_key(*v.field), QString::fromStdString(v.text(form.extras)));
    }
    for (const sarvel::ExtraSwitch& c : sarvel::EXTRA_SWITCHES) {
        settings.setValue(settings_key(*c.field), form.extras.*c.member);
    }
}

void SarvelDunakApp::load_settings() {
    // Values missing from the settings keep what the form shows.
    sarvel::FormSnapshot form = snapshot();
    const QSettings settings;
    const auto text = [&settings](const sarvel::FormField& f, std::string& value) {
        // isValid tells a missing key from a stored empty text: the first keeps the form's value,
        // the second clears the field.
        const QVariant v = settings.value(settings_key(f));
        if (v.isValid()) value = v.toString().toStdString();
    };
    for (std::size_t i = 0; i < sarvel::FORM_FIELD_COUNT; ++i) text(sarvel::FORM_FIELDS[i], form.texts[i]);
    const int colour = settings.value(QStringLiteral("forma/boja"), form.color_position).toInt();
    // The index is accepted only if the list has it: with 5 colours, 0 to 4 pass and 5 keeps the
    // form's own choice.
    if (colour >= 0 && colour < color_combo->count()) form.color_position = colour;
    for (const sarvel::ExtraValue& v : sarvel::EXTRA_VALUES) text(*v.field, v.text(form.extras));
    for (const sarvel::ExtraSwitch& c : sarvel::EXTRA_SWITCHES) {
        form.extras.*c.member = settings.value(settings_key(*c.field), false).toBool();
    }
    // Applied in one go through set_form, so stored values get the same fallbacks for unknown
    // items as a design does.
    set_form(form);
}

// Finds the entry by its label, so the text must equal the field's label exactly. A label that
// matches none marks nothing, and the marks of earlier calls stay until clear_marks.
void SarvelDunakApp::mark_field(const QString& label) {
    QLineEdit* entry = nullptr;
    for (std::size_t i = 0; i < sarvel::FORM_FIELD_COUNT; ++i) {
        if (label == QString::fromUtf8(sarvel::FORM_FIELDS[i].label)) entry = entries[i];
    }
    for (const ExtraEntry& e : extra_entries) {
        if (label == QString::fromUtf8(e.field->label)) entry = e.entry;
    }
    if (label == QString::fromUtf8(sarvel::JOINTS_FIELD.label)) entry = spring_entry;
    if (label == QString::fromUtf8(sarvel::SECTION_FIELD.label)) entry = section_entry;
    if (label == QString::fromUtf8(sarvel::GP_FIELD.label)) entry = gp_entry;
    if (label == QString::fromUtf8(sarvel::SK_FIELD.label)) entry = sk_entry;
    if (label == QString::fromUtf8(sarvel::QP_FIELD.label)) entry = qp_entry;
    if (entry) entry->setStyleSheet(MARKED_STYLE);
}

// Has to reach each entry that mark_field can mark, or a red frame would outlast the correction.
// An empty style sheet gives the entry its normal look back.
void SarvelDunakApp::clear_marks() {
    for (QLineEdit* entry : entries) entry->setStyleSheet(QString());
    for (const ExtraEntry& e : extra_entries) e.entry->setStyleSheet(QString());
    for (QLineEdit* entry : structure_entries()) entry->setStyleSheet(QString());
}

void SarvelDunakApp::save_view_settings() const {
    QSettings settings;
    settings.setValue(QStringLiteral("prozor/geometrija"), root->saveGeometry());
    settings.setValue(QStringLiteral("prozor/razdelnik"), splitter->saveState());
    const sarvel::view::Camera& c = view->camera();
    // Eight numbers without names: remembered_camera reads them by position and checks their
    // count, so a change of order or number must be made in both places.
    settings.setValue(QStringLiteral("prikaz/kamera"),
                      QVariantList{c.azimuth, c.elevation, c.target.x, c.target.y, c.target.z, c.scale, c.pan_x, c.pan_y});
    settings.setValue(QStringLiteral("prikaz/boje"), static_cast<int>(view->colour_mode()));
    settings.setValue(QStringLiteral("prikaz/zicani"), view->wireframe());
    settings.setValue(QStringLiteral("legenda/kolona"), legend->horizontalHeader()->sortIndicatorSection());
    settings.setValue(QStringLiteral("legenda/redosled"), static_cast<int>(legend->horizontalHeader()->sortIndicatorOrder()));
    settings.setValue(QStringLiteral("dizajn/poslednji"), last_design);
}

// Needs the view side already built, since it works on its actions, legend and splitter. Missing
// or unusable values leave a default or the present state.
void SarvelDunakApp::load_view_settings() {
    const QSettings settings;
    if (const QVariant v = settings.value(QStringLiteral("prozor/geometrija")); v.isValid()) {
        root->restoreGeometry(v.toByteArray());
    }
    if (const QVariant v = settings.value(QStringLiteral("prozor/razdelnik")); v.isValid()) {
        splitter->restoreState(v.toByteArray());
    }
    const int mode = settings.value(QStringLiteral("prikaz/boje"), 0).toInt();
    // The number is cast to the enum below, so it is first held to the range of the existing
    // colour actions.
    if (mode >= 0 && mode < static_cast<int>(colour_actions.size())) {
        set_colour_mode(static_cast<sarvel::view::ColourMode>(mode));
    }
    // Goes through the action rather than the view: a change of its checked state emits toggled,
    // which create_view_side connects to set_wireframe, so button and view agree.
    wireframe_action->setChecked(settings.value(QStringLiteral("prikaz/zicani"), false).toBool());
    const int column = settings.value(QStringLiteral("legenda/kolona"), legend_type).toInt();
    const int order = settings.value(QStringLiteral("legenda/redosled"), 0).toInt();
    if (column >= 0 && column < legend_columns) {
        // Qt stores ascending as 0 and descending as 1; any number other than 1 is read as
        // ascending.
        legend->sortByColumn(column, order == 1 ? Qt::DescendingOrder : Qt::AscendingOrder);
    }
    last_design = settings.value(QStringLiteral("dizajn/poslednji")).toString();
}

std::optional<sarvel::view::Camera> SarvelDunakApp::remembered_camera() {
    const QVariantList v = QSettings().value(QStringLiteral("prikaz/kamera")).toList();
    // Covers a missing key as well, which gives an empty list.
    if (v.size() != 8) return std::nullopt;
    sarvel::view::Camera c;
    c.azimuth = v[0].toDouble();
    c.elevation = v[1].toDouble();
    c.target = {v[2].toDouble(), v[3].toDouble(), v[4].toDouble()};
    c.scale = v[5].toDouble();
    c.pan_x = v[6].toDouble();
    c.pan_y = v[7].toDouble();
    // Written as a negated comparison so that NaN is refused too, since NaN > 0 is false; isfinite
    // then refuses infinity. An unreadable number converts to 0 and is refused here as well.
    if (!(c.scale > 0.0) || !std::isfinite(c.scale)) return std::nullopt;
    return c;
}
