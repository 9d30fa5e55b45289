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
#include <string>
#include <utility>

#include "common/named_colors.h"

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

// An extra output's check box opening a line of its settings, with a second
// line under it.
struct CheckedLines {
    QCheckBox* check;
    QHBoxLayout* first;
    QHBoxLayout* second;
};

CheckedLines add_checked_lines(QVBoxLayout* column, QWidget* parent, const sarvel::FormField& box) {
    CheckedLines lines{new QCheckBox(QString::fromUtf8(box.label), parent), new QHBoxLayout(), new QHBoxLayout()};
    column->addLayout(lines.first);
    column->addLayout(lines.second);
    lines.check->setToolTip(QString::fromUtf8(box.tooltip));
    lines.first->addWidget(lines.check);
    return lines;
}

// A setting enabled only while its box is checked.
void enable_with(QCheckBox* check, QWidget* w) {
    w->setEnabled(check->isChecked());
    QObject::connect(check, &QCheckBox::toggled, w, &QWidget::setEnabled);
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

void FormPanel::add_extras_row(QGridLayout* grid, int& row) {
    // Extra outputs: check boxes, and the fabrication pack's tolerances beside its box.
    // The structural check's controls take two more lines of the same row.
    auto* extras_row = new QWidget(panel);
    auto* extras_column = new QVBoxLayout(extras_row);
    extras_column->setContentsMargins(0, 0, 0, 0);
    auto* extras_layout = new QHBoxLayout();
    extras_column->addLayout(extras_layout);
    fabrication_check = new QCheckBox(QString::fromUtf8(sarvel::FABRICATION_CHECK.label), extras_row);
    fabrication_check->setToolTip(QString::fromUtf8(sarvel::FABRICATION_CHECK.tooltip));
    extras_layout->addWidget(fabrication_check);
    // The pack's own settings on a second line under its box, the glTF
    // model on a third, so the form stays narrow enough for the view beside it.
    auto* pack_layout = new QHBoxLayout();
    pack_layout->addSpacing(20);
    extras_column->addLayout(pack_layout);
    // The connector system on a line of its own under the pack's settings: it
    // decides the cut lengths, the hub drawings and the joints of the check.
    auto* system_layout = new QHBoxLayout();
    system_layout->addSpacing(20);
    extras_column->addLayout(system_layout);
    auto* gltf_layout = new QHBoxLayout();
    extras_column->addLayout(gltf_layout);
    const auto add_tolerance = [&](QHBoxLayout* line, const sarvel::FormField& f) {
        line->addWidget(new QLabel(QString::fromUtf8(f.label), extras_row));
        auto* entry = new QLineEdit(QString::fromUtf8(f.default_text), extras_row);
        entry->setToolTip(QString::fromUtf8(f.tooltip));
        entry->setMaximumWidth(entry->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 10);
        entry->setEnabled(false);
        QObject::connect(fabrication_check, &QCheckBox::toggled, entry, &QLineEdit::setEnabled);
        line->addWidget(entry);
        return entry;
    };
    length_tol_entry = add_tolerance(extras_layout, sarvel::LENGTH_TOL_FIELD);
    angle_tol_entry = add_tolerance(extras_layout, sarvel::ANGLE_TOL_FIELD);
    extras_layout->addStretch(1);
    one_sided_check = new QCheckBox(QString::fromUtf8(sarvel::ONE_SIDED_CHECK.label), extras_row);
    one_sided_check->setToolTip(QString::fromUtf8(sarvel::ONE_SIDED_CHECK.tooltip));
    one_sided_check->setEnabled(false);
    QObject::connect(fabrication_check, &QCheckBox::toggled, one_sided_check, &QCheckBox::setEnabled);
    pack_layout->addWidget(one_sided_check);
    strut_width_entry = add_tolerance(pack_layout, sarvel::STRUT_WIDTH_FIELD);
    hub_offset_entry = add_tolerance(pack_layout, sarvel::HUB_OFFSET_FIELD);
    pack_layout->addStretch(1);
    system_layout->addWidget(new QLabel(QString::fromUtf8(sarvel::HUBS_FIELD.label), extras_row));
    hub_system_combo = new QComboBox(extras_row);
    for (const auto& [word, text] : {std::pair{"limovi", "limovi (čelik i trnovi, drvo)"},
                                     std::pair{"stampani", "štampani, okrugli štap"},
                                     std::pair{"stampani-kvadrat", "štampani, kvadratni štap"},
                                     std::pair{"rucno", "ručno (odstupanje čvora)"}}) {
        hub_system_combo->addItem(QString::fromUtf8(text), QString::fromUtf8(word));
    }
    hub_system_combo->setToolTip(QString::fromUtf8(sarvel::HUBS_FIELD.tooltip));
    hub_system_combo->setEnabled(false);
    system_layout->addWidget(hub_system_combo);
    system_layout->addStretch(1);
    gltf_check = new QCheckBox(QString::fromUtf8(sarvel::GLTF_CHECK.label), extras_row);
    gltf_check->setToolTip(QString::fromUtf8(sarvel::GLTF_CHECK.tooltip));
    gltf_layout->addWidget(gltf_check);
    gltf_layout->addStretch(1);
    using sarvel::ExtraOutputs;
    const auto entry_of = [](const sarvel::FormField& f, QLineEdit* entry) {
        for (const sarvel::ExtraValue& v : sarvel::EXTRA_VALUES) {
            if (v.field == &f) return ExtraEntry{&f, v.text, entry};
        }
        return ExtraEntry{&f, nullptr, entry};
    };
    extra_entries = {entry_of(sarvel::LENGTH_TOL_FIELD, length_tol_entry),
                     entry_of(sarvel::ANGLE_TOL_FIELD, angle_tol_entry),
                     entry_of(sarvel::STRUT_WIDTH_FIELD, strut_width_entry),
                     entry_of(sarvel::HUB_OFFSET_FIELD, hub_offset_entry)};
    extra_checks = {{&sarvel::FABRICATION_CHECK, &ExtraOutputs::fabrication, fabrication_check},
                    {&sarvel::ONE_SIDED_CHECK, &ExtraOutputs::one_sided, one_sided_check},
                    {&sarvel::GLTF_CHECK, &ExtraOutputs::gltf, gltf_check}};
    add_structure_controls(extras_column, extras_row);
    extra_checks.push_back({&sarvel::STRUCTURE_CHECK, &sarvel::ExtraOutputs::structure, structure_check});
    add_book_controls(extras_column, extras_row);
    grid->addWidget(extras_row, row, 0, 1, 2);
    ++row;
}

void FormPanel::add_structure_controls(QVBoxLayout* column, QWidget* parent) {
    // The check box, the hubs and supports on one line, the material, section
    // and the three loads under them; all enabled while it is checked.
    const CheckedLines lines = add_checked_lines(column, parent, sarvel::STRUCTURE_CHECK);
    structure_check = lines.check;
    QHBoxLayout* first = lines.first;
    QHBoxLayout* second = lines.second;
    const auto enable_with_check = [this](QWidget* w) { enable_with(structure_check, w); };
    // items: what the combo shows and the option's word for it, as item data.
    const auto add_combo = [&](QHBoxLayout* line, const sarvel::FormField& f,
                               const std::vector<std::pair<QString, QString>>& items) {
        line->addWidget(new QLabel(QString::fromUtf8(f.label), parent));
        auto* combo = new QComboBox(parent);
        for (const auto& [text, word] : items) combo->addItem(text, word);
        combo->setToolTip(QString::fromUtf8(f.tooltip));
        enable_with_check(combo);
        line->addWidget(combo);
        return combo;
    };
    // label: what the window shows (the loads by their short names).
    const auto add_entry = [&](QHBoxLayout* line, const QString& label, const QString& text, const QString& tip,
                               int width) {
        if (!label.isEmpty()) line->addWidget(new QLabel(label, parent));
        auto* entry = new QLineEdit(text, parent);
        entry->setToolTip(tip);
        entry->setMaximumWidth(entry->fontMetrics().horizontalAdvance(QLatin1Char('x')) * width);
        enable_with_check(entry);
        line->addWidget(entry);
        return entry;
    };
    hubs_combo = add_combo(first, sarvel::JOINTS_FIELD,
                           {{QStringLiteral("zglobni"), QStringLiteral("pinned")},
                            {QStringLiteral("kruti"), QStringLiteral("rigid")},
                            {QStringLiteral("polukruti"), SEMI_RIGID_JOINTS},
                            {QStringLiteral("iz sistema"), QStringLiteral("sistem")}});
    hubs_combo->setCurrentIndex(hubs_combo->findData(QString::fromStdString(sarvel::StructureOptions{}.joints)));
    spring_entry = add_entry(first, QString(), QStringLiteral("10"),
                             QStringLiteral("Krutost rotacionih opruga polukrutih čvorova K, u kNm/rad."), 6);
    const auto enable_spring = [this] {
        spring_entry->setEnabled(structure_check->isChecked() && hubs_combo->currentData() == SEMI_RIGID_JOINTS);
    };
    QObject::connect(structure_check, &QCheckBox::toggled, spring_entry, enable_spring);
    QObject::connect(hubs_combo, &QComboBox::currentIndexChanged, spring_entry, enable_spring);
    supports_combo = add_combo(first, sarvel::SUPPORTS_FIELD,
                               {{QStringLiteral("zglobni"), QStringLiteral("pinned")},
                                {QStringLiteral("ukliješteni"), QStringLiteral("fixed")}});
    first->addStretch(1);
    // The material, section and loads on the second line, indented under the box.
    second->addSpacing(20);
    std::vector<std::pair<QString, QString>> materials;
    for (const char* preset : sarvel::MATERIAL_PRESETS) materials.emplace_back(preset, preset);
    material_combo = add_combo(second, sarvel::MATERIAL_FIELD, materials);
    const QString default_material = QString::fromStdString(sarvel::StructureOptions{}.material);
    material_combo->setCurrentIndex(material_combo->findData(default_material));
    const auto field_entry = [&](const sarvel::FormField& f, const QString& label, int width) {
        return add_entry(second, label, QString::fromUtf8(f.default_text), QString::fromUtf8(f.tooltip), width);
    };
    section_entry = field_entry(sarvel::SECTION_FIELD, QString::fromUtf8(sarvel::SECTION_FIELD.label), 11);
    gp_entry = field_entry(sarvel::GP_FIELD, QStringLiteral("gp"), 5);
    sk_entry = field_entry(sarvel::SK_FIELD, QStringLiteral("sk"), 5);
    qp_entry = field_entry(sarvel::QP_FIELD, QStringLiteral("qp"), 5);
    second->addWidget(new QLabel(QStringLiteral("kN/m²"), parent));
    // The wind pattern, the service class and the deflection limit travel
    // with the other valued extras.
    for (const sarvel::ExtraValue& v : sarvel::EXTRA_VALUES) {
        const sarvel::FormField* f = v.field;
        if (f != &sarvel::CP_FIELD && f != &sarvel::SERVICE_CLASS_FIELD && f != &sarvel::DEFL_LIMIT_FIELD) continue;
        QLineEdit* entry = field_entry(*f, QString::fromUtf8(f->label), f == &sarvel::CP_FIELD ? 11 : 4);
        extra_entries.push_back({f, v.text, entry});
    }
    second->addStretch(1);
    // The nonlinear stability check with its target and imperfection on a
    // third line, indented under the box.
    auto* third = new QHBoxLayout();
    third->addSpacing(20);
    auto* stability_check = new QCheckBox(QString::fromUtf8(sarvel::STABILITY_CHECK.label), parent);
    stability_check->setToolTip(QString::fromUtf8(sarvel::STABILITY_CHECK.tooltip));
    enable_with_check(stability_check);
    third->addWidget(stability_check);
    for (const sarvel::ExtraValue& v : sarvel::EXTRA_VALUES) {
        const sarvel::FormField* f = v.field;
        if (f != &sarvel::STABILITY_TARGET_FIELD && f != &sarvel::IMPERFECTION_FIELD) continue;
        extra_entries.push_back({f, v.text,
                                 add_entry(third, QString::fromUtf8(f->label), QString::fromUtf8(f->default_text),
                                           QString::fromUtf8(f->tooltip), 5)});
    }
    third->addStretch(1);
    column->addLayout(third);
    extra_checks.push_back({&sarvel::STABILITY_CHECK, &sarvel::ExtraOutputs::stability, stability_check});
}

void FormPanel::add_book_controls(QVBoxLayout* column, QWidget* parent) {
    // The check box and the paper on one line, the material plan's settings
    // on the next, indented under the box; all enabled while it is checked.
    const CheckedLines lines = add_checked_lines(column, parent, sarvel::BOOK_CHECK);
    book_check = lines.check;
    QHBoxLayout* first = lines.first;
    QHBoxLayout* second = lines.second;
    const auto enable_with_check = [this](QWidget* w) { enable_with(book_check, w); };
    first->addWidget(new QLabel(QString::fromUtf8(sarvel::PAPER_FIELD.label), parent));
    paper_combo = new QComboBox(parent);
    paper_combo->addItems({QStringLiteral("A4"), QStringLiteral("A3"), QStringLiteral("Letter")});
    paper_combo->setToolTip(QString::fromUtf8(sarvel::PAPER_FIELD.tooltip));
    enable_with_check(paper_combo);
    first->addWidget(paper_combo);
    first->addWidget(new QLabel(QString::fromUtf8(sarvel::TEMPLATES_FIELD.label), parent));
    templates_combo = new QComboBox(parent);
    templates_combo->addItems({QStringLiteral("auto"), QStringLiteral("all"), QStringLiteral("none")});
    templates_combo->setToolTip(QString::fromUtf8(sarvel::TEMPLATES_FIELD.tooltip));
    enable_with_check(templates_combo);
    first->addWidget(templates_combo);
    first->addStretch(1);
    second->addSpacing(20);
    using sarvel::ExtraOutputs;
    const auto add_entry = [&](const sarvel::FormField& f, std::string& (*text)(ExtraOutputs&), int width) {
        second->addWidget(new QLabel(QString::fromUtf8(f.label), parent));
        auto* entry = new QLineEdit(QString::fromUtf8(f.default_text), parent);
        entry->setToolTip(QString::fromUtf8(f.tooltip));
        entry->setMaximumWidth(entry->fontMetrics().horizontalAdvance(QLatin1Char('x')) * width);
        enable_with_check(entry);
        second->addWidget(entry);
        extra_entries.push_back({&f, text, entry});
    };
    for (const sarvel::ExtraValue& v : sarvel::EXTRA_VALUES) {
        const sarvel::FormField* f = v.field;
        if (f == &sarvel::PAPER_FIELD) continue;
        if (f == &sarvel::STOCK_FIELD || f == &sarvel::KERF_FIELD || f == &sarvel::SHEET_FIELD ||
            f == &sarvel::GAP_FIELD || f == &sarvel::TRIM_FIELD) {
            add_entry(*f, v.text, f == &sarvel::STOCK_FIELD ? 17 : f == &sarvel::SHEET_FIELD ? 11 : 5);
        }
    }
    second->addStretch(1);
    extra_checks.push_back({&sarvel::BOOK_CHECK, &ExtraOutputs::book, book_check});
    // The book is made of the fabrication pack's parts: their settings count
    // while either box is checked; the connector system counts for the
    // structural check too, and the hub offset only for the given system.
    const auto enable_pack = [this] {
        const bool on = fabrication_check->isChecked() || book_check->isChecked();
        for (QWidget* w : std::initializer_list<QWidget*>{length_tol_entry, angle_tol_entry, one_sided_check,
                                                          strut_width_entry}) {
            w->setEnabled(on);
        }
        hub_offset_entry->setEnabled(on && hub_system_combo->currentData().toString() == QStringLiteral("rucno"));
        hub_system_combo->setEnabled(on || structure_check->isChecked());
    };
    QObject::connect(book_check, &QCheckBox::toggled, panel, enable_pack);
    QObject::connect(fabrication_check, &QCheckBox::toggled, panel, enable_pack);
    QObject::connect(structure_check, &QCheckBox::toggled, panel, enable_pack);
    QObject::connect(hub_system_combo, &QComboBox::currentIndexChanged, panel, enable_pack);
}

void FormPanel::add_button_row(QGridLayout* grid, int& row) {
    // The button sits centred across both columns with 10 pixels above and
    // below, "Prekini" beside it and the progress bar under them.
    auto* button_row = new QWidget(panel);
    auto* button_column = new QVBoxLayout(button_row);
    button_column->setContentsMargins(0, 10, 0, 10);
    auto* button_layout = new QHBoxLayout();
    button_column->addLayout(button_layout);
    defaults_button = new QPushButton(QStringLiteral("Podrazumevane vrednosti"), button_row);
    defaults_button->setToolTip(QStringLiteral("Vraća sva polja na početne vrednosti"));
    QObject::connect(defaults_button, &QPushButton::clicked, panel, [this] {
reset(); });
    button_layout->addWidget(defaults_button);
    button_layout->addStretch(1);
    run_button = new QPushButton(QStringLiteral("Pokreni"), button_row);
    run_button->setToolTip(QStringLiteral("Pokreće proračun (Enter, Ctrl+R)"));
    QObject::connect(run_button, &QPushButton::clicked, panel, [this] { actions_.run(); });
    button_layout->addWidget(run_button);
    stop_button = new QPushButton(QStringLiteral("Prekini"), button_row);
    stop_button->setToolTip(QStringLiteral("Zaustavlja proračun (Esc); fajl koji se upravo piše ostaje kakav je bio"));
    stop_button->setEnabled(false);
    QObject::connect(stop_button, &QPushButton::clicked, panel, [this] { actions_.stop(); });
    button_layout->addWidget(stop_button);
    explore_button = new QPushButton(QStringLiteral("Istraži"), button_row);
    explore_button->setToolTip(
        QStringLiteral("Istražuje opsege polja i traži kupolu sa najmanje vrsta delova"));
    QObject::connect(explore_button, &QPushButton::clicked, panel, [this] { actions_.explore(); });
    button_layout->addWidget(explore_button);
    button_layout->addStretch(1);
    open_folder_button = new QPushButton(QStringLiteral("Otvori folder"), button_row);
    open_folder_button->setToolTip(QStringLiteral("Otvara folder izlaznih fajlova"));
    QObject::connect(open_folder_button, &QPushButton::clicked, panel, [this] { actions_.open_folder(); });
    button_layout->addWidget(open_folder_button);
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
    for (QLineEdit* entry : entries) watch_entry(entry);
    for (const ExtraEntry& e : extra_entries) watch_entry(e.entry);
    for (QLineEdit* entry : structure_entries()) watch_entry(entry);

    auto* run_key = new QShortcut(QKeySequence(QStringLiteral("Ctrl+R")), keys);
    QObject::connect(run_key, &QShortcut::activated, keys, [this] { actions_.run(); });
    auto* stop_key = new QShortcut(QKeySequence(Qt::Key_Escape), keys);
    QObject::connect(stop_key, &QShortcut::activated, keys, [this] { actions_.stop(); });
}

sarvel::StructureOptions FormPanel::structure_controls() const {
    sarvel::StructureOptions o;
    const QString joints = hubs_combo->currentData().toString();
    o.joints = (joints == SEMI_RIGID_JOINTS ? spring_entry->text() : joints).toStdString();
    o.supports = supports_combo->currentData().toString().toStdString();
    o.material = material_combo->currentData().toString().toStdString();
    o.section = section_entry->text().toStdString();
    o.gp = gp_entry->text().toStdString();
    o.sk = sk_entry->text().toStdString();
    o.qp = qp_entry->text().toStdString();
    return o;
}

void FormPanel::set_structure_controls(const sarvel::StructureOptions& o) {
    const int joints = hubs_combo->findData(QString::fromStdString(o.joints));
    if (joints >= 0) {
        hubs_combo->setCurrentIndex(joints);
    } else {  // a spring stiffness K
        hubs_combo->setCurrentIndex(hubs_combo->findData(SEMI_RIGID_JOINTS));
        spring_entry->setText(QString::fromStdString(o.joints));
    }
    const int supports = supports_combo->findData(QString::fromStdString(o.supports));
    supports_combo->setCurrentIndex(supports >= 0 ? supports : 0);
    const int material = material_combo->findData(QString::fromStdString(o.material));
    if (material >= 0) material_combo->setCurrentIndex(material);
    section_entry->setText(QString::fromStdString(o.section));
    gp_entry->setText(QString::fromStdString(o.gp));
    sk_entry->setText(QString::fromStdString(o.sk));
    qp_entry->setText(QString::fromStdString(o.qp));
}

sarvel::FormSnapshot FormPanel::snapshot() const {
    sarvel::FormSnapshot form;
    for (std::size_t i = 0; i < sarvel::FORM_FIELD_COUNT; ++i) {
        form.texts[i] = entries[i]->text().toStdString();
    }
    form.color_position = color_combo->currentIndex();
    form.extras.structure_options = structure_controls();
    for (const ExtraEntry& e : extra_entries) e.text(form.extras) = e.entry->text().toStdString();
    for (const ExtraCheck& c : extra_checks) form.extras.*c.value = c.box->isChecked();
    form.extras.plan_options.paper = paper_combo->currentText().toStdString();
    form.extras.hubs = hub_system_combo->currentData().toString().toStdString();
    form.extras.plan_options.templates = templates_combo->currentText().toStdString();
    return form;
}

void FormPanel::set_form(const sarvel::FormSnapshot& form) {
    for (std::size_t i = 0; i < sarvel::FORM_FIELD_COUNT; ++i) {
        entries[i]->setText(QString::fromStdString(form.texts[i]));
    }
    color_combo->setCurrentIndex(form.color_position);
    sarvel::ExtraOutputs extras = form.extras;  // the entries' texts are handed out by reference
    for (const ExtraEntry& e : extra_entries) e.entry->setText(QString::fromStdString(e.text(extras)));
    for (const ExtraCheck& c : extra_checks) c.box->setChecked(form.extras.*c.value);
    set_structure_controls(form.extras.structure_options);
    const int paper = paper_combo->findText(QString::fromStdString(form.extras.plan_options.paper));
    if (paper >= 0) paper_combo->setCurrentIndex(paper);
    // A system with its own parameters (limovi:3:16 from a design file or the
    // command line) gets an item of its own, so the form keeps it.
    const QString hubs = QString::fromStdString(form.extras.hubs).trimmed();
    int system = hub_system_combo->findData(hubs);
    if (system < 0 && !hubs.isEmpty()) {
        hub_system_combo->addItem(hubs, hubs);
        system = hub_system_combo->count() - 1;
    }
    if (system >= 0) hub_system_combo->setCurrentIndex(system);
    const int templates = templates_combo->findText(QString::fromStdString(form.extras.plan_options.templates));
    if (templates >= 0) templates_combo->setCurrentIndex(templates);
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

void FormPanel::mark_field(const QString& label) {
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

void FormPanel::clear_marks() {
    for (QLineEdit* entry : entries) entry->setStyleSheet(QString());
    for (const ExtraEntry& e : extra_entries) e.entry->setStyleSheet(QString());
    for (QLineEdit* entry : structure_entries()) entry->setStyleSheet(QString());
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
