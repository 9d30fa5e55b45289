/*
 * Runs the structural check as one stage: it takes or builds a fabrication pack, computes the
 * check, turns it into texts held in memory, and then writes the files and logs the results. One
 * StructureCheck carries the data throughout; the nonlinear result is stored inside it and decides
 * whether the summary is extended and a fourth file appears. The log builders only read that
 * check, and they shift zero-based indices to one-based numbers in the text alone. The order
 * matters: a mechanism or a stop raised during the computation ends the stage before any output
 * exists.
 */
#include "structure/structure.h"

#include <cmath>
#include <optional>
#include <stdexcept>

#include "common/number_format.h"
#include "common/paths.h"
#include "fabrication/pack.h"
#include "structure/nonlinear_stability.h"
#include "structure/structure_files.h"

namespace sarvel {
namespace {

// A real for reading in a log line: 3 decimal places.
std::string short_number(double x) { return format_double(std::nearbyint(x * 1000.0) / 1000.0 + 0.0); }

// Numbers are one-based and joined by commas, so {0, 4} gives "1, 5"; an empty list gives an empty
// text.
std::string connector_list(const std::vector<std::size_t>& connectors) {
    std::string out;
    for (const std::size_t c : connectors) out += (out.empty() ? "" : ", ") + std::to_string(c + 1);
    return out;
}

// The order of the tests matters: a factor of exactly 0 stands for a mechanism and a non-finite
// one for no buckling, and both return before the strut or the combination is read. Just a finite,
// nonzero factor has a shape and a combination to name.
std::string stability_text(const StructureCheck& c, const StabilityCheck& s) {
    if (s.factor == 0.0) return "0 (mehanizam, čvorovi " + connector_list(s.connectors) + ")";
    if (!std::isfinite(s.factor)) return "nema izvijanja (nema pritiska)";
    const std::string kind = s.joint ? "čvorni oblik, čvorovi " + connector_list(s.connectors)
                                     : "izvijanje štapa " + std::to_string(s.strut + 1);
    return short_number(s.factor) + " (" + kind + ", " + combination_name(c, s.combination) + ")";
}

}  // namespace

StructurePaths structure_paths(const std::string& obj_path) {
    // The fields are filled by position and are all strings, so a swapped pair would still
    // compile; keep this order equal to the struct's.
    const std::string stem = extension_stem(obj_path);
    return {stem + "_statika.csv", stem + "_statika.json", stem + "_statika.inp", stem + "_stabilnost.inp"};
}

std::string structure_input_line(const StructureSettings& s) {
    // Whatever is neither pinned nor rigid reads as semi-rigid, the one kind for which K is
    // printed next.
    const char* hubs = s.hubs == HubKind::pinned ? "zglobni" : s.hubs == HubKind::rigid ? "kruti" : "polukruti";
    std::string out = std::string("🧮 Ulaz: čvorovi ") + hubs;
    if (s.hubs == HubKind::semi_rigid) out += " (K = " + plain_number(s.spring) + " kNm/rad)";
    out += std::string(", oslonci ") + (s.fixed_supports ? "ukliješteni" : "zglobni") + ", presek " + s.section_text +
           ", materijal " + s.material.name + ", gp " + plain_number(s.gp) + ", sk " + plain_number(s.sk) + ", qp " +
           plain_number(s.qp) + " kN/m², c_pe " + plain_number(s.cp.windward) + "/" + plain_number(s.cp.crown) + "/" +
           plain_number(s.cp.leeward);
    if (s.material.timber) out += ", klasa upotrebe " + std::to_string(s.service_class);
    return out;
}

std::vector<std::string> structure_log_lines(const StructureCheck& c, const StructureSettings& s) {
    std::vector<std::string> lines{structure_input_line(s)};
    const std::string util = short_number(c.utilisation.value) + " (štap " + std::to_string(c.utilisation.where + 1) +
                             ", " + combination_name(c, c.utilisation.combination) + ")";
    // The comparison is strict: a utilisation of exactly 1 gets the plain line.
    lines.push_back(c.utilisation.value > 1.0 ? "⚠️ Upozorenje: iskorišćenost " + util + " je veća od 1"
                                              : "🏗️ Najveća iskorišćenost: " + util);
    // Deflection and span are in metres: 0.02 on a span of 10 prints as 20 mm and a ratio of 500.
    // A zero deflection prints ∞, which keeps the division from running.
    const std::string deflection =
        short_number(c.deflection.value * 1000.0) + " mm (čvor " + std::to_string(c.deflection.where + 1) + ", " +
        combination_name(c, c.deflection.combination) + "), raspon/ugib " +
        (c.deflection.value > 0.0 ? std::to_string(std::llround(c.span / c.deflection.value)) : "∞");
    const std::string limit = "raspon/" + plain_number(s.defl_limit) + " = " +
                              short_number(c.deflection_limit * 1000.0) + " mm";
    lines.push_back(c.deflection.value > c.deflection_limit
                        ? "⚠️ Upozorenje: ugib " + deflection + " je veći od granice " + limit
                        : "📉 Najveći ugib: " + deflection + ", granica " + limit);
    const std::string lambda = stability_text(c, c.stability);
    // The tests run from worst to best, so a λ below 1 gets the stronger warning even though it
    // also misses a higher target. With a target of 4, 0.8 takes the first branch, 2.5 the second
    // and 4 the last; a mechanism's 0 lands in the first and an infinite factor in the last.
    if (c.stability.factor < 1.0) {
        lines.push_back("⚠️ Upozorenje: λ = " + lambda + " je manje od 1");
    } else if (c.stability.factor < s.stability_target) {
        lines.push_back("⚠️ Upozorenje: λ = " + lambda + " je manje od cilja " + plain_number(s.stability_target));
    } else {
        lines.push_back("🔁 λ = " + lambda);
    }
    const std::string hinged = "λ sa zglobnim čvorovima: " + stability_text(c, c.hinged);
    lines.push_back(c.hinged.factor < 1.0 ? "⚠️ Upozorenje: " + hinged + " je manje od 1" : "🔩 " + hinged);
    double amplifier = 1.0;
    for (const CombinationCheck& k : c.combinations) {
        // Non-finite amplifiers are skipped, since a single infinity would become the maximum.
        // Starting from 1 means that no line appears unless some combination is really amplified;
        // by the printed formula, λ = 5 gives 1.25.
        if (std::isfinite(k.amplifier)) amplifier = std::max(amplifier, k.amplifier);
    }
    if (amplifier > 1.0) {
        lines.push_back("📈 Momenti kombinacija sa λ < 10 uvećani su za 1/(1 − 1/λ), najviše " +
                        short_number(amplifier) + " puta");
    }
    if (s.hubs != HubKind::pinned) {
        lines.push_back("🔧 Najveći moment u čvoru: " + short_number(c.hub_moment.value) + " kNm (štap " +
                        std::to_string(c.hub_moment.where + 1) + ", " + combination_name(c, c.hub_moment.combination) +
                        ")");
    }
    lines.push_back(c.uplift.value > 0.0 ? "⬆️ Najveće odizanje oslonca: " + short_number(c.uplift.value) +
                                               " kN (čvor " + std::to_string(c.uplift.where + 1) + ", " +
                                               combination_name(c, c.uplift.combination) + ")"
                                         : "⬆️ Nijedan oslonac se ne odiže");
    lines.push_back("⚖️ Masa štapova: " + short_number(c.mass) + " kg");
    lines.push_back("📋 Ocena: " + structure_verdict(c, s));
    return lines;
}

std::vector<std::string> joint_log_lines(const StructureCheck& c, const StructureSettings& s,
                                         const FabricationPack& pack) {
    std::vector<std::string> lines;
    // Without a hub system nothing is said, and check_joints is not called.
    if (s.hub_system.empty()) return lines;
    std::string joints = s.hubs == HubKind::pinned  ? "zglobni spojevi"
                         : s.hubs == HubKind::rigid ? "kruti spojevi"
                                                    : "polukruti spojevi, K = " + short_number(s.spring) + " kNm/rad";
    lines.push_back("🔗 Sistem čvorova: " + s.hub_system + ", " + joints + (s.joints_from_system ? " (iz sistema)" : ""));
    if (s.hubs == HubKind::rigid) {
        lines.push_back("⚠️ Upozorenje: kruti čvorovi su pretpostavka koju nijedan od sistema čvorova ne daje; "
                        "stvarni čvor popušta i λ je manje");
    }
    const JointCheck j = check_joints(c, s);
    // This return must stay ahead of the lookups below: a non-finite utilisation leaves no
    // governing strut end to report, so the lines gathered so far are the whole answer.
    if (!std::isfinite(j.utilisation)) return lines;
    const Strut& strut = pack.struts[j.strut];
    // Takes 0 or 1 for the strut's end and goes from strut to connector to kind. The number shown
    // is the connector's vertex plus one, not its position in the pack.
    const auto hub = [&](std::size_t end) {
        const Connector& connector = pack.connectors[strut.connectors[end]];
        return std::to_string(connector.vertex + 1) + " (" + pack.connector_kinds[connector.kind].name + ")";
    };
    const std::string where = "štap " + std::to_string(j.strut + 1) + ", čvorovi " + hub(0) + " i " + hub(1) +
                              ": N = " + short_number(j.force) + " kN, nosivost kraja " + short_number(j.capacity) +
                              " kN";
    lines.push_back(j.utilisation > 1.0
                        ? "⚠️ Upozorenje: trnovi ne nose silu u štapu, iskorišćenost " + short_number(j.utilisation) +
                              " (" + where + ")"
                        : "🔩 Najveća iskorišćenost trnova: " + short_number(j.utilisation) + " (" + where + ")");
    return lines;
}

StructureCheck structure_main_function(const SurfaceResult& surface, const StructureStageOptions& options,
                                       const std::function<void(const std::string&)>& log, const StopFlag* stop,
                                       OutputHold* hold, const FabricationPack* given_pack) {
    const StructurePaths paths = structure_paths(options.obj_path);
    // Declared at function scope because the pack reference below may point into it and is used
    // until the last log line.
    std::optional<FabricationPack> built;
    if (!given_pack) {
        built = build_fabrication_pack(surface.merged.verts, surface.edges, surface.triangles, options.length_tol,
                                       options.angle_tol);
    }
    const FabricationPack& pack = given_pack ? *given_pack : *built;
    check_stop(stop);
    StructureCheck check;
    try {
        check = check_structure(pack, surface.merged.verts, surface.triangles, options.settings, stop);
    } catch (const MechanismError& e) {
        throw std::runtime_error("oslonci ne drže konstrukciju (mehanizam, matrica krutosti je singularna); "
                                 "slobodni čvorovi: " + connector_list(e.free_nodes));
    }
    // Needs the finished linear check as its input, and must precede the tests of check.nonlinear
    // below, which choose the extra outputs.
    if (options.stability.enabled) check.nonlinear = check_nonlinear_stability(check, options.stability, stop);
    const std::string csv = structure_csv_text(pack, options.settings, check);
    std::string json = structure_json_text(pack, options.settings, check);
    const std::string inp = structure_inp_text(options.settings, check);
    std::string stability_inp;
    if (check.nonlinear) {
        // The summary is replaced by its extended text, so the JSON file is written once with both
        // results.
        json = stability_json_text(json, *check.nonlinear);
        stability_inp = stability_inp_text(options.settings, check, *check.nonlinear);
    }
    // The last look at the stop flag in this function: once writing starts, the loop does not
    // consult it, so a late stop does not split the set of files here.
    check_stop(stop);
    using Output = std::pair<const std::string*, const std::string*>;
    // Pairs of pointers avoid copying the long texts. A write that throws ends the loop, so the
    // later files and the closing lines are not produced.
    for (const auto& [path, text] : {Output{&paths.csv, &csv}, Output{&paths.json, &json}, Output{&paths.inp, &inp},
                                     Output{&paths.stability_inp, &stability_inp}}) {
        // The deck is recognised by its address, not its content; without this skip an empty
        // stability file would be written whenever the nonlinear check is off.
        if (text == &stability_inp && !check.nonlinear) continue;
        write_whole_output(*path, *text, hold);
        log("✅ Sačuvan: " + *path);
    }
    // Results are logged after every file has gone through, so they follow the saved-file lines.
    for (const std::string& line : structure_log_lines(check, options.settings)) log(line);
    for (const std::string& line : joint_log_lines(check, options.settings, pack)) log(line);
    if (check.nonlinear) log(stability_log_line(*check.nonlinear));
    return check;
}

}  // namespace sarvel
