#include "gui/form_panel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QObject>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QShortcut>
#include <QTextDocument>
#include <QVariant>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>
#include <functional>
#include <initializer_list>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "common/named_colors.h"
#include "fabrication/connector_system.h"
#include "plan/plan_options.h"

// The form laid out top to bottom in one grid: the ten fields, the colour, the
// extra outputs, the buttons with the progress bar, the log area and its
// button; and the form's values read from and put into the widgets,
// remembered between starts, and the red frame of a field at fault.

namespace {

const QString MARKED_STYLE = QStringLiteral("QLineEdit { border: 2px solid #d32f2f; }");

// The settings key of a form field: its batch option without the dashes.
QString settings_key(const sarvel::FormField& field) {
    return QStringLiteral("forma/") + QString::fromUtf8(field.option).remove(QLatin1Char('-'));
}

// A check box with the field's label and tooltip, at the end of line.
QCheckBox* add_check(QHBoxLayout* line, QWidget* parent, const sarvel::FormField& f) {
    auto* box = new QCheckBox(QString::fromUtf8(f.label), parent);
    box->setToolTip(QString::fromUtf8(f.tooltip));
    line->addWidget(box);
    return box;
}

// A text entry at the end of line holding the field's default, with its
// tooltip, width characters wide, after a label (none when label is empty).
QLineEdit* add_entry(QHBoxLayout* line, QWidget* parent, const QString& label, const sarvel::FormField& f, int width) {
    if (!label.isEmpty()) line->addWidget(new QLabel(label, parent));
    auto* entry = new QLineEdit(QString::fromUtf8(f.default_text), parent);
    entry->setToolTip(QString::fromUtf8(f.tooltip));
    entry->setMaximumWidth(entry->fontMetrics().horizontalAdvance(QLatin1Char('x')) * width);
    line->addWidget(entry);
    return entry;
}

// A choice at the end of line after the field's label; items: what the combo
// shows and the option's word for it, as item data; the field's default is
// chosen.
QComboBox* add_combo(QHBoxLayout* line, QWidget* parent, const sarvel::FormField& f,
                     const std::vector<std::pair<QString, QString>>& items) {
    line->addWidget(new QLabel(QString::fromUtf8(f.label), parent));
    auto* combo = new QComboBox(parent);
    for (const auto& [text, word] : items) combo->addItem(text, word);
    combo->setToolTip(QString::fromUtf8(f.tooltip));
    combo->setCurrentIndex(std::max(0, combo->findData(QString::fromUtf8(f.default_text))));
    line->addWidget(combo);
    return combo;
}

// Items whose text is their word.
template <typename Words>
std::vector<std::pair<QString, QString>> plain_items(const Words& words) {
    std::vector<std::pair<QString, QString>> items;
    for (const char* w : words) items.emplace_back(QString::fromUtf8(w), QString::fromUtf8(w));
    return items;
}

// The connector systems as the window names them, in the options' order.
std::vector<std::pair<QString, QString>> hub_system_items() {
    const std::map<std::string, const char*> names = {{"limovi", "limovi (čelik i trnovi, drvo)"},
                                                      {"stampani", "štampani, okrugli štap"},
                                                      {"stampani-kvadrat", "štampani, kvadratni štap"},
                                                      {"rucno", "ručno (odstupanje čvora)"}};
    std::vector<std::pair<QString, QString>> items;
    for (const char* word : sarvel::HUB_SYSTEM_WORDS) {
        const auto name = names.find(word);
        items.emplace_back(QString::fromUtf8(name != names.end() ? name->second : word), QString::fromUtf8(word));
    }
    return items;
}

// A line of the extras, indented under its check box when indent.
QHBoxLayout* add_line(QVBoxLayout* column, bool indent) {
    auto* line = new QHBoxLayout();
    if (indent) line->addSpacing(20);
    column->addLayout(line);
    return line;
}

// Widgets enabled only while the box is checked.
void enable_with(QCheckBox* check, const std::vector<QWidget*>& widgets) {
    for (QWidget* w : widgets) {
        w->setEnabled(check->isChecked());
        QObject::connect(check, &QCheckBox::toggled, w, &QWidget::setEnabled);
    }
}

// The member of ExtraOutputs that holds field f.
using TextOf = std::string& (*)(sarvel::ExtraOutputs&);
using SwitchOf = bool sarvel::ExtraOutputs::*;

TextOf text_of(const sarvel::FormField& f) {
    for (const sarvel::ExtraValue& v : sarvel::EXTRA_VALUES) {
        if (v.field == &f) return v.text;
    }
    throw std::logic_error(std::string("no extra value for ") + f.label);
}

SwitchOf switch_of(const sarvel::FormField& f) {
    for (const sarvel::ExtraSwitch& c : sarvel::EXTRA_SWITCHES) {
        if (c.field == &f) return c.member;
    }
    throw std::logic_error(std::string("no extra switch for ") + f.label);
}

}  // namespace

