/*
 * Writes a form as JSON text and reads it back strictly, turning faults into a DesignError that
 * says what is wrong. parse_design checks the encoding and syntax first, then the version, the
 * values and last the keys it does not know. It collects the known keys while reading, so each key
 * that is read must be added before that last loop. Writing and reading walk the same field
 * tables, which keeps the two in step. load_design adds the file access and moves the output name
 * into the design's folder.
 */
#include "run/design_file.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <set>
#include <vector>

#include "common/file_io.h"
#include "common/name_check.h"
#include "common/named_colors.h"

namespace sarvel {
namespace {

using Json = nlohmann::ordered_json;

// A form control's key: its batch option without the leading dashes.
std::string key_of(const FormField& field) { return std::string(field.option).substr(2); }

constexpr const char* VERSION_KEY = "format_version";

// A design file is a page of text; anything larger is not one.
constexpr std::size_t MAX_DESIGN_BYTES = std::size_t{1} << 20;
constexpr const char* COLOR_KEY = "color";

// Being noreturn, it lets parse_json end in a handler without a return value, and lets callers use
// an iterator after the test that guards it.
[[noreturn]] void fail(const std::string& path, const std::string& what) {
    throw DesignError("dizajn '" + printable_text(path) + "': " + what);
}

// Nothing is converted: the number 3 is refused where the text "3" is read. Unlike flag_at, a
// missing key is a fault here, so callers test for optional keys first.
std::string text_at(const Json& object, const std::string& key, const std::string& path) {
    const auto it = object.find(key);
    if (it == object.end()) fail(path, "nedostaje ključ \"" + key + "\"");
    if (!it->is_string()) fail(path, "ključ \"" + key + "\" mora biti tekst");
    return it->get<std::string>();
}

// Line and column (both from 1) of the byte at offset in text.
std::string line_and_column(const std::string& text, std::size_t offset) {
    // An offset past the end is drawn back to the end, which keeps the iterator below within the
    // text.
    offset = std::min(offset, text.size());
    const auto line = std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(offset), '\n') + 1;
    const std::size_t line_start = offset == 0 ? 0 : text.rfind('\n', offset - 1);
    const std::size_t column = line_start == std::string::npos ? offset + 1 : offset - line_start;
    return "red " + std::to_string(line) + ", kolona " + std::to_string(column);
}

// The JSON of a design file's text: UTF-8, one object whose keys each come
// once (a later key would silently win over an earlier one). Throws
// DesignError with the place of the fault, never the library's own text.
Json parse_json(const std::string& text, const std::string& path) {
    // Done before parsing, so that a bad byte is reported with its value and place and not as a
    // general syntax fault.
    if (const auto bad = invalid_utf8_at(text)) {
        fail(path, "tekst nije ispravan UTF-8: bajt " + printable_text(text.substr(*bad, 1)) + " (" +
                       line_and_column(text, *bad) + ")");
    }
    std::set<std::string> keys;
    const auto unique_keys = [&](int depth, nlohmann::json::parse_event_t event, Json& parsed) {
        // Depth 1 is the outer object's keys; those of nested objects are not compared. insert
        // gives false in second when the key is already in the set.
        if (event == nlohmann::json::parse_event_t::key && depth == 1 && !keys.insert(parsed.get<std::string>()).second) {
            fail(path, "ključ \"" + printable_text(parsed.get<std::string>()) + "\" se ponavlja");
        }
        return true;
    };
    try {
        // The callback's true keeps every value. A DesignError thrown from it passes both handlers
        // below, which take only the library's exceptions.
        return Json::parse(text, unique_keys);
    } catch (const nlohmann::json::parse_error& e) {
        // The library counts bytes from 1 and uses 0 for no position, while line_and_column takes
        // an offset from 0. This handler must stand before the one for the base class, or the
        // place would be lost.
        fail(path, "nije ispravan JSON (" + line_and_column(text, e.byte == 0 ? 0 : e.byte - 1) + ")");
    } catch (const nlohmann::json::exception&) {
        fail(path, "nije ispravan JSON");
    }
}

// The output name a design file gives: refused when no run may write it.
void check_file_value(const std::string& file, const std::string& path) {
    if (const auto fault = output_name_fault(file, OUTPUT_NAME_EXTRA)) {
        fail(path, "ključ \"" + key_of(FORM_FIELDS[FILE_FIELD]) + "\": " + *fault + ": '" +
                       printable_text(file) + "'");
    }
}

// A missing key gives the fallback, but a present one must be a JSON boolean: "true" in quotes or
// 1 is refused.
bool flag_at(const Json& object, const std::string& key, const std::string& path, bool fallback) {
    const auto it = object.find(key);
    if (it == object.end()) return fallback;
    if (!it->is_boolean()) fail(path, "ključ \"" + key + "\" mora biti true ili false");
    return it->get<bool>();
}

}  // namespace

std::string design_text(const FormSnapshot& form) {
    Json j;
    j[VERSION_KEY] = DESIGN_FORMAT_VERSION;
    for (std::size_t i = 0; i < FORM_FIELD_COUNT; ++i) j[key_of(FORM_FIELDS[i])] = form.texts[i];
    // A negative position becomes a huge number in the cast, so it too falls back to the first
    // colour and the text always names one parse_design knows.
    const auto position = static_cast<std::size_t>(form.color_position);
    j[COLOR_KEY] = position < BOJE.size() ? BOJE[position].name : BOJE[0].name;
    ExtraOutputs extras = form.extras;  // EXTRA_VALUES hands out its texts by reference
    ExtraOutputs defaults;
    for (const ExtraSwitch& f : EXTRA_SWITCHES) {
        // A switch marked omitted_at_default is written only when it differs from a fresh
        // ExtraOutputs; the others are always written. The values below follow the same rule.
        if (!f.omitted_at_default || extras.*f.member != defaults.*f.member) j[key_of(*f.field)] = extras.*f.member;
    }
    for (const ExtraValue& t : EXTRA_VALUES) {
        if (!t.omitted_at_default || t.text(extras) != t.text(defaults)) j[key_of(*t.field)] = t.text(extras);
    }
    return j.dump(2) + "\n";
}

