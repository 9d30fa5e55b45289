/*
 * Converts the form's texts into typed run parameters, one field after another. Each parser
 * reports failure as a NumberError, which the small wrappers turn into a runtime_error carrying
 * the field's label. The first failure ends the conversion, so the order of the calls in
 * parse_form decides which of several bad fields the user hears about.
 */
#include "app/form.h"

#include <limits>
#include <stdexcept>
#include <string>

#include "common/number_parse.h"

namespace sarvel {
namespace {

std::runtime_error field_error(const char* label, const std::string& what) {
    return std::runtime_error(std::string("polje \"") + label + "\": " + what);
}

std::runtime_error field_error(std::size_t field, const std::exception& e) {
    return field_error(FORM_FIELDS[field].label, e.what());
}

double real_field(const FormSnapshot& form, std::size_t field) {
    try {
        return parse_real(form.texts[field]);
    } catch (const NumberError& e) {
        throw field_error(field, e);
    }
}

// A tolerance: a finite real of 0 or more.
double tolerance_field(const FormField& field, const std::string& text) {
    double value = 0.0;
    try {
        value = parse_real(text);
    } catch (const NumberError& e) {
        throw field_error(field.label, e.what());
    }
    // The negated comparison also catches not-a-number, which a plain value < 0.0 would let
    // through.
    if (!(value >= 0.0) || value == std::numeric_limits<double>::infinity()) {
        throw field_error(field.label, "tolerancija mora biti konačan broj veći ili jednak nuli: '" + text + "'");
    }
    return value;
}

std::int64_t int_field(const FormSnapshot& form, std::size_t field) {
    try {
        return parse_int(form.texts[field]);
    } catch (const NumberError& e) {
        throw field_error(field, e);
    }
}

}  // namespace

RunParameters parse_form(const FormSnapshot& form) {
    RunParameters p;
    p.filename = form.texts[0];
    // The length test comes first because size() - 4 would wrap around for shorter names. The
    // match is case-sensitive: "kupola" becomes "kupola.obj" and "kupola.OBJ" becomes
    // "kupola.OBJ.obj".
    if (p.filename.size() < 4 || p.filename.compare(p.filename.size() - 4, 4, ".obj") != 0) p.filename += ".obj";
    // The indices from here on are positions in FORM_FIELDS and must change together with that
    // table.
    p.n = int_field(form, 1);
    p.segs = int_field(form, 2);
    p.h = real_field(form, 3);
    p.a = real_field(form, 4);
    p.b = real_field(form, 5);
    const double cx = real_field(form, 6);
    const double cy = real_field(form, 7);
    p.center_offset = {cx, cy};
    p.tol = real_field(form, 8);
    p.z_cut = real_field(form, 9);
    p.color_index = form.color_position + 1;
    p.fabrication = form.extras.fabrication;
    // With the pack off the tolerance texts are not parsed, so a bad text there cannot stop the
    // run.
    if (p.fabrication) {
        p.length_tol = tolerance_field(LENGTH_TOL_FIELD, form.extras.length_tol);
        p.angle_tol = tolerance_field(ANGLE_TOL_FIELD, form.extras.angle_tol);
    }
    p.gltf = form.extras.gltf;
    return p;
}

}  // namespace sarvel