FormPanel::FormPanel(QWidget* parent, QWidget* keys, FormActions actions) : actions_(std::move(actions)) {
    panel = new QWidget(parent);
    auto* grid = new QGridLayout(panel);
    int row = 0;
    add_field_rows(grid, row);
    add_colour_row(grid, row);
    add_extras_row(grid, row);
    add_button_row(grid, row);
    const int log_row = row;
    add_log_area(grid, row);

    grid->setColumnStretch(0, 0);
    grid->setColumnStretch(1, 1);
    for (int r = 0; r <= row; ++r) grid->setRowStretch(r, 0);
    grid->setRowStretch(log_row, 1);
    connect_keys(keys);
}

void FormPanel::add_field_rows(QGridLayout* grid, int& row) {
    for (const auto& field : sarvel::FORM_FIELDS) {
        const QString label = QString::fromUtf8(field.label);
        auto* label_widget = new QLabel(label, panel);
        label_widget->setToolTip(QString::fromUtf8(field.tooltip));
        grid->addWidget(label_widget, row, 0, Qt::AlignLeft | Qt::AlignVCenter);
        auto* entry = new QLineEdit(QString::fromUtf8(field.default_text), panel);
        entry->setToolTip(QString::fromUtf8(field.tooltip));
        // Wide enough to show the default file name whole.
        entry->setMinimumWidth(entry->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 32);
        if (row == 0) {
            // The file name with its "…" button for a save dialog.
            auto* file_row = new QWidget(panel);
            auto* file_layout = new QHBoxLayout(file_row);
            file_layout->setContentsMargins(0, 0, 0, 0);
            entry->setParent(file_row);
            file_layout->addWidget(entry, 1);
            browse_button = new QPushButton(QStringLiteral("…"), file_row);
            browse_button->setToolTip(QStringLiteral("Izaberi fajl i folder za izlaz"));
            browse_button->setFixedWidth(browse_button->fontMetrics().horizontalAdvance(QStringLiteral("…")) * 4);
            QObject::connect(browse_button, &QPushButton::clicked, panel, [this] { actions_.browse(); });
            file_layout->addWidget(browse_button);
            grid->addWidget(file_row, row, 1);
        } else {
            grid->addWidget(entry, row, 1);
        }
        entries[static_cast<std::size_t>(row)] = entry;
        ++row;
    }
}

void FormPanel::add_colour_row(QGridLayout* grid, int& row) {
    grid->addWidget(new QLabel(QString::fromUtf8(sarvel::COLOR_LABEL), panel), row, 0,
                    Qt::AlignLeft | Qt::AlignVCenter);
    color_combo = new QComboBox(panel);
    color_combo->setEditable(false);
    for (const auto& c : sarvel::BOJE) color_combo->addItem(QString::fromUtf8(c.name));
    color_combo->setCurrentIndex(0);
    color_combo->setToolTip(QStringLiteral("Boja cevi u PLY modelu cevi"));
    grid->addWidget(color_combo, row, 1);
    ++row;
}

