#include "run/design_file.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "common/file_io.h"
#include "tubes/boje.h"

namespace sarvel {
namespace {

using Json = nlohmann::ordered_json;

// A form control's key: its batch option without the leading dashes.
std::string key_of(const FormField& field) { return std::string(field.option).substr(2); }

constexpr const char* VERSION_KEY = "format_version";

// A design file is a page of text; anything larger is not one.
constexpr std::size_t MAX_DESIGN_BYTES = std::size_t{1} << 20;
constexpr const char* COLOR_KEY = "color";

[[noreturn]] void fail(const std::string& path, const std::string& what) {
    throw DesignError("dizajn '" + path + "': " + what);
}

std::string text_at(const Json& object, const std::string& key, const std::string& path) {
    const auto it = object.find(key);
    if (it == object.end()) fail(path, "nedostaje ključ \"" + key + "\"");
    if (!it->is_string()) fail(path, "ključ \"" + key + "\" mora biti tekst");
    return it->get<std::string>();
}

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
    const auto position = static_cast<std::size_t>(form.color_position);
    j[COLOR_KEY] = position < BOJE.size() ? BOJE[position].name : BOJE[0].name;
    ExtraOutputs extras = form.extras;  // EXTRA_VALUES hands out its texts by reference
    ExtraOutputs defaults;
    for (const ExtraSwitch& f : EXTRA_SWITCHES) {
        if (!f.omitted_at_default || extras.*f.member != defaults.*f.member) j[key_of(*f.field)] = extras.*f.member;
    }
    for (const ExtraValue& t : EXTRA_VALUES) {
        if (!t.omitted_at_default || t.text(extras) != t.text(defaults)) j[key_of(*t.field)] = t.text(extras);
    }
    return j.dump(2) + "\n";
}

FormSnapshot parse_design(const std::string& text, const std::string& path) {
    Json j;
    try {
        j = Json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        fail(path, std::string("nije ispravan JSON (") + e.what() + ")");
    }
    if (!j.is_object()) fail(path, "nije JSON objekat");
    const auto version = j.find(VERSION_KEY);
    if (version == j.end()) fail(path, std::string("nedostaje ključ \"") + VERSION_KEY + "\"");
    if (!version->is_number_integer() || version->get<std::int64_t>() != DESIGN_FORMAT_VERSION) {
        fail(path, std::string("ključ \"") + VERSION_KEY + "\": podržana je samo verzija " +
                       std::to_string(DESIGN_FORMAT_VERSION));
    }
    FormSnapshot form = default_form();
    std::vector<std::string> known = {VERSION_KEY, COLOR_KEY};
    for (std::size_t i = 0; i < FORM_FIELD_COUNT; ++i) {
        known.push_back(key_of(FORM_FIELDS[i]));
        form.texts[i] = text_at(j, known.back(), path);
    }
    const std::string colour = text_at(j, COLOR_KEY, path);
    form.color_position = -1;
    for (std::size_t p = 0; p < BOJE.size(); ++p) {
        if (colour == BOJE[p].name) form.color_position = static_cast<int>(p);
    }
    if (form.color_position < 0) fail(path, std::string("ključ \"") + COLOR_KEY + "\": nepoznata boja '" + colour + "'");
    for (const ExtraSwitch& f : EXTRA_SWITCHES) {
        known.push_back(key_of(*f.field));
        form.extras.*f.member = flag_at(j, known.back(), path, form.extras.*f.member);
    }
    for (const ExtraValue& t : EXTRA_VALUES) {
        known.push_back(key_of(*t.field));
        if (j.contains(known.back())) t.text(form.extras) = text_at(j, known.back(), path);
    }
    for (const auto& item : j.items()) {
        if (std::find(known.begin(), known.end(), item.key()) == known.end()) {
            fail(path, "nepoznat ključ \"" + item.key() + "\"");
        }
    }
    return form;
}

std::string design_path_for(const std::string& obj_path) {
    const std::string suffix = ".obj";
    if (obj_path.size() >= suffix.size() && obj_path.compare(obj_path.size() - suffix.size(), suffix.size(), suffix) == 0) {
        return obj_path.substr(0, obj_path.size() - suffix.size()) + DESIGN_SUFFIX;
    }
    return obj_path + DESIGN_SUFFIX;
}

void save_design(const std::string& path, const FormSnapshot& form) { write_file(path, design_text(form)); }

FormSnapshot load_design(const std::string& path) {
    std::string text;
    try {
        text = read_regular_file(path, MAX_DESIGN_BYTES);
    } catch (const FileError& e) {
        throw DesignError(std::string("dizajn: ") + e.what());
    }
    return parse_design(text, path);
}

}  // namespace sarvel
