/*
 * Turns the arguments of the batch command into one BatchOptions value and builds the help text
 * that describes them. The parser makes a single pass from left to right: it tries each argument
 * as a switch, then as a design file or a list of tables, and last as an option with a value. The
 * lookup helpers return a pointer to the member an option sets, or null, so the parser writes
 * through that pointer without knowing the option. Rules that involve several options are checked
 * after the pass, when their order no longer matters. Bad input leaves by exception, so a caller
 * receives either a complete result or none.
 */
#include "cli/batch_options.h"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <utility>

#include "common/number_parse.h"
#include "run/design_file.h"
#include "common/named_colors.h"

namespace sarvel {
namespace {

// Position 0 to 9 of a colour given by name or by number 1 to 10.
int color_position(const std::string& value) {
    // Names are tried first and must match exactly, letter case included.
    for (std::size_t p = 0; p < BOJE.size(); ++p) {
        if (value == BOJE[p].name) return static_cast<int>(p);
    }
    // Text that is no number and a number out of range end in the same error below, so the catch
    // is empty on purpose. "3" gives position 2, while "0" passes parse_int but fails the range
    // test. The range is tested before the cast, so the narrowing to int cannot lose anything.
    try {
        const std::int64_t number = parse_int(value);
        if (number >= 1 && number <= static_cast<std::int64_t>(BOJE.size())) return static_cast<int>(number - 1);
    } catch (const NumberError&) {
    }
    throw UsageError("opcija --color: nepoznata boja '" + value + "' (ime sa liste ili broj od 1 do 10)");
}

// One usage row: the option in a column of 20 characters (wider when it needs
// more), then its description.
std::string usage_row(std::string option, const std::string& description) {
    // The size plus one keeps at least one space before the description even when the option fills
    // the column: 7 characters are padded to 20, 24 become 25.
    option.resize(std::max<std::size_t>(20, option.size() + 1), ' ');
    return option + description + "\n";
}

// The usage rows of options that take a value, each with its default.
std::string value_rows(std::initializer_list<const FormField*> fields) {
    std::string rows;
    for (const FormField* f : fields) {
        rows += usage_row(std::string("  ") + f->option + " VREDNOST",
                          std::string(f->label) + " (podrazumevano: " + f->default_text + ")");
    }
    return rows;
}

// The text member of a sweep option that takes a value, or null.
std::string* sweep_option(SweepOptions& sweep, const std::string& name) {
    // The table is built on each call because it holds addresses inside the sweep passed in; a
    // returned pointer is good only while that object lives. An option added here also needs a
    // line in the list parse_batch_options checks when neither --sweep nor --merge is given, or it
    // would be accepted there without effect.
    const std::pair<const char*, std::string*> options[] = {
        {"--out", &sweep.out},           {"--rank", &sweep.rank},           {"--shard", &sweep.shard},
        {"--threads", &sweep.threads},   {"--min-angle", &sweep.min_angle}, {"--max-strut", &sweep.max_strut},
        {"--min-height", &sweep.min_height}, {"--max-height", &sweep.max_height},
        {"--max-util", &sweep.max_util},     {"--min-lambda", &sweep.min_lambda},
        {"--min-stability", &sweep.min_stability}, {"--pareto", &sweep.pareto}};
    for (const auto& [option, member] : options) {
        if (name == option) return member;
    }
    return nullptr;
}

// The switch an option without a value turns on, or null.
bool* flag_option(BatchOptions& options, const std::string& arg) {
    if (arg == "--help" || arg == "-h") return &options.help;
    for (const ExtraSwitch& s : EXTRA_SWITCHES) {
        // The table entry holds a pointer to a member, applied here to this form's extras, so a
        // new entry in EXTRA_SWITCHES is parsed without a change here.
        if (arg == s.field->option) return &(options.form.extras.*s.member);
    }
    if (arg == "--yes") return &options.yes;
    if (arg == "--no-wait") return &options.no_wait;
    if (arg == "--allow-partial") return &options.sweep.allow_partial;
    if (arg == "--sweep") return &options.sweep.sweep;
    // The whole argument is compared, so "--yes=1" matches no switch and goes on to be read as an
    // option with a value.
    return nullptr;
}

// The text an option with a value sets (the colour is read apart), or null.
std::string* value_option(BatchOptions& options, const std::string& name) {
    if (std::string* sweep_value = sweep_option(options.sweep, name)) return sweep_value;
    for (const ExtraValue& v : EXTRA_VALUES) {
        // The address is taken of what text() returns, so it has to be a reference into these
        // extras and not a copy.
        if (name == v.field->option) return &v.text(options.form.extras);
    }
    // FORM_FIELDS and form.texts share one index: the text of field f is texts[f], so their order
    // must agree.
    for (std::size_t f = 0; f < FORM_FIELD_COUNT; ++f) {
        if (name == FORM_FIELDS[f].option) return &options.form.texts[f];
    }
    return nullptr;
}

}  // namespace

// Form fields take their names, labels and defaults from the field tables, so those rows follow
// the tables. The sweep rows are literals and must be edited together with sweep_option and
// flag_option.
std::string batch_usage() {
    std::string u = "Upotreba: sarvel_batch [opcije]\n"
                    "Pravi sve fajlove kupole iz istih polja kao prozor; svaka opcija ima podrazumevanu vrednost forme.\n\n";
    for (const auto& f : FORM_FIELDS) {
        u += usage_row(std::string("  ") + f.option + " VREDNOST",
                       std::string(f.label) + " (podrazumevano: " + f.default_text + ")");
    }
    // The bracket opened here is closed by the text added to the --color row, after the list of
    // colours.
    std::string colors = std::string(COLOR_LABEL) + ": ime ili broj 1-10 (";
    for (std::size_t p = 0; p < BOJE.size(); ++p) {
        // The separator goes before every entry but the first, and the printed number is the
        // position plus one, which is what color_position takes back.
        if (p) colors += ", ";
        colors += std::to_string(p + 1) + " " + BOJE[p].name;
    }
    u += usage_row("  --color BOJA", colors + "; podrazumevano: bela)");
    u += "\nDodatni izlazi (podrazumevano isključeni):\n";
    u += usage_row(std::string("  ") + FABRICATION_CHECK.option,
                   std::string(FABRICATION_CHECK.label) + ": spisak štapova, čvorovi, paneli, sažetak");
    // Written out rather than passed to value_rows because the row names its unit and limit; its
    // default is literal text, not the field's own.
    u += usage_row(std::string("  ") + LENGTH_TOL_MM_FIELD.option + " MM",
                   std::string(LENGTH_TOL_MM_FIELD.label) + ": štapovi iste vrste, najviše 50 (podrazumevano: 1)");
    u += usage_row(std::string("  ") + LENGTH_TOL_FIELD.option + " VREDNOST",
                   "isto u metrima (zastarelo; podrazumevano: " + std::string(LENGTH_TOL_FIELD.default_text) + ")");
    u += value_rows({&ANGLE_TOL_FIELD});
    u += usage_row(std::string("  ") + ONE_SIDED_CHECK.option, ONE_SIDED_CHECK.label);
    u += value_rows({&HUBS_FIELD, &STRUT_WIDTH_FIELD, &HUB_OFFSET_FIELD});
    u += usage_row(std::string("  ") + GLTF_CHECK.option, GLTF_CHECK.label);
    u += usage_row(std::string("  ") + STRUCTURE_CHECK.option,
                   std::string(STRUCTURE_CHECK.label) + ": štapovi pod težinom, snegom i vetrom (CSV, JSON, CalculiX)");
    u += value_rows({&JOINTS_FIELD, &SUPPORTS_FIELD, &SECTION_FIELD, &MATERIAL_FIELD, &GP_FIELD, &SK_FIELD, &QP_FIELD,
                     &CP_FIELD, &SERVICE_CLASS_FIELD, &DEFL_LIMIT_FIELD});
    u += usage_row(std::string("  ") + STABILITY_CHECK.option,
                   std::string(STABILITY_CHECK.label) + ": granični faktor Λ sa imperfekcijom (uključuje i --structure), sporo");
    u += value_rows({&STABILITY_TARGET_FIELD, &IMPERFECTION_FIELD});
    u += usage_row(std::string("  ") + BOOK_CHECK.option,
                   std::string(BOOK_CHECK.label) + ": plan dasaka i ploča (JSON), raspored ploča (DXF), knjiga (PDF)");
    u += value_rows({&PAPER_FIELD, &STOCK_FIELD, &KERF_FIELD, &SHEET_FIELD, &GAP_FIELD, &TRIM_FIELD, &TEMPLATES_FIELD});
    u += usage_row("  --design FAJL", "forma iz fajla dizajna (.sarvel.json); opcije posle nje ga menjaju");
    u += usage_row("  --yes", "pokreni i proračun koji bi napisao više od 1 GB fajlova");
    u += usage_row("  --no-wait", "ne čekaj drugi proračun koji piše iste fajlove, nego odmah završi greškom");
    u += usage_row("  --help", "ova poruka");
    u += "\nIstraživanje (--sweep): polje dobija opseg OD:DO ili OD:DO:KORAK (--n 8:24, --zcut 0:2.5:0.5),\n"
         "svaka kombinacija je jedan dizajn, računat u memoriji bez fajlova dizajna.\n";
    u += usage_row("  --sweep", "istraži sve kombinacije opsega i napiši rangiranu tabelu");
    u += usage_row("  --out FAJL", "CSV tabela dizajna (podrazumevano: sarvel_istrazivanje.csv)");
    u += usage_row("  --rank KLJUČEVI", "redosled, na primer tipovi_trouglova+vrste_stapova+vrste_cvorova,trouglovi");
    u += usage_row("  --min-angle STEPENI", "izbaci iz rangiranja dizajne sa manjim najmanjim uglom trougla");
    u += usage_row("  --max-strut M", "izbaci dizajne sa dužim najdužim štapom");
    u += usage_row("  --min-height M", "izbaci dizajne niže od ovoga iznad ravni preseka");
    u += usage_row("  --max-height M", "izbaci dizajne više od ovoga iznad ravni preseka");
    u += usage_row("  --max-util U", "uz --structure: izbaci dizajne sa većom iskorišćenošću štapa");
    u += usage_row("  --min-lambda L", "uz --structure: izbaci dizajne sa manjim faktorom izvijanja");
    u += usage_row("  --min-stability L",
                   "uz --stability: izbaci dizajne sa manjim graničnim faktorom Λ (sporo: sekunde po dizajnu)");
    u += usage_row("  --pareto KLJUČEVI", "Pareto front (kolona pareto), na primer " + std::string(DEFAULT_PARETO));
    u += usage_row("  --shard K/N", "računaj samo K-ti od N isprepletanih delova istraživanja");
    u += usage_row("  --threads N", "broj radnih niti (podrazumevano: sva jezgra)");
    u += usage_row("  --merge A.csv B.csv", "spoji tabele delova u jednu rangiranu tabelu (--out)");
    u += usage_row("  --allow-partial", "spoji i kad nedostaju dizajni ili je istraživanje prekinuto");
    u += "\nLinije dnevnika idu na standardni izlaz za greške, poruke faza na standardni izlaz.\n"
         "Izlazni kod: 0 posle \"✅ Gotovo!\", 1 posle greške, 2 za pogrešne opcije.\n";
    return u;
}

std::string batch_usage_hint() { return "Upotreba: sarvel_batch [opcije]; sve opcije: sarvel_batch --help\n"; }

namespace {

// The book's switch and settings, which a sweep does not use.
bool is_book_option(const std::string& name) {
    for (const FormField* f : {&BOOK_CHECK, &PAPER_FIELD, &STOCK_FIELD, &KERF_FIELD, &SHEET_FIELD, &GAP_FIELD}) {
        if (name == f->option) return true;
    }
    return false;
}

}  // namespace

// When an option is repeated, the later value replaces the earlier one, except that --merge adds
// to its tables. --help only sets its flag and parsing goes on, so a bad option elsewhere on the
// line still throws.
BatchOptions parse_batch_options(const std::vector<std::string>& args) {
    BatchOptions options;
    std::optional<std::string> file_given;  // --file, kept over a later --design
    std::string book_option;                // the first book option given, for a sweep to refuse
    // A flag rather than a warning added on the spot, so giving the old option twice warns once.
    bool old_length_tol = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (bool* flag = flag_option(options, arg)) {
            *flag = true;
            // Only the first name is kept, as the refusal below names a single option.
            if (book_option.empty() && is_book_option(arg)) book_option = arg;
            continue;
        }
        if (arg == "--design" || arg.rfind("--design=", 0) == 0) {
            // The whole form from a design file; options after it override it.
            std::string path;
            // "--design" alone has 8 characters, so a longer argument that got here has "=" at
            // index 8 and its path starts at index 9.
            if (arg.size() > 8) {
                path = arg.substr(9);
            } else {
                if (i + 1 >= args.size()) throw UsageError("opcija --design traži vrednost");
                path = args[++i];
            }
            // This replaces everything held in the form, including the extras and colour set by
            // earlier options. The sweep options, --yes and --no-wait live outside the form and
            // survive.
            options.form = load_design(path);
            // With "--file a --design d" the name a is put back here; with "--design d --file b"
            // the later option simply overwrites the loaded name.
            if (file_given) options.form.texts[FILE_FIELD] = *file_given;
            continue;
        }
        if (arg == "--merge") {
            // Every following argument up to the next option names a table.
            while (i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0) options.sweep.merge.push_back(args[++i]);
            if (options.sweep.merge.empty()) throw UsageError("opcija --merge traži bar jednu tabelu");
            continue;
        }
        // Only the first "=" splits, so "--out=a=b" sets the value "a=b". Without one, find gives
        // npos and the name is the whole argument.
        const std::size_t eq = arg.find('=');
        const std::string name = arg.substr(0, eq);
        std::string* target = value_option(options, name);
        // --color and the millimetre tolerance may have no target because their values are
        // converted below, not stored as text. An unknown name is refused before its value is
        // looked for.
        if (!target && name != "--color" && name != LENGTH_TOL_MM_FIELD.option) throw UsageError("nepoznata opcija '" + arg + "'");
        std::string value;
        if (eq != std::string::npos) {
            value = arg.substr(eq + 1);
        } else {
            if (i + 1 >= args.size()) throw UsageError("opcija " + name + " traži vrednost");
            // The next argument is taken whatever it looks like, even with leading dashes, so
            // negative numbers work as values. Advancing i keeps the loop from reading it again as
            // an option.
            value = args[++i];
        }
        if (book_option.empty() && is_book_option(name)) book_option = name;
        if (name == LENGTH_TOL_MM_FIELD.option) {
            // Converted at once, so a refused value throws FieldError from here and not later from
            // the run.
            options.form.extras.length_tol = length_tol_from_mm(value);
        } else if (target) {
            *target = value;
            // The address identifies the field, so this holds whatever the option is called in
            // FORM_FIELDS.
            if (target == &options.form.texts[FILE_FIELD]) file_given = value;
            if (name == LENGTH_TOL_FIELD.option) old_length_tol = true;
        } else {
            // Only --color gets here: other names without a target were refused above or handled
            // in the first branch.
            options.form.color_position = color_position(value);
        }
    }
    const SweepOptions& sw = options.sweep;
    if (sw.sweep && !sw.merge.empty()) throw UsageError("opcije --sweep i --merge ne idu zajedno");
    if (!sw.sweep && sw.merge.empty()) {
        // A fresh SweepOptions supplies the default table name: out starts with a name in it, so
        // being empty cannot show whether it was given, as it does for the others.
        const SweepOptions none;
        for (const auto& [option, given] : {std::pair{"--out", sw.out != none.out},
                                            std::pair{"--rank", !sw.rank.empty()},
                                            std::pair{"--shard", !sw.shard.empty()},
                                            std::pair{"--threads", !sw.threads.empty()},
                                            std::pair{"--min-angle", !sw.min_angle.empty()},
                                            std::pair{"--max-strut", !sw.max_strut.empty()},
                                            std::pair{"--min-height", !sw.min_height.empty()},
                                            std::pair{"--max-height", !sw.max_height.empty()},
                                            std::pair{"--max-util", !sw.max_util.empty()},
                                            std::pair{"--min-lambda", !sw.min_lambda.empty()},
                                            std::pair{"--min-stability", !sw.min_stability.empty()},
                                            std::pair{"--pareto", !sw.pareto.empty()}}) {
            // The first match in list order is reported, not the first on the command line.
            if (given) throw UsageError(std::string("opcija ") + option + " važi samo uz --sweep ili --merge");
        }
    }
    // Since --sweep with --merge was refused above, this also rejects --allow-partial beside
    // --sweep.
    if (sw.allow_partial && sw.merge.empty()) throw UsageError("opcija --allow-partial važi samo uz --merge");
    if ((sw.sweep || !sw.merge.empty()) && !book_option.empty()) {
        throw UsageError("opcija " + book_option + " ne važi uz " + (sw.sweep ? "--sweep" : "--merge") +
                         ": istraživanje ne piše knjigu za gradnju");
    }
    if (old_length_tol) {
        // Warnings are returned for the caller to print, and are added after the checks that
        // throw.
        options.warnings.push_back(std::string("⚠️ Upozorenje: opcija ") + LENGTH_TOL_FIELD.option +
                                   " (u metrima) je zastarela; koristi " + LENGTH_TOL_MM_FIELD.option +
                                   " (u milimetrima)");
    }
    return options;
}

}  // namespace sarvel