QLineEdit* FormPanel::hold_entry(QLineEdit* entry, const sarvel::FormField& f) {
    extra_entries.push_back({&f, text_of(f), entry});
    return entry;
}

QComboBox* FormPanel::hold_combo(QComboBox* combo, const sarvel::FormField& f) {
    extra_combos.push_back({&f, text_of(f), combo});
    return combo;
}

QCheckBox* FormPanel::hold_check(QCheckBox* box, const sarvel::FormField& f) {
    extra_checks.push_back({&f, switch_of(f), box});
    return box;
}

QLineEdit* FormPanel::held_entry(QHBoxLayout* line, QWidget* parent, const sarvel::FormField& f, int width,
                                 const QString& label) {
    return hold_entry(add_entry(line, parent, label.isEmpty() ? QString::fromUtf8(f.label) : label, f, width), f);
}

void FormPanel::add_extras_row(QGridLayout* grid, int& row) {
    // The extra outputs one under the other, each box with its settings on
    // lines of their own, so the form stays narrow enough for the view beside it.
    auto* extras_row = new QWidget(panel);
    auto* column = new QVBoxLayout(extras_row);
    column->setContentsMargins(0, 0, 0, 0);
    add_pack_controls(column, extras_row);
    QHBoxLayout* gltf_line = add_line(column, false);
    gltf_check = hold_check(add_check(gltf_line, extras_row, sarvel::GLTF_CHECK), sarvel::GLTF_CHECK);
    gltf_line->addStretch(1);
    add_structure_controls(column, extras_row);
    add_book_controls(column, extras_row);
    connect_part_settings();
    grid->addWidget(extras_row, row, 0, 1, 2);
    ++row;
}

void FormPanel::add_pack_controls(QVBoxLayout* column, QWidget* parent) {
    // The box with the two tolerances beside it, the panels' handedness, the
    // strut width and the hub offset under it, and the connector system on a
    // line of its own: it decides the cut lengths, the hub drawings and the
    // joints of the check.
    QHBoxLayout* first = add_line(column, false);
    fabrication_check = hold_check(add_check(first, parent, sarvel::FABRICATION_CHECK), sarvel::FABRICATION_CHECK);
    length_tol_entry = held_entry(first, parent, sarvel::LENGTH_TOL_FIELD, 10);
    angle_tol_entry = held_entry(first, parent, sarvel::ANGLE_TOL_FIELD, 10);
    first->addStretch(1);
    QHBoxLayout* second = add_line(column, true);
    one_sided_check = hold_check(add_check(second, parent, sarvel::ONE_SIDED_CHECK), sarvel::ONE_SIDED_CHECK);
    strut_width_entry = held_entry(second, parent, sarvel::STRUT_WIDTH_FIELD, 10);
    hub_offset_entry = held_entry(second, parent, sarvel::HUB_OFFSET_FIELD, 10);
    second->addStretch(1);
    QHBoxLayout* third = add_line(column, true);
    hub_system_combo = hold_combo(add_combo(third, parent, sarvel::HUBS_FIELD, hub_system_items()), sarvel::HUBS_FIELD);
    third->addStretch(1);
}