FormSnapshot parse_design(const std::string& text, const std::string& path) {
    const Json j = parse_json(text, path);
    if (!j.is_object()) fail(path, "nije JSON objekat");
    const auto version = j.find(VERSION_KEY);
    if (version == j.end()) fail(path, std::string("nedostaje ključ \"") + VERSION_KEY + "\"");
    // The type is tested first, because get on a text would throw the library's own exception. A
    // version written with a decimal point is refused as well.
    if (!version->is_number_integer() || version->get<std::int64_t>() != DESIGN_FORMAT_VERSION) {
        fail(path, std::string("ključ \"") + VERSION_KEY + "\": podržana je samo verzija " +
                       std::to_string(DESIGN_FORMAT_VERSION));
    }
    // The form's fields are all required and overwrite these defaults; the extras may be absent
    // and then keep them.
    FormSnapshot form = default_form();
    std::vector<std::string> known = {VERSION_KEY, COLOR_KEY};
    for (std::size_t i = 0; i < FORM_FIELD_COUNT; ++i) {
        known.push_back(key_of(FORM_FIELDS[i]));
        form.texts[i] = text_at(j, known.back(), path);
    }
    check_file_value(form.texts[FILE_FIELD], path);
    const std::string colour = text_at(j, COLOR_KEY, path);
    // Clears the default colour, so that a name matching no entry is noticed and not replaced by
    // the default.
    form.color_position = -1;
    for (std::size_t p = 0; p < BOJE.size(); ++p) {
        if (colour == BOJE[p].name) form.color_position = static_cast<int>(p);
    }
    if (form.color_position < 0) fail(path, std::string("ključ \"") + COLOR_KEY + "\": nepoznata boja '" + printable_text(colour) + "'");
    for (const ExtraSwitch& f : EXTRA_SWITCHES) {
        known.push_back(key_of(*f.field));
        form.extras.*f.member = flag_at(j, known.back(), path, form.extras.*f.member);
    }
    for (const ExtraValue& t : EXTRA_VALUES) {
        known.push_back(key_of(*t.field));
        if (j.contains(known.back())) t.text(form.extras) = text_at(j, known.back(), path);
    }
    // The length tolerance in millimetres, when given, in place of the one in metres.
    known.push_back(key_of(LENGTH_TOL_MM_FIELD));
    // Stands after the loop over EXTRA_VALUES, so nothing read there can replace the converted
    // value.
    if (j.contains(known.back())) {
        try {
            form.extras.length_tol = length_tol_from_mm(text_at(j, known.back(), path));
        } catch (const FieldError& e) {
            fail(path, "ključ \"" + known.back() + "\": " + e.what());
        }
    }
    // Refusing unknown keys catches a misspelt optional key, which would otherwise leave its
    // default in force unnoticed.
    for (const auto& item : j.items()) {
        if (std::find(known.begin(), known.end(), item.key()) == known.end()) {
            fail(path, "nepoznat ključ \"" + printable_text(item.key()) + "\"");
        }
    }
    return form;
}

std::string design_path_for(const std::string& obj_path) {
    const std::string suffix = ".obj";
    // The match is exact: "dome.obj" loses its ending before the suffix is added, while "dome.OBJ"
    // keeps it.
    if (obj_path.size() >= suffix.size() && obj_path.compare(obj_path.size() - suffix.size(), suffix.size(), suffix) == 0) {
        return obj_path.substr(0, obj_path.size() - suffix.size()) + DESIGN_SUFFIX;
    }
    return obj_path + DESIGN_SUFFIX;
}

void save_design(const std::string& path, const FormSnapshot& form) { write_file(path, design_text(form)); }

// Keeps only the last part of the file name and puts it in the design's folder: "out/dome.obj"
// with the design "work/a.json" gives "work/dome.obj". A name ending in a slash has an empty last
// part and is refused, as are "." and "..".
std::string output_beside_design(const std::string& file, const std::string& design_path) {
    const std::size_t slash = file.find_last_of('/');
    const std::string base = slash == std::string::npos ? file : file.substr(slash + 1);
    if (base.empty() || base == "." || base == "..") {
        fail(design_path, "ključ \"" + key_of(FORM_FIELDS[FILE_FIELD]) +
                              "\" ne imenuje fajl: '" + printable_text(file) + "'");
    }
    const std::size_t folder_end = design_path.find_last_of('/');
    // A design path without a folder leaves the bare name, relative to the current directory like
    // the design itself.
    if (folder_end == std::string::npos) return base;
    return design_path.substr(0, folder_end + 1) + base;
}

FormSnapshot load_design(const std::string& path) {
    std::string text;
    try {
        text = read_regular_file(path, MAX_DESIGN_BYTES);
    } catch (const FileError& e) {
        throw DesignError(std::string("dizajn: ") + printable_text(e.what()));
    }
    FormSnapshot form = parse_design(text, path);
    // Follows parse_design, so the name check there sees the name as the file gives it, without
    // the folder joined on here.
    form.texts[FILE_FIELD] = output_beside_design(form.texts[FILE_FIELD], path);
    return form;
}

}  // namespace sarvel
