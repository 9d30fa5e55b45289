#pragma once
// The form shared by the window and the batch command: the ten fields with
// their labels and default texts, and a snapshot of what the user entered.

#include <array>
#include <cstdint>
#include <string>
#include <utility>

namespace sarvel {

struct FormField {
    const char* label;         // label text in the window (UTF-8)
    const char* default_text;  // initial text of the field
    const char* option;        // batch command option
};

inline constexpr std::size_t FORM_FIELD_COUNT = 10;

inline constexpr std::array<FormField, FORM_FIELD_COUNT> FORM_FIELDS = {{
    {"Naziv izlaznog fajla [.obj]", "sarvel_dunak_ellipse.obj", "--file"},
    {"Broj spirala (n)", "12", "--n"},
    {"Broj segmenata po spirali (segs)", "12", "--segs"},
    {"Visina kupole (h)", "5.0", "--h"},
    {"Poluosa a (horizontalna)", "4.0", "--a"},
    {"Poluosa b (vertikalna)", "4.0", "--b"},
    {"Pomak centra u X pravcu", "3.0", "--cx"},
    {"Pomak centra u Y pravcu", "0.0", "--cy"},
    {"Tolerancija preseka", "0.02", "--tol"},
    {"Z ravnina preseka (z_cut)", "2.0", "--zcut"},
}};

inline constexpr const char* COLOR_LABEL = "Odaberi boju za PLY";

// The controls of the extra outputs, with their batch command options.
inline constexpr FormField FABRICATION_CHECK = {"Izvoz za izradu", "", "--fabrication"};
inline constexpr FormField LENGTH_TOL_FIELD = {"Tolerancija dužine (m)", "0.001", "--length-tol"};
inline constexpr FormField ANGLE_TOL_FIELD = {"Tolerancija ugla (°)", "0.5", "--angle-tol"};
inline constexpr FormField GLTF_CHECK = {"glTF model (.glb)", "", "--gltf"};

// Outputs beyond the eight files of every run, each off unless asked for. With
// all of them off a run writes exactly the eight files.
struct ExtraOutputs {
    bool fabrication = false;                              // the fabrication pack
    std::string length_tol = LENGTH_TOL_FIELD.default_text;  // its strut length tolerance, metres
    std::string angle_tol = ANGLE_TOL_FIELD.default_text;    // its connector angle tolerance, degrees
    bool gltf = false;                                     // the binary glTF model
};

// What the user entered: the ten field texts in form order, the position
// (0 to 9) of the colour selection and the extra outputs.
struct FormSnapshot {
    std::array<std::string, FORM_FIELD_COUNT> texts;
    int color_position = 0;
    ExtraOutputs extras;
};

// The form as it opens: default texts, first colour.
inline FormSnapshot default_form() {
    FormSnapshot form;
    for (std::size_t i = 0; i < FORM_FIELD_COUNT; ++i) form.texts[i] = FORM_FIELDS[i].default_text;
    return form;
}

// The form's values after parsing.
struct RunParameters {
    std::string filename;  // the OBJ path, always ending in ".obj"
    std::int64_t n = 0;
    std::int64_t segs = 0;
    double h = 0.0;
    double a = 0.0;
    double b = 0.0;
    std::pair<double, double> center_offset{0.0, 0.0};
    double tol = 0.0;
    double z_cut = 0.0;
    int color_index = 1;
    bool fabrication = false;
    double length_tol = 0.001;  // read only when fabrication is on
    double angle_tol = 0.5;     // read only when fabrication is on
    bool gltf = false;
};

// Parses the snapshot: ".obj" appended to the file name when it does not end
// in it (a name with nothing before ".obj" in its last component, or one that
// names an existing folder, fails), n and segs as whole numbers, the rest as reals, in form order, then,
// when the fabrication pack is asked for, its two tolerances as finite reals of
// 0 or more. The first field that does not parse throws std::runtime_error
// naming its label; a real typed with a decimal comma says to use a point.
RunParameters parse_form(const FormSnapshot& form);

}  // namespace sarvel