void FormPanel::add_structure_controls(QVBoxLayout* column, QWidget* parent) {
    // The box, the hubs and supports on one line; the material, section, the
    // loads and the check's limits under them; the nonlinear stability with
    // its target and imperfection on a third line. All are enabled while the
    // box is checked, the spring K only for semi-rigid hubs.
    QHBoxLayout* first = add_line(column, false);
    structure_check = hold_check(add_check(first, parent, sarvel::STRUCTURE_CHECK), sarvel::STRUCTURE_CHECK);
    hubs_combo = add_combo(first, parent, sarvel::JOINTS_FIELD,
                           {{QStringLiteral("zglobni"), QStringLiteral("pinned")},
                            {QStringLiteral("kruti"), QStringLiteral("rigid")},
                            {QStringLiteral("polukruti"), SEMI_RIGID_JOINTS},
                            {QStringLiteral("iz sistema"), QStringLiteral("sistem")}});
    spring_entry = add_entry(first, parent, QString(), sarvel::JOINTS_FIELD, 6);
    spring_entry->setText(QStringLiteral("10"));
    spring_entry->setToolTip(QStringLiteral("Krutost rotacionih opruga polukrutih čvorova K, u kNm/rad."));
    supports_combo = hold_combo(add_combo(first, parent, sarvel::SUPPORTS_FIELD,
                                          {{QStringLiteral("zglobni"), QStringLiteral("pinned")},
                                           {QStringLiteral("ukliješteni"), QStringLiteral("fixed")}}),
                                sarvel::SUPPORTS_FIELD);
    first->addStretch(1);

    QHBoxLayout* second = add_line(column, true);
    std::vector<QWidget*> controls{hubs_combo, supports_combo};
    material_combo = hold_combo(add_combo(second, parent, sarvel::MATERIAL_FIELD, plain_items(sarvel::MATERIAL_PRESETS)),
                                sarvel::MATERIAL_FIELD);
    controls.push_back(material_combo);
    const auto entry = [&](QHBoxLayout* line, const sarvel::FormField& f, int width, const QString& label = {}) {
        QLineEdit* held = held_entry(line, parent, f, width, label);
        controls.push_back(held);
        return held;
    };
    section_entry = entry(second, sarvel::SECTION_FIELD, 11);
    // The loads by their short names, their unit after them.
    gp_entry = entry(second, sarvel::GP_FIELD, 5, QStringLiteral("gp"));
    sk_entry = entry(second, sarvel::SK_FIELD, 5, QStringLiteral("sk"));
    qp_entry = entry(second, sarvel::QP_FIELD, 5, QStringLiteral("qp"));
    second->addWidget(new QLabel(QStringLiteral("kN/m²"), parent));
    entry(second, sarvel::CP_FIELD, 11);
    entry(second, sarvel::SERVICE_CLASS_FIELD, 4);
    entry(second, sarvel::DEFL_LIMIT_FIELD, 4);
    second->addStretch(1);

    QHBoxLayout* third = add_line(column, true);
    controls.push_back(hold_check(add_check(third, parent, sarvel::STABILITY_CHECK), sarvel::STABILITY_CHECK));
    entry(third, sarvel::STABILITY_TARGET_FIELD, 5);
    entry(third, sarvel::IMPERFECTION_FIELD, 5);
    third->addStretch(1);

    enable_with(structure_check, controls);
    const auto enable_spring = [this] {
        spring_entry->setEnabled(structure_check->isChecked() && hubs_combo->currentData() == SEMI_RIGID_JOINTS);
    };
    enable_spring();
    QObject::connect(structure_check, &QCheckBox::toggled, spring_entry, enable_spring);
    QObject::connect(hubs_combo, &QComboBox::currentIndexChanged, spring_entry, enable_spring);
}

void FormPanel::add_book_controls(QVBoxLayout* column, QWidget* parent) {
    // The box, the paper and the templates on one line, the material plan's
    // settings on the next; all enabled while it is checked.
    QHBoxLayout* first = add_line(column, false);
    book_check = hold_check(add_check(first, parent, sarvel::BOOK_CHECK), sarvel::BOOK_CHECK);
    paper_combo = hold_combo(add_combo(first, parent, sarvel::PAPER_FIELD, plain_items(sarvel::PAPER_WORDS)),
                             sarvel::PAPER_FIELD);
    templates_combo = hold_combo(
        add_combo(first, parent, sarvel::TEMPLATES_FIELD, plain_items(sarvel::TEMPLATE_WORDS)), sarvel::TEMPLATES_FIELD);
    first->addStretch(1);
    QHBoxLayout* second = add_line(column, true);
    std::vector<QWidget*> controls{paper_combo, templates_combo};
    for (const sarvel::FormField* f :
         {&sarvel::STOCK_FIELD, &sarvel::KERF_FIELD, &sarvel::SHEET_FIELD, &sarvel::GAP_FIELD, &sarvel::TRIM_FIELD}) {
        const int width = f == &sarvel::STOCK_FIELD ? 17 : f == &sarvel::SHEET_FIELD ? 11 : 5;
        controls.push_back(held_entry(second, parent, *f, width));
    }
    second->addStretch(1);
    enable_with(book_check, controls);
}

