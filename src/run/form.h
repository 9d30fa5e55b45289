#pragma once
// The form shared by the window and the batch command: the ten fields with
// their labels and default texts, and a snapshot of what the user entered.

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>

#include "common/name_check.h"
#include "fabrication/part_options.h"
#include "plan/plan_options.h"
#include "structure/stability_options.h"
#include "structure/structure_options.h"

namespace sarvel {

struct FormField {
    const char* label;         // label text in the window (UTF-8)
    const char* default_text;  // initial text of the field
    const char* option;        // batch command option
    const char* tooltip;       // what the field is and its unit
};

inline constexpr std::size_t FORM_FIELD_COUNT = 10;

inline constexpr std::array<FormField, FORM_FIELD_COUNT> FORM_FIELDS = {{
    {"Naziv izlaznog fajla [.obj]", "sarvel_dunak_ellipse.obj", "--file",
     "Putanja OBJ fajla; ostali fajlovi dobijaju isto ime pored njega. \".obj\" se dodaje ako nedostaje."},
    {"Broj spirala (n)", "12", "--n", "Broj spirala u svakoj od dve familije (ceo broj)."},
    {"Broj segmenata po spirali (segs)", "12", "--segs", "Broj segmenata svake spirale od osnove do vrha (ceo broj)."},
    {"Visina kupole (h)", "5.0", "--h", "Visina vrha kupole iznad osnove, u metrima."},
    {"Poluosa a (horizontalna)", "4.0", "--a", "Poluosa elipse osnove u pravcu X, u metrima."},
    {"Poluosa b (vertikalna)", "4.0", "--b", "Poluosa elipse osnove u pravcu Y, u metrima."},
    {"Pomak centra u X pravcu", "3.0", "--cx", "Pomak vrha kupole u pravcu X u odnosu na centar osnove, u metrima."},
    {"Pomak centra u Y pravcu", "0.0", "--cy", "Pomak vrha kupole u pravcu Y u odnosu na centar osnove, u metrima."},
    {"Tolerancija preseka", "0.02", "--tol",
     "Najveće rastojanje dve tačke spirala koje se smatraju presekom, u metrima."},
    {"Z ravnina preseka (z_cut)", "2.0", "--zcut", "Visina ravni ispod koje se rešetka odseca, u metrima."},
}};

// Positions of the fields in FORM_FIELDS and FormSnapshot::texts.
enum FormFieldPosition : std::size_t {
    FILE_FIELD = 0,
    N_FIELD,
    SEGS_FIELD,
    H_FIELD,
    A_FIELD,
    B_FIELD,
    CX_FIELD,
    CY_FIELD,
    TOL_FIELD,
    ZCUT_FIELD,
};

inline constexpr const char* COLOR_LABEL = "Odaberi boju za PLY";

// The controls of the extra outputs, with their batch command options.
inline constexpr FormField FABRICATION_CHECK = {
    "Izvoz za izradu", "", "--fabrication",
    "Piše i spisak štapova, čvorove, ravne šablone panela i sažetak za izradu."};
inline constexpr FormField LENGTH_TOL_FIELD = {
    "Tolerancija dužine (m)", "0.001", "--length-tol",
    "Štapovi čije se dužine razlikuju najviše ovoliko su iste vrste, u metrima."};
inline constexpr FormField LENGTH_TOL_MM_FIELD = {
    "Tolerancija dužine (mm)", "", "--length-tol-mm",
    "Štapovi čije se dužine razlikuju najviše ovoliko su iste vrste, u milimetrima (najviše 50)."};
// The largest strut length tolerance a run takes: struts further apart than
// this are different parts in any workshop.
inline constexpr double MOST_LENGTH_TOL_MM = 50.0;
inline constexpr FormField ANGLE_TOL_FIELD = {
    "Tolerancija ugla (°)", "0.5", "--angle-tol",
    "Čvorovi čiji se uglovi razlikuju najviše ovoliko su iste vrste, u stepenima."};
inline constexpr FormField ONE_SIDED_CHECK = {
    "Jednostrane ploče", "", "--one-sided",
    "Ploča i njen odraz u ogledalu su različiti delovi (ploča ima samo jedno lice)."};
inline constexpr FormField STRUT_WIDTH_FIELD = {
    "Širina štapa (mm)", "0", "--strut-width",
    "Ploče se uvlače za pola širine štapa; ujedno presek otvora štampanih čvorova, u milimetrima."};
inline constexpr FormField HUB_OFFSET_FIELD = {
    "Odstupanje čvora (mm)", "0", "--hub-offset",
    "Sistem rucno: koliko čvor uzima na svakom kraju štapa; dužina sečenja je dužina između centara manje "
    "dva puta ovoliko."};
inline constexpr FormField HUBS_FIELD = {
    "Sistem čvorova", "limovi", "--hubs",
    "limovi: čelični čvor sa limom po štapu i trnovima, za drvene štapove preseka rect:B:H (limovi:N:D: N trnova "
    "prečnika D mm po kraju štapa, podrazumevano 2 od 12 mm); stampani: štampani "
    "čvor sa utičnicama za okrugle štapove širine štapa (stampani-kvadrat: kvadratne); rucno: bilo koji čvor sa "
    "zadatim odstupanjem čvora. Određuje dužine sečenja, crteže čvorova, spojnice i spojeve statičke provere."};
inline constexpr FormField GLTF_CHECK = {"glTF model (.glb)", "", "--gltf",
                                         "Piše i model u bojama tipova trouglova za preglednike (glTF 2.0)."};

inline constexpr FormField STRUCTURE_CHECK = {
    "Statička provera", "", "--structure",
    "Piše i statičku proveru štapova pod sopstvenom težinom, snegom i vetrom (CSV, JSON i ulaz za CalculiX)."};
// The controls of the structural check; their defaults are those of StructureOptions.
inline constexpr FormField JOINTS_FIELD = {
    "Čvorovi", "sistem", "--joints",
    "sistem (kako ih daje sistem čvorova), pinned (zglobni), rigid (kruti; nijedan sistem ih ne daje) ili "
    "krutost rotacionih opruga K u kNm/rad (polukruti)."};
inline constexpr FormField SUPPORTS_FIELD = {"Oslonci", "pinned", "--supports",
                                             "pinned (drže tri pomeranja) ili fixed (drže i tri rotacije)."};
inline constexpr FormField SECTION_FIELD = {
    "Presek štapa", "rect:45:95", "--section",
    "rect:B:H (širina i visina), round:D (pun krug), tube:D:T (toplo oblikovana cev) ili tube-cf:D:T "
    "(hladno oblikovana cev), u milimetrima."};
inline constexpr FormField MATERIAL_FIELD = {
    "Materijal", "c24", "--material",
    "c16, c24, c30 (drvo), gl24h, gl28h (lepljeno lamelirano drvo), s235, s355 (čelik) ili al6060 (aluminijum)."};
inline constexpr FormField GP_FIELD = {"Obloga gp (kN/m²)", "0.25", "--gp", "Težina obloge po površini, u kN/m²."};
inline constexpr FormField SK_FIELD = {"Sneg sk (kN/m²)", "1.0", "--sk", "Sneg na tlu, u kN/m²; na krovu 0.8·sk."};
inline constexpr FormField STABILITY_CHECK = {
    "Nelinearna stabilnost", "", "--stability",
    "Uz statičku proveru prati nelinearnu putanju ravnoteže kupole sa početnom imperfekcijom oblika izvijanja "
    "i daje granični faktor opterećenja Λ (sporo)."};
// The controls of the nonlinear stability check; their defaults are those of StabilityRequest.
inline constexpr FormField STABILITY_TARGET_FIELD = {
    "Cilj Λ", "4.2", "--stability-target", "Najmanji granični faktor opterećenja Λ koji kupola mora da dostigne."};
inline constexpr FormField IMPERFECTION_FIELD = {
    "Imperfekcija raspon /", "300", "--imperfection",
    "Najveći početni pomak imperfekcije je raspon između oslonaca podeljen ovim brojem."};
inline constexpr FormField QP_FIELD = {"Vetar qp (kN/m²)", "0.5", "--qp",
                                       "Vršni pritisak vetra, u kN/m²; vetar duva iz 8 pravaca."};
inline constexpr FormField CP_FIELD = {
    "Koeficijenti vetra", "0.8,-1.2,0.0", "--cp",
    "Koeficijenti pritiska vetra A,B,C: na ivici u privetrini, na temenu i na ivici u zavetrini."};
inline constexpr FormField SERVICE_CLASS_FIELD = {
    "Klasa upotrebe", "2", "--service-class",
    "Klasa upotrebe drveta 1, 2 ili 3 (k_def 0.6, 0.8, 2.0 za puzanje pod stalnim opterećenjem)."};
inline constexpr FormField DEFL_LIMIT_FIELD = {"Granica ugiba", "300", "--defl-limit",
                                               "Dozvoljeni ugib je raspon podeljen ovim brojem."};

inline constexpr FormField BOOK_CHECK = {
    "Knjiga za gradnju (PDF)", "", "--book",
    "Piše i knjigu za gradnju (PDF) sa spiskom materijala, planom sečenja, šablonima i mapom sklapanja, "
    "plan dasaka i ploča (JSON) i raspored ploča (DXF)."};
// The controls of the build book; their defaults are those of PlanOptions.
inline constexpr FormField PAPER_FIELD = {"Papir", "A4", "--paper", "Veličina papira knjige: A4, A3 ili Letter."};
inline constexpr FormField STOCK_FIELD = {"Daske (mm)", "2400,3000,3600", "--stock",
                                          "Dužine dasaka koje se mogu kupiti, u milimetrima, odvojene zarezom."};
inline constexpr FormField KERF_FIELD = {"Rez (mm)", "3", "--kerf", "Širina reza testere, u milimetrima."};
inline constexpr FormField SHEET_FIELD = {"Ploča (mm)", "1220x2440", "--sheet",
                                          "Širina i visina ploče za panele, u milimetrima (ŠIRINAxVISINA)."};
inline constexpr FormField GAP_FIELD = {"Razmak (mm)", "3", "--gap", "Razmak između panela na ploči, u milimetrima."};
inline constexpr FormField TRIM_FIELD = {"Obrez (mm)", "10", "--trim",
                                         "Koliko se odseca sa svakog kraja daske pre sečenja, u milimetrima."};
inline constexpr FormField TEMPLATES_FIELD = {
    "Šabloni 1:1", "auto", "--templates",
    "auto: šabloni u prirodnoj veličini za panele na nekoliko strana, ostali se obeležavaju po merama; "
    "all: za sve panele; none: bez šablona."};

// Outputs beyond the eight files of every run, each off unless asked for. With
// all of them off a run writes exactly the eight files.
struct ExtraOutputs {
    bool fabrication = false;                              // the fabrication pack
    std::string length_tol = LENGTH_TOL_FIELD.default_text;  // its strut length tolerance, metres
    std::string angle_tol = ANGLE_TOL_FIELD.default_text;    // its connector angle tolerance, degrees
    bool gltf = false;                                     // the binary glTF model
    bool structure = false;                                // the structural check
    StructureOptions structure_options;                    // its settings as typed
    bool one_sided = false;                                // the pack's panels have one good face
    std::string strut_width = STRUT_WIDTH_FIELD.default_text;  // the pack's strut width, millimetres
    std::string hub_offset = HUB_OFFSET_FIELD.default_text;    // the given system's setback, millimetres
    std::string hubs = HUBS_FIELD.default_text;                // the connector system
    bool book = false;                                     // the build book with its material plan
    PlanOptions plan_options;                              // the book's settings as typed
    bool stability = false;                                // the nonlinear stability check (and so the structural one)
    std::string stability_target = STABILITY_TARGET_FIELD.default_text;  // its target Λ
    std::string imperfection = IMPERFECTION_FIELD.default_text;           // span / largest initial offset

