/*
 * Turns command-line arguments into a form snapshot and builds the usage text from the same field
 * tables, so a field added to FORM_FIELDS is both accepted and listed. Parsing starts from the
 * form's defaults and overwrites what the arguments name. Field values stay unparsed text here;
 * only the colour is resolved at once, so a bad colour fails during option parsing and a bad
 * number does not.
 */
#include "app/batch_options.h"

#include <algorithm>
#include <stdexcept>

#include "common/number_parse.h"
#include "tubes/boje.h"

namespace sarvel {
namespace {

// Position 0 to 9 of a colour given by name or by number 1 to 10.
int color_position(const std::string& value) {
    // Names are tried first and must match exactly, byte for byte.
    for (std::size_t p = 0; p < BOJE.size(); ++p) {
        if (value == BOJE[p].name) return static_cast<int>(p);
    }
    try {
        const std::int64_t number = parse_int(value);
        // Numbers count from 1 and positions from 0, so "3" gives position 2. A number out of
        // range and a text that is no number both end at the same error below.
        if (number >= 1 && number <= static_cast<std::int64_t>(BOJE.size())) return static_cast<int>(number - 1);
    } catch (const NumberError&) {
    }
    throw UsageError("opcija --color: nepoznata boja '" + value + "' (ime sa liste ili broj od 1 do 10)");
}

// One usage row: the option in a column of 20 characters (wider when it needs
// more), then its description.
std::string usage_row(std::string option, const std::string& description) {
    // The extra 1 keeps a space before the description: "  --segs VREDNOST" has 17 characters and
    // is padded to 20, while "  --length-tol VREDNOST" has 23 and grows to 24.
    option.resize(std::max<std::size_t>(20, option.size() + 1), ' ');
    return option + description + "\n";
}

}  // namespace

std::string batch_usage() {
    std::string u = "Upotreba: sarvel_batch [opcije]\n"
                    "Pravi sve fajlove kupole iz istih polja kao prozor; svaka opcija ima podrazumevanu vrednost forme.\n\n";
    for (const auto& f : FORM_FIELDS) {
        u += usage_row(std::string("  ") + f.option + " VREDNOST",
                       std::string(f.label) + " (podrazumevano: " + f.default_text + ")");
    }
    std::string colors = std::string(COLOR_LABEL) + ": ime ili broj 1-10 (";
    for (std::size_t p = 0; p < BOJE.size(); ++p) {
        if (p) colors += ", ";
        colors += std::to_string(p + 1) + " " + BOJE[p].name;
    }
    // The closing bracket after the default colour matches the one opened before the list of
    // names.
    u += usage_row("  --color BOJA", colors + "; podrazumevano: bela)");
    u += "\nDodatni izlazi (podrazumevano isključeni):\n";
    u += usage_row(std::string("  ") + FABRICATION_CHECK.option,
                   std::string(FABRICATION_CHECK.label) + ": spisak štapova, čvorovi, paneli, sažetak");
    for (const FormField* f : {&LENGTH_TOL_FIELD, &ANGLE_TOL_FIELD}) {
        u += usage_row(std::string("  ") + f->option + " VREDNOST",
                       std::string(f->label) + " (podrazumevano: " + f->default_text + ")");
    }
    u += usage_row(std::string("  ") + GLTF_CHECK.option, GLTF_CHECK.label);
    u += usage_row("  --yes", "pokreni i proračun koji bi napisao više od 1 GB fajlova");
    u += usage_row("  --help", "ova poruka");
    u += "\nLinije dnevnika idu na standardni izlaz za greške, poruke faza na standardni izlaz.\n"
         "Izlazni kod: 0 posle \"✅ Gotovo!\", 1 posle greške, 2 za pogrešne opcije.\n";
    return u;
}

BatchOptions parse_batch_options(const std::vector<std::string>& args) {
    BatchOptions options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Flags are compared with the whole argument, so "--yes=1" is not taken as --yes and ends
        // as an unknown option. Help does not stop the loop: a wrong option after it still throws.
        if (arg == "--help" || arg == "-h") {
            options.help = true;
            continue;
        }
        if (arg == FABRICATION_CHECK.option) {
            options.form.extras.fabrication = true;
            continue;
        }
        if (arg == GLTF_CHECK.option) {
            options.form.extras.gltf = true;
            continue;
        }
        if (arg == "--yes") {
            options.yes = true;
            continue;
        }
        const std::size_t eq = arg.find('=');
        // Without an equals sign eq is npos, and substr then gives the whole argument as the name.
        const std::string name = arg.substr(0, eq);
        std::string value;
        const bool known = name == "--color" || name == LENGTH_TOL_FIELD.option || name == ANGLE_TOL_FIELD.option || [&] {
            for (const auto& f : FORM_FIELDS) {
                if (name == f.option) return true;
            }
            return false;
        }();
        // Checked before a value is fetched, so a misspelt last option is reported as unknown and
        // not as lacking a value.
        if (!known) throw UsageError("nepoznata opcija '" + arg + "'");
        if (eq != std::string::npos) {
            // Only the first equals sign separates: "--file=a=b.obj" gives the value "a=b.obj",
            // and "--file=" gives an empty value.
            value = arg.substr(eq + 1);
        } else {
            if (i + 1 >= args.size()) throw UsageError("opcija " + name + " traži vrednost");
            // The next argument is taken as it stands, leading dash or not, which lets "--cx -1.5"
            // work. Advancing i keeps the loop from reading the value as an option.
            value = args[++i];
        }
        if (name == "--color") {
            options.form.color_position = color_position(value);
            continue;
        }
        if (name == LENGTH_TOL_FIELD.option) {
            options.form.extras.length_tol = value;
            continue;
        }
        if (name == ANGLE_TOL_FIELD.option) {
            options.form.extras.angle_tol = value;
            continue;
        }
        for (std::size_t f = 0; f < FORM_FIELD_COUNT; ++f) {
            // An option given twice keeps its last value.
            if (name == FORM_FIELDS[f].option) options.form.texts[f] = value;
        }
    }
    return options;
}

}  // namespace sarvel