void FormPanel::connect_part_settings() {
    // The book is made of the fabrication pack's parts: their settings count
    // while either box is checked; the connector system counts for the
    // structural check too, and the hub offset only for the given system.
    const auto enable_parts = [this] {
        const bool on = fabrication_check->isChecked() || book_check->isChecked();
        for (QWidget* w : std::initializer_list<QWidget*>{length_tol_entry, angle_tol_entry, one_sided_check,
                                                          strut_width_entry}) {
            w->setEnabled(on);
        }
        hub_offset_entry->setEnabled(on && hub_system_combo->currentData().toString() == QStringLiteral("rucno"));
        hub_system_combo->setEnabled(on || structure_check->isChecked());
    };
    enable_parts();
    for (QCheckBox* box : {fabrication_check, book_check, structure_check}) {
        QObject::connect(box, &QCheckBox::toggled, panel, enable_parts);
    }
    QObject::connect(hub_system_combo, &QComboBox::currentIndexChanged, panel, enable_parts);
}

void FormPanel::add_button_row(QGridLayout* grid, int& row) {
    // The button sits centred across both columns with 10 pixels above and
    // below, "Prekini" beside it and the progress bar under them.
    auto* button_row = new QWidget(panel);
    auto* button_column = new QVBoxLayout(button_row);
    button_column->setContentsMargins(0, 10, 0, 10);
    auto* button_layout = new QHBoxLayout();
    button_column->addLayout(button_layout);
    const auto add_button = [&](const char* text, const char* tip, std::function<void()> pressed) {
        auto* button = new QPushButton(QString::fromUtf8(text), button_row);
        button->setToolTip(QString::fromUtf8(tip));
        QObject::connect(button, &QPushButton::clicked, panel, std::move(pressed));
        button_layout->addWidget(button);
        return button;
    };
    defaults_button = add_button("Podrazumevane vrednosti", "Vraća sva polja na početne vrednosti", [this] { reset(); });
    button_layout->addStretch(1);
    run_button = add_button("Pokreni", "Pokreće proračun (Enter, Ctrl+R)", [this] { actions_.run(); });
    stop_button = add_button("Prekini", "Zaustavlja proračun (Esc); fajl koji se upravo piše ostaje kakav je bio",
                             [this] { actions_.stop(); });
    stop_button->setEnabled(false);
    explore_button = add_button("Istraži", "Istražuje opsege polja i traži kupolu sa najmanje vrsta delova",
                                [this] { actions_.explore(); });
    button_layout->addStretch(1);
    open_folder_button =
        add_button("Otvori folder", "Otvara folder izlaznih fajlova", [this] { actions_.open_folder(); });
    progress_bar = new QProgressBar(button_row);
    progress_bar->setRange(0, 1);
    progress_bar->setValue(0);
    progress_bar->setTextVisible(true);
    progress_bar->setFormat(QString());
    button_column->addWidget(progress_bar);
    grid->addWidget(button_row, row, 0, 1, 2);
    ++row;
}