    friend bool operator==(const ExtraOutputs&, const ExtraOutputs&) = default;
};

// The extra outputs' switches and valued options, each with the member of
// ExtraOutputs it sets, in the form's order: the batch command, the design
// file and the window's settings read and write the extras through these.
// A control marked omitted_at_default came after design files were first
// written: a design file leaves it out while it holds its default, so the
// design files of forms that do not use it stay as they were.
struct ExtraSwitch {
    const FormField* field;
    bool ExtraOutputs::*member;
    bool omitted_at_default = false;
};
inline constexpr std::array<ExtraSwitch, 6> EXTRA_SWITCHES = {{
    {&FABRICATION_CHECK, &ExtraOutputs::fabrication},
    {&ONE_SIDED_CHECK, &ExtraOutputs::one_sided},
    {&GLTF_CHECK, &ExtraOutputs::gltf},
    {&STRUCTURE_CHECK, &ExtraOutputs::structure},
    {&BOOK_CHECK, &ExtraOutputs::book, true},
    {&STABILITY_CHECK, &ExtraOutputs::stability, true},
}};
struct ExtraValue {
    const FormField* field;
    std::string& (*text)(ExtraOutputs&);  // the member's text
    bool omitted_at_default = false;
};
inline constexpr std::array<ExtraValue, 24> EXTRA_VALUES = {{
    {&LENGTH_TOL_FIELD, [](ExtraOutputs& e) -> std::string& { return e.length_tol; }},
    {&ANGLE_TOL_FIELD, [](ExtraOutputs& e) -> std::string& { return e.angle_tol; }},
    {&STRUT_WIDTH_FIELD, [](ExtraOutputs& e) -> std::string& { return e.strut_width; }},
    {&HUB_OFFSET_FIELD, [](ExtraOutputs& e) -> std::string& { return e.hub_offset; }},
    {&HUBS_FIELD, [](ExtraOutputs& e) -> std::string& { return e.hubs; }, true},
    {&JOINTS_FIELD, [](ExtraOutputs& e) -> std::string& { return e.structure_options.joints; }},
    {&SUPPORTS_FIELD, [](ExtraOutputs& e) -> std::string& { return e.structure_options.supports; }},
    {&SECTION_FIELD, [](ExtraOutputs& e) -> std::string& { return e.structure_options.section; }},
    {&MATERIAL_FIELD, [](ExtraOutputs& e) -> std::string& { return e.structure_options.material; }},
    {&GP_FIELD, [](ExtraOutputs& e) -> std::string& { return e.structure_options.gp; }},
    {&SK_FIELD, [](ExtraOutputs& e) -> std::string& { return e.structure_options.sk; }},
    {&QP_FIELD, [](ExtraOutputs& e) -> std::string& { return e.structure_options.qp; }},
    {&CP_FIELD, [](ExtraOutputs& e) -> std::string& { return e.structure_options.cp; }, true},
    {&SERVICE_CLASS_FIELD, [](ExtraOutputs& e) -> std::string& { return e.structure_options.service_class; }, true},
    {&DEFL_LIMIT_FIELD, [](ExtraOutputs& e) -> std::string& { return e.structure_options.defl_limit; }, true},
    {&PAPER_FIELD, [](ExtraOutputs& e) -> std::string& { return e.plan_options.paper; }, true},
    {&STOCK_FIELD, [](ExtraOutputs& e) -> std::string& { return e.plan_options.stock; }, true},
    {&KERF_FIELD, [](ExtraOutputs& e) -> std::string& { return e.plan_options.kerf; }, true},
    {&SHEET_FIELD, [](ExtraOutputs& e) -> std::string& { return e.plan_options.sheet; }, true},
    {&GAP_FIELD, [](ExtraOutputs& e) -> std::string& { return e.plan_options.gap; }, true},
    {&TRIM_FIELD, [](ExtraOutputs& e) -> std::string& { return e.plan_options.trim; }, true},
    {&TEMPLATES_FIELD, [](ExtraOutputs& e) -> std::string& { return e.plan_options.templates; }, true},
    {&STABILITY_TARGET_FIELD, [](ExtraOutputs& e) -> std::string& { return e.stability_target; }, true},
    {&IMPERFECTION_FIELD, [](ExtraOutputs& e) -> std::string& { return e.imperfection; }, true},
}};

// How many bytes the longest name a run writes adds to the OBJ file's name:
// "_fabrication.json" in place of ".obj", and a named temporary file's
// ".tmp" with nine digits after it.
inline constexpr std::size_t OUTPUT_NAME_EXTRA = 26;

// What the user entered: the ten field texts in form order, the position
// (0 to 9) of the colour selection and the extra outputs.
struct FormSnapshot {
    std::array<std::string, FORM_FIELD_COUNT> texts;
    int color_position = 0;
    ExtraOutputs extras;

