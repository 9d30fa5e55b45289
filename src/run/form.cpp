#include "run/form.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <stdexcept>
#include <string>

#include "common/name_check.h"
#include "common/number_format.h"
#include "common/number_parse.h"

namespace sarvel {
namespace {

FieldError field_error(const char* label, const std::string& what) {
    return FieldError(label, std::string("polje \"") + label + "\": " + what);
}

FieldError field_error(std::size_t field, const std::exception& e) {
    return field_error(FORM_FIELDS[field].label, e.what());
}

// The failure text of a real that does not read, with a hint when the user
// typed a decimal comma.
std::string real_failure(const std::string& text, const std::string& reason) {
    std::string what = reason;
    if (text.find(',') != std::string::npos) what += " (koristi decimalnu tačku, na primer 1.5, a ne zarez)";
    return what;
}

// A field's real: a finite number (nan, inf and values too large for a double
// are refused).
double real_field(const FormSnapshot& form, std::size_t field) {
    const std::string& text = form.texts[field];
    return parse_real_field(text, RealBounds{}, [&](const RealFault& f) {
        const char* label = FORM_FIELDS[field].label;
        if (f.kind == RealFault::Kind::not_a_real) throw field_error(label, real_failure(text, f.reason));
        throw field_error(label, "nije konačan broj: '" + text + "'");
    });
}

// The files hold coordinates in single precision: a lattice point lies within
// |a| + |cx| of the axis in x, |b| + |cy| in y and |h| in z, and each of these
// must fit in a float. The field blamed is the larger of a pair.
void check_single_precision(const FormSnapshot& form, const RunParameters& p) {
    constexpr double most = std::numeric_limits<float>::max();
    const auto fail = [&](std::size_t field) {
        throw field_error(FORM_FIELDS[field].label,
                          "koordinate rešetke ne staju u jednostruku preciznost fajlova (najviše oko 3.4e38): '" +
                              form.texts[field] + "'");
    };
    if (std::fabs(p.h) > most) fail(3);
    const std::pair<std::size_t, std::size_t> pairs[] = {{4, 6}, {5, 7}};
    const double values[] = {0, 0, 0, p.h, p.a, p.b, p.center_offset.first, p.center_offset.second};
    for (const auto& [axis, offset] : pairs) {
        if (std::fabs(values[axis]) + std::fabs(values[offset]) > most) {
            fail(std::fabs(values[offset]) > std::fabs(values[axis]) ? offset : axis);
        }
    }
}

// A finite real of 0 or more; what names the quantity in the failure text.
double non_negative_field(const FormField& field, const std::string& text, const char* what) {
    return parse_real_field(text, RealBounds{0.0}, [&](const RealFault& f) {
        if (f.kind == RealFault::Kind::not_a_real) throw field_error(field.label, real_failure(text, f.reason));
        throw field_error(field.label, std::string(what) + " veći ili jednak nuli: '" + text + "'");
    });
}

// A tolerance: a finite real of 0 or more.
double tolerance_field(const FormField& field, const std::string& text) {
    return non_negative_field(field, text, "tolerancija mora biti konačan broj");
}

// The strut length tolerance in metres, at most MOST_LENGTH_TOL_MM: struts
// further apart are never one part.
double length_tolerance_field(const std::string& text) {
    const double metres = tolerance_field(LENGTH_TOL_FIELD, text);
    if (metres > MOST_LENGTH_TOL_MM / 1000.0) {
        throw field_error(LENGTH_TOL_FIELD.label, "tolerancija " + format_double(metres * 1000.0) +
                                                      " mm je veća od najviše " + format_double(MOST_LENGTH_TOL_MM) +
                                                      " mm: '" + text + "'");
    }
    return metres;
}

// A width in millimetres: a finite real of 0 or more.
double millimetre_field(const FormField& field, const std::string& text) {
    return non_negative_field(field, text, "mora biti konačan broj milimetara");
}

std::int64_t int_field(const FormSnapshot& form, std::size_t field) {
    try {
        return parse_int(form.texts[field]);
    } catch (const NumberError& e) {
        throw field_error(field, e);
    }
}

// A file name must name a file: with nothing before ".obj" in its last
// component every output would be a hidden file (".obj", ".obj.stl", ...), and
// a folder cannot be replaced by a file.
void check_output_name(const std::string& typed, const std::string& obj_path) {
    const char* label = FORM_FIELDS[0].label;
    if (const auto fault = output_name_fault(obj_path, OUTPUT_NAME_EXTRA)) {
        throw field_error(label, *fault + ": '" + printable_text(typed) + "'");
    }
    const std::size_t slash = obj_path.find_last_of('/');
    const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
    if (obj_path.size() - start <= 4) {
        throw field_error(label, typed.empty() ? std::string("naziv fajla je prazan")
                                               : "naziv ne imenuje fajl (pre \".obj\" nema imena): '" + typed + "'");
    }
    std::error_code ec;
    if (std::filesystem::is_directory(obj_path, ec)) {
        throw field_error(label, "na mestu izlaznog fajla je folder: '" + obj_path + "'");
    }
}

// The structural check's settings; a value that does not parse throws
// FieldError naming the control its option belongs to.
StructureSettings structure_field(const StructureOptions& options) {
    try {
        return parse_structure_options(options);
    } catch (const std::invalid_argument& e) {
        const std::string what = e.what();
        for (const FormField* f : {&JOINTS_FIELD, &SUPPORTS_FIELD, &SECTION_FIELD, &MATERIAL_FIELD, &GP_FIELD,
                                   &SK_FIELD, &QP_FIELD, &CP_FIELD, &SERVICE_CLASS_FIELD, &DEFL_LIMIT_FIELD}) {
            if (what.rfind(std::string(f->option) + ":", 0) == 0) throw FieldError(f->label, what);
        }
        throw FieldError(STRUCTURE_CHECK.label, what);
    }
}

// The nonlinear stability check's request; a value that does not parse
// throws FieldError naming its control.
StabilityRequest stability_field(const ExtraOutputs& extras) {
    try {
        return parse_stability_options(true, extras.stability_target, extras.imperfection);
    } catch (const std::invalid_argument& e) {
        const std::string what = e.what();
        const bool target = what.rfind(std::string(STABILITY_TARGET_FIELD.option) + ":", 0) == 0;
        throw FieldError(target ? STABILITY_TARGET_FIELD.label : IMPERFECTION_FIELD.label, what);
    }
}

// The build book's settings; a value that does not parse throws FieldError
// naming the control its option belongs to.
PlanSettings plan_field(const PlanOptions& options) {
    try {
        return parse_plan_options(options);
    } catch (const std::invalid_argument& e) {
        throw plan_field_error(e.what());
    }
}

// The connector system of the form: its word, then the strut it takes: the
// strut width for printed hubs (0: 20 mm; wall, socket and core scale with it
// as 0.15 w (at least 2 mm), 1.5 w, w, the bolt 0.25 w), the section typed for
// the check for fin-plate hubs (rectangular timber), the hub offset for the
// given system.
ConnectorSystem connector_field(const ExtraOutputs& e, double strut_width, double hub_offset) {
    ConnectorSystem system;
    try {
        system = parse_hub_system(e.hubs);
    } catch (const std::invalid_argument& error) {
        throw FieldError(HUBS_FIELD.label, error.what());
    }
    if (system.kind == HubSystem::printed && strut_width > 0.0) {
        PrintedHub& hub = system.printed;
        hub.width = strut_width;
        hub.wall = std::max(2.0, 0.15 * strut_width);
        hub.socket_depth = 1.5 * strut_width;
        hub.bolt_diameter = 0.25 * strut_width;
        hub.core_radius = strut_width;
    }
    if (system.kind == HubSystem::fin_plate) {
        Section section;
        try {
            section = parse_section(std::string(trim(e.structure_options.section)));
        } catch (const std::invalid_argument& error) {
            throw FieldError(SECTION_FIELD.label, std::string("--section: ") + error.what());
        }
        if (section.shape != SectionShape::rect) {
            throw FieldError(SECTION_FIELD.label, "--section: sistem čvorova limovi uzima drvene štapove pravougaonog "
                                                  "preseka rect:B:H, a presek je '" + e.structure_options.section + "'");
        }
        system.plate.strut_b = section.b * 1000.0;
        system.plate.strut_h = section.h * 1000.0;
        // Each side of the slot keeps at least one dowel diameter of timber.
        const double needed = system.plate.fin_thickness + 2.0 * system.plate.dowel_diameter;
        if (!(system.plate.strut_b >= needed)) {
            throw FieldError(SECTION_FIELD.label, "--section: štap širine " + format_double(system.plate.strut_b) +
                                                      " mm je preuzak za lim od " +
                                                      format_double(system.plate.fin_thickness) + " mm i trnove Ø" +
                                                      format_double(system.plate.dowel_diameter) + " mm (treba bar " +
                                                      format_double(needed) + " mm)");
        }
    }
    system.given_setback = hub_offset;
    return system;
}

// The structural check's strut, joints and fasteners as the connector system
// gives them: printed hubs take their own strut and are pinned (one bolt
// across a plastic socket holds no moment); fin-plate hubs take the typed
// timber section and the rotational stiffness of their dowel group; the given
// system keeps what was typed, with rigid joints where the joints were left to
// the system.
void apply_connector_system(StructureSettings& s, const ConnectorSystem& system) {
    s.hub_system = hub_system_word(system);
    if (system.kind == HubSystem::printed) {
        s.section_text = system_section(system);
        s.section = parse_section(s.section_text);
    }
    if (system.kind == HubSystem::fin_plate) {
        if (!s.material.timber) {
            throw FieldError(MATERIAL_FIELD.label, "--material: sistem čvorova limovi je za drvene štapove "
                                                   "(c16, c24, c30), a materijal je " + s.material.name);
        }
        s.end_capacity = dowel_capacity(system.plate, s.material.density_k).design;
    }
    if (!s.joints_from_system) return;
    if (system.kind == HubSystem::printed) {
        s.hubs = HubKind::pinned;
    } else if (system.kind == HubSystem::fin_plate) {
        s.hubs = HubKind::semi_rigid;
        s.spring = dowel_group_stiffness(system.plate, s.material.density);
    } else {
        s.hubs = HubKind::rigid;
    }
}

}  // namespace

FieldError plan_field_error(const std::string& what) {
    for (const FormField* f :
         {&PAPER_FIELD, &STOCK_FIELD, &KERF_FIELD, &SHEET_FIELD, &GAP_FIELD, &TRIM_FIELD, &TEMPLATES_FIELD}) {
        const std::string prefix = std::string(f->option) + ": ";
        if (what.rfind(prefix, 0) == 0) return field_error(f->label, what.substr(prefix.size()));
    }
    return FieldError(BOOK_CHECK.label, what);
}

void check_output_folder(const RunParameters& p) {
    const std::size_t slash = p.filename.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : p.filename.substr(0, slash);
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) {
        throw field_error(FORM_FIELDS[0].label, "folder izlaznog fajla ne postoji: '" + folder + "'");
    }
    if (::access(folder.c_str(), W_OK | X_OK) != 0) {
        throw field_error(FORM_FIELDS[0].label, "u folder izlaznog fajla nije dozvoljeno pisati: '" + folder + "'");
    }
}