void FormPanel::add_log_area(QGridLayout* grid, int& row) {
    log_output = new QPlainTextEdit(panel);
    log_output->setReadOnly(true);
    log_output->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    log_output->setWordWrapMode(QTextOption::WordWrap);
    log_output->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    const int frame = 2 * log_output->frameWidth() + 2 * static_cast<int>(log_output->document()->documentMargin());
    log_output->setMinimumHeight(20 * log_output->fontMetrics().lineSpacing() + frame);
    grid->addWidget(log_output, row, 0, 1, 2);
    ++row;

    clear_log_button = new QPushButton(QStringLiteral("Očisti"), panel);
    clear_log_button->setToolTip(QStringLiteral("Briše sadržaj dnevnika"));
    QObject::connect(clear_log_button, &QPushButton::clicked, log_output, &QPlainTextEdit::clear);
    grid->addWidget(clear_log_button, row, 1, Qt::AlignRight);
}

void FormPanel::connect_keys(QWidget* keys) {
    // Enter in any field runs; a field marked as wrong is unmarked once edited.
    const auto watch_entry = [this](QLineEdit* entry) {
        QObject::connect(entry, &QLineEdit::returnPressed, panel, [this] { actions_.run(); });
        QObject::connect(entry, &QLineEdit::textEdited, entry, [entry] { entry->setStyleSheet(QString()); });
    };
    for (QLineEdit* entry : text_entries()) watch_entry(entry);

    auto* run_key = new QShortcut(QKeySequence(QStringLiteral("Ctrl+R")), keys);
    QObject::connect(run_key, &QShortcut::activated, keys, [this] { actions_.run(); });
    auto* stop_key = new QShortcut(QKeySequence(Qt::Key_Escape), keys);
    QObject::connect(stop_key, &QShortcut::activated, keys, [this] { actions_.stop(); });
}

sarvel::FormSnapshot FormPanel::snapshot() const {
    sarvel::FormSnapshot form;
    for (std::size_t i = 0; i < sarvel::FORM_FIELD_COUNT; ++i) {
        form.texts[i] = entries[i]->text().toStdString();
    }
    form.color_position = color_combo->currentIndex();
    for (const ExtraEntry& e : extra_entries) e.text(form.extras) = e.entry->text().toStdString();
    for (const ExtraCombo& c : extra_combos) c.text(form.extras) = c.combo->currentData().toString().toStdString();
    for (const ExtraCheck& c : extra_checks) form.extras.*c.value = c.box->isChecked();
    // Semi-rigid hubs are given by their spring stiffness.
    const QString joints = hubs_combo->currentData().toString();
    form.extras.structure_options.joints = (joints == SEMI_RIGID_JOINTS ? spring_entry->text() : joints).toStdString();
    return form;
}

void FormPanel::set_form(const sarvel::FormSnapshot& form) {
    for (std::size_t i = 0; i < sarvel::FORM_FIELD_COUNT; ++i) {
        entries[i]->setText(QString::fromStdString(form.texts[i]));
    }
    color_combo->setCurrentIndex(form.color_position);
    sarvel::ExtraOutputs extras = form.extras;  // the texts are handed out by reference
    for (const ExtraEntry& e : extra_entries) e.entry->setText(QString::fromStdString(e.text(extras)));
    for (const ExtraCheck& c : extra_checks) c.box->setChecked(form.extras.*c.value);
    for (const ExtraCombo& c : extra_combos) {
        // A word the list does not hold (limovi:3:16 from a design file or the
        // command line, or a misspelt one) gets an item of its own, so the
        // form keeps it and a run names it.
        const QString word = QString::fromStdString(c.text(extras)).trimmed();
        int item = c.combo->findData(word);
        if (item < 0 && !word.isEmpty()) {
            c.combo->addItem(word, word);
            item = c.combo->count() - 1;
        }
        if (item >= 0) c.combo->setCurrentIndex(item);
    }
    const QString joints = QString::fromStdString(form.extras.structure_options.joints);
    const int listed = hubs_combo->findData(joints);
    if (listed >= 0) {
        hubs_combo->setCurrentIndex(listed);
    } else {  // a spring stiffness K
        hubs_combo->setCurrentIndex(hubs_combo->findData(SEMI_RIGID_JOINTS));
        spring_entry->setText(joints);
    }
}