    friend bool operator==(const FormSnapshot&, const FormSnapshot&) = default;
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
    // Tolerances, panel handedness, strut width (millimetres) and the
    // connector system with the hub offset as its given setback: read when
    // fabrication or the book is on, the tolerances and hubs by the check too.
    PartOptions parts;
    bool gltf = false;
    bool structure = false;
    StructureSettings structure_settings;  // read only when the structural check is on
    StabilityRequest stability;            // its nonlinear stability check (enabled only with it)
    bool book = false;
    PlanSettings plan_settings;  // read only when the book is on
};

// A field that does not parse: the text names the field and the reason, label
// is the field's label (the file name field for a name that names no file).
struct FieldError : std::runtime_error {
    // The text shows a control character or a byte that is not UTF-8 typed
    // in a field as \xNN, so a log line never passes it to the terminal.
    FieldError(const std::string& field_label, const std::string& what)
        : std::runtime_error(printable_text(what)), label(field_label) {}
    std::string label;
};

// Parses the snapshot: ".obj" appended to the file name when it does not end
// in it (a name with nothing before ".obj" in its last component, one that
// names an existing folder, or one output_name_fault refuses, fails), n (1 or more) and segs (0 or more) as whole
// numbers, the rest as finite reals within single precision, in form order, then,
// when the fabrication pack, the book or the structural check is asked for,
// its two tolerances (the length tolerance from millimetres when given, at
// most MOST_LENGTH_TOL_MM), the strut width and the hub offset as finite reals
// of 0 or more and the connector system, and when the structural
// check is asked for, its settings (parse_structure_options) and, when the
// nonlinear stability check is asked for (which asks for the structural
// check too), its target and imperfection (parse_stability_options), and when the
// build book is asked for, its settings (parse_plan_options). The first field
// that does not parse throws FieldError naming its label; a real typed with a
// decimal comma says to use a point.
RunParameters parse_form(const FormSnapshot& form);

// Takes the strut length tolerance in millimetres as typed; gives it in
// metres as the form holds it (the shortest text that reads back to mm/1000).
// Throws FieldError naming LENGTH_TOL_MM_FIELD for text that is not a finite
// real from 0 to MOST_LENGTH_TOL_MM.
std::string length_tol_from_mm(const std::string& millimetres);
// Takes the text of a book option's failure, starting with its option and a
// colon ("--stock: ..."); gives the FieldError naming the control of that
// option ("polje \"Daske (mm)\": ..."), or the book's switch for any other text.
FieldError plan_field_error(const std::string& what);

// Throws FieldError naming the file name field when the folder of the parsed
// OBJ path does not exist or may not be written, for the window to mark the
// field before the run fails at its first file.
void check_output_folder(const RunParameters& p);

}  // namespace sarvel
