#pragma once
// The form's side of the main window, built from the form's field tables: the
// ten fields (the file name with its "…" button), the colour, the extra
// outputs with their settings (each enabled only while its box is checked),
// the buttons with the progress bar, and the log area.
//
// The panel knows nothing of runs or of the view: its buttons and keys ask the
// window through FormActions, and the window reads the form as a snapshot,
// puts one into it, marks the field at fault and writes to the log.

#include <QString>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "run/form.h"
#include "run/processing_run.h"

class QCheckBox;
class QComboBox;
class QGridLayout;
class QHBoxLayout;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QVBoxLayout;
class QWidget;

// The joints combo holds each item's --joints word as item data (pinned,
// rigid, sistem); the semi-rigid item holds this one, and its word is the
// spring stiffness typed beside it.
inline const QString SEMI_RIGID_JOINTS = QStringLiteral("K");

// What the panel's buttons and keys ask of the window.
struct FormActions {
    std::function<void()> run;          // "Pokreni", Enter in a field, Ctrl+R
    std::function<void()> stop;         // "Prekini", Esc
    std::function<void()> explore;      // "Istraži"
    std::function<void()> browse;       // "…" beside the file name
    std::function<void()> open_folder;  // "Otvori folder"
};

class FormPanel {
public:
    // Builds the panel as a child of parent, its buttons calling actions and
    // its keys (Enter, Ctrl+R, Esc) installed on keys, the window they work in.
    FormPanel(QWidget* parent, QWidget* keys, FormActions actions);
    FormPanel(const FormPanel&) = delete;
    FormPanel& operator=(const FormPanel&) = delete;

    // The form as it stands now (main thread only).
    sarvel::FormSnapshot snapshot() const;
    // Puts a snapshot into the form (main thread only).
    void set_form(const sarvel::FormSnapshot& form);
    // The form's defaults, with no field marked ("Podrazumevane vrednosti", "Novi").
    void reset();

    // The form to and from QSettings; values missing there keep what the form shows.
    void save_settings() const;
    void load_settings();

    // Frames in red the entry of the field with this label (the label a
    // FieldError names); clear_marks takes every frame away.
    void mark_field(const QString& label);
    void clear_marks();

    // Appends msg and a line end to the log area and scrolls to its end.
    void log(const QString& msg);

    // The buttons and progress bar while a run goes on, as it moves on, and when it ends.
    void show_started();
    void show_progress(const sarvel::StageProgress& progress);
    void show_finished(bool ok);

    QWidget* panel = nullptr;
    // The ten fields in form order (FORM_FIELDS).
    std::array<QLineEdit*, sarvel::FORM_FIELD_COUNT> entries{};
    QComboBox* color_combo = nullptr;
    // Extra outputs, off at start: the fabrication pack with its settings
    // (enabled only while the pack or the book is checked) and the glTF model.
    QCheckBox* fabrication_check = nullptr;
    QLineEdit* length_tol_entry = nullptr;
    QLineEdit* angle_tol_entry = nullptr;
    QCheckBox* one_sided_check = nullptr;
    QLineEdit* strut_width_entry = nullptr;
    QLineEdit* hub_offset_entry = nullptr;
    QCheckBox* gltf_check = nullptr;
    // Every text field, check box and choice of the extra outputs, with the
    // member of ExtraOutputs it holds: the snapshot, the marks and the keys go
    // through these lists. The hub kind alone is read on its own, since its
    // semi-rigid item takes its word from the spring entry beside it.
    struct ExtraEntry {
        const sarvel::FormField* field;
        std::string& (*text)(sarvel::ExtraOutputs&);  // its text, as in EXTRA_VALUES
        QLineEdit* entry;
    };
    struct ExtraCheck {
        const sarvel::FormField* field;
        bool sarvel::ExtraOutputs::*value;
        QCheckBox* box;
    };
    // A choice, its option word as item data.
    struct ExtraCombo {
        const sarvel::FormField* field;
        std::string& (*text)(sarvel::ExtraOutputs&);
        QComboBox* combo;
    };
    std::vector<ExtraEntry> extra_entries;
    std::vector<ExtraCheck> extra_checks;
    std::vector<ExtraCombo> extra_combos;
    // The structural check, off at start, with its controls (enabled only
    // while it is checked): hub kind (zglobni, kruti, polukruti with the
    // spring K, iz sistema), supports, material, section and the loads.
    QCheckBox* structure_check = nullptr;
    QComboBox* hubs_combo = nullptr;
    QComboBox* hub_system_combo = nullptr;  // the connector system, its words as item data
    QLineEdit* spring_entry = nullptr;      // enabled only for semi-rigid hubs
    QComboBox* supports_combo = nullptr;
    QComboBox* material_combo = nullptr;
    QLineEdit* section_entry = nullptr;
    QLineEdit* gp_entry = nullptr;
    QLineEdit* sk_entry = nullptr;
    QLineEdit* qp_entry = nullptr;
    // The build book, off at start, with its paper, templates and the
    // material plan's settings (enabled only while it is checked).
    QCheckBox* book_check = nullptr;
    QComboBox* paper_combo = nullptr;
    QComboBox* templates_combo = nullptr;
    QPushButton* browse_button = nullptr;    // "…": choose the output file
    QPushButton* defaults_button = nullptr;  // "Podrazumevane vrednosti"
    QPushButton* run_button = nullptr;
    QPushButton* stop_button = nullptr;         // "Prekini", enabled only during a run
    QPushButton* explore_button = nullptr;      // "Istraži": the design explorer
    QPushButton* open_folder_button = nullptr;  // "Otvori folder"
    QProgressBar* progress_bar = nullptr;
    QPlainTextEdit* log_output = nullptr;
    QPushButton* clear_log_button = nullptr;  // "Očisti"

private:
    // The form's rows, each from grid row `row` on, leaving row after them.
    void add_field_rows(QGridLayout* grid, int& row);
    void add_colour_row(QGridLayout* grid, int& row);
    void add_extras_row(QGridLayout* grid, int& row);
    void add_pack_controls(QVBoxLayout* column, QWidget* parent);
    void add_structure_controls(QVBoxLayout* column, QWidget* parent);
    void add_book_controls(QVBoxLayout* column, QWidget* parent);
    // Enables the parts' settings while the pack or the book is checked, the
    // connector system while either or the structural check is.
    void connect_part_settings();
    // Puts a control into the lists above, with the member its field holds;
    // gives it back. Throws std::logic_error for a field no member holds.
    QLineEdit* hold_entry(QLineEdit* entry, const sarvel::FormField& f);
    QComboBox* hold_combo(QComboBox* combo, const sarvel::FormField& f);
    QCheckBox* hold_check(QCheckBox* box, const sarvel::FormField& f);
    // A held entry at the end of line, width characters wide, after its label
    // (the field's own when label is empty).
    QLineEdit* held_entry(QHBoxLayout* line, QWidget* parent, const sarvel::FormField& f, int width,
                          const QString& label = QString());
    void add_button_row(QGridLayout* grid, int& row);
    void add_log_area(QGridLayout* grid, int& row);
    // Enter in a field runs, an edit clears its mark; Ctrl+R and Esc on keys.
    void connect_keys(QWidget* keys);
    // Every text entry: the ten fields, the extras' and the spring's.
    std::vector<QLineEdit*> text_entries() const;

    FormActions actions_;
};