void FormPanel::save_settings() const {
    sarvel::FormSnapshot form = snapshot();
    QSettings settings;
    for (std::size_t i = 0; i < sarvel::FORM_FIELD_COUNT; ++i) {
        settings.setValue(settings_key(sarvel::FORM_FIELDS[i]), QString::fromStdString(form.texts[i]));
    }
    settings.setValue(QStringLiteral("forma/boja"), form.color_position);
    for (const sarvel::ExtraValue& v : sarvel::EXTRA_VALUES) {
        settings.setValue(settings_key(*v.field), QString::fromStdString(v.text(form.extras)));
    }
    for (const sarvel::ExtraSwitch& c : sarvel::EXTRA_SWITCHES) {
        settings.setValue(settings_key(*c.field), form.extras.*c.member);
    }
}

void FormPanel::load_settings() {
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
    for (const sarvel::ExtraValue& v : sarvel::EXTRA_VALUES) text(*v.field, v.text(form.extras));
    for (const sarvel::ExtraSwitch& c : sarvel::EXTRA_SWITCHES) {
        form.extras.*c.member = settings.value(settings_key(*c.field), false).toBool();
    }
    set_form(form);
}

std::vector<QLineEdit*> FormPanel::text_entries() const {
    std::vector<QLineEdit*> all(entries.begin(), entries.end());
    for (const ExtraEntry& e : extra_entries) all.push_back(e.entry);
    all.push_back(spring_entry);
    return all;
}

void FormPanel::mark_field(const QString& label) {
    QLineEdit* entry = nullptr;
    for (std::size_t i = 0; i < sarvel::FORM_FIELD_COUNT; ++i) {
        if (label == QString::fromUtf8(sarvel::FORM_FIELDS[i].label)) entry = entries[i];
    }
    for (const ExtraEntry& e : extra_entries) {
        if (label == QString::fromUtf8(e.field->label)) entry = e.entry;
    }
    if (label == QString::fromUtf8(sarvel::JOINTS_FIELD.label)) entry = spring_entry;
    if (entry) entry->setStyleSheet(MARKED_STYLE);
}

void FormPanel::clear_marks() {
    for (QLineEdit* entry : text_entries()) entry->setStyleSheet(QString());
}

void FormPanel::reset() {
    set_form(sarvel::default_form());
    clear_marks();
}

void FormPanel::log(const QString& msg) {
    log_output->moveCursor(QTextCursor::End);
    log_output->insertPlainText(msg + QLatin1Char('\n'));
    log_output->moveCursor(QTextCursor::End);
    log_output->ensureCursorVisible();
    log_output->verticalScrollBar()->setValue(log_output->verticalScrollBar()->maximum());
}

void FormPanel::show_started() {
    run_button->setText(QStringLiteral("Radi…"));
    stop_button->setEnabled(true);
    progress_bar->setRange(0, 1);
    progress_bar->setValue(0);
    progress_bar->setFormat(QStringLiteral("Počinje…"));
}

void FormPanel::show_progress(const sarvel::StageProgress& s) {
    // Two steps per stage: half way when it starts, whole when it ends.
    progress_bar->setRange(0, 2 * s.count);
    progress_bar->setValue(2 * s.stage + (s.finished ? 2 : 1));
    progress_bar->setFormat(QString::fromStdString(std::to_string(s.stage + 1) + "/" + std::to_string(s.count) +
                                                   ": " + s.name + " — %p%"));
}

void FormPanel::show_finished(bool ok) {
    run_button->setText(QStringLiteral("Pokreni"));
    stop_button->setEnabled(false);
    if (ok) {
        progress_bar->setValue(progress_bar->maximum());
        progress_bar->setFormat(QStringLiteral("Gotovo — %p%"));
    } else {
        progress_bar->setFormat(QStringLiteral("Prekinuto ili neuspelo"));
    }
}