std::string length_tol_from_mm(const std::string& millimetres) {
    const double mm = tolerance_field(LENGTH_TOL_MM_FIELD, millimetres);
    if (mm > MOST_LENGTH_TOL_MM) {
        throw field_error(LENGTH_TOL_MM_FIELD.label, "tolerancija " + format_double(mm) + " mm je veća od najviše " +
                                                         format_double(MOST_LENGTH_TOL_MM) + " mm");
    }
    return format_double(mm / 1000.0);
}

RunParameters parse_form(const FormSnapshot& form) {
    RunParameters p;
    p.filename = form.texts[0];
    if (p.filename.size() < 4 || p.filename.compare(p.filename.size() - 4, 4, ".obj") != 0) p.filename += ".obj";
    check_output_name(form.texts[0], p.filename);
    p.n = int_field(form, 1);
    if (p.n < 1) throw field_error(FORM_FIELDS[1].label, "broj spirala mora biti bar 1: '" + form.texts[1] + "'");
    p.segs = int_field(form, 2);
    if (p.segs < 0) {
        throw field_error(FORM_FIELDS[2].label, "broj segmenata ne može biti negativan: '" + form.texts[2] + "'");
    }
    p.h = real_field(form, 3);
    p.a = real_field(form, 4);
    p.b = real_field(form, 5);
    const double cx = real_field(form, 6);
    const double cy = real_field(form, 7);
    p.center_offset = {cx, cy};
    p.tol = real_field(form, 8);
    p.z_cut = real_field(form, 9);
    check_single_precision(form, p);
    p.color_index = form.color_position + 1;
    p.fabrication = form.extras.fabrication;
    if (p.fabrication || form.extras.book || form.extras.structure || form.extras.stability) {
        PartOptions& o = p.parts;
        o.length_tol = length_tolerance_field(form.extras.length_tol);
        o.angle_tol = tolerance_field(ANGLE_TOL_FIELD, form.extras.angle_tol);
        o.one_sided = form.extras.one_sided;
        o.strut_width = millimetre_field(STRUT_WIDTH_FIELD, form.extras.strut_width);
        const double hub_offset = millimetre_field(HUB_OFFSET_FIELD, form.extras.hub_offset);
        o.system = connector_field(form.extras, o.strut_width, hub_offset);
    }
    p.gltf = form.extras.gltf;
    p.structure = form.extras.structure || form.extras.stability;
    if (p.structure) {
        p.structure_settings = structure_field(form.extras.structure_options);
        apply_connector_system(p.structure_settings, p.parts.system);
    }
    if (form.extras.stability) p.stability = stability_field(form.extras);
    p.book = form.extras.book;
    if (p.book) p.plan_settings = plan_field(form.extras.plan_options);
    return p;
}

}  // namespace sarvel
