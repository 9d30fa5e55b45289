/*
 * Reduces a pack and a triangle grouping to one flat record, then renders that record as JSON or
 * as log lines. Struts and connectors are measured from the pack, panels, areas and angles from
 * the grouping, so both must describe the same surface. The two writers read nothing but the
 * record, and work out the footprint's widths themselves.
 */
#include "fabrication/summary.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "common/number_format.h"

namespace sarvel {
namespace {

// Marks a value that cannot be given. It passes through subtraction and division unchanged, so
// heights, widths and ratios built on it need no check of their own.
constexpr double kNoValue = std::numeric_limits<double>::quiet_NaN();

// A real for JSON: null when it is not finite.
nlohmann::json real(double x) { return std::isfinite(x) ? nlohmann::json(x) : nlohmann::json(nullptr); }

// A real for reading in a log line: 3 decimal places.
std::string short_number(double x) { return format_double(std::nearbyint(x * 1000.0) / 1000.0 + 0.0); }

}  // namespace

FabricationSummary summarize_fabrication(const FabricationPack& pack, const TriangleGrouping& grouping, double z_cut,
                                         double length_tol, double angle_tol) {
    FabricationSummary s;
    s.struts = pack.struts.size();
    s.connectors = pack.connectors.size();
    s.panels = grouping.labels.size();
    s.strut_kinds = pack.strut_kinds.size();
    s.connector_kinds = pack.connector_kinds.size();
    s.panel_types = grouping.groups.size();
    s.length_tol = length_tol;
    s.angle_tol = angle_tol;

    s.height = s.x_min = s.x_max = s.y_min = s.y_max = kNoValue;
    for (std::size_t c = 0; c < pack.connectors.size(); ++c) {
        const Point3& p = pack.connectors[c].position;
        // The first connector has to seed the extremes: std::max and std::min return their first
        // argument when a comparison with not-a-number fails, so the starting value would
        // otherwise stay for good.
        if (c == 0) {
            s.height = p.z;
            s.x_min = s.x_max = p.x;
            s.y_min = s.y_max = p.y;
        }
        s.height = std::max(s.height, p.z);
        s.x_min = std::min(s.x_min, p.x);
        s.x_max = std::max(s.x_max, p.x);
        s.y_min = std::min(s.y_min, p.y);
        s.y_max = std::max(s.y_max, p.y);
        // A connector's valence is the number of struts it lists. The map starts a new valence at
        // 0 and keeps the valences ascending, which both writers rely on for their order.
        ++s.connectors_by_valence[pack.connectors[c].struts.size()];
    }
    // Taken off once, after the maximum is known: a top at 3.2 with the plane at 0.7 gives 2.5.
    // Without connectors the height stays not a number.
    s.height -= z_cut;

    // Unlike the extremes, the two sums start at 0, so an empty surface reports zero area and zero
    // length, not null.
    s.surface_area = 0.0;
    for (const auto& [type, stats] : grouping.group_stats) s.surface_area += stats.area;

    s.total_strut_length = 0.0;
    for (const Strut& strut : pack.struts) s.total_strut_length += strut.length;
    // Looks only at the first and last kind, which needs the kinds in ascending length, as
    // group_lengths numbers them.
    s.shortest_strut = pack.strut_kinds.empty() ? kNoValue : pack.strut_kinds.front().shortest;
    s.longest_strut = pack.strut_kinds.empty() ? kNoValue : pack.strut_kinds.back().longest;
    s.length_ratio = s.longest_strut / s.shortest_strut;

    s.smallest_triangle_angle = kNoValue;
    for (const TypeGroup& g : grouping.groups) {
        // Reads only the first angle of the key, so that one must be its smallest.
        const double a = g.key.angles[0];
        // The negated >= lets the first real angle replace the not-a-number start, which a plain <
        // would never do. Angles 60, 52.6, 58 leave 60, then 52.6, then 52.6 again.
        if (!std::isnan(a) && !(a >= s.smallest_triangle_angle)) s.smallest_triangle_angle = a;
    }
    return s;
}

std::string summary_json_text(const FabricationSummary& s) {
    // The ordered type keeps the keys in the order they are assigned below; the plain json type
    // would sort them by name.
    nlohmann::ordered_json j;
    j["jedinice"] = {{"duzina", "m"}, {"ugao", "stepen"}, {"povrsina", "m2"}};
    j["visina_iznad_ravni_preseka"] = real(s.height);
    j["otisak"] = {{"x_min", real(s.x_min)},
                   {"x_max", real(s.x_max)},
                   {"y_min", real(s.y_min)},
                   {"y_max", real(s.y_max)},
                   {"sirina_x", real(s.x_max - s.x_min)},
                   {"sirina_y", real(s.y_max - s.y_min)}};
    j["povrsina"] = real(s.surface_area);
    j["ukupna_duzina_stapova"] = real(s.total_strut_length);
    j["najkraci_stap"] = real(s.shortest_strut);
    j["najduzi_stap"] = real(s.longest_strut);
    j["odnos_najduzi_najkraci"] = real(s.length_ratio);
    j["broj_stapova"] = s.struts;
    j["broj_cvorova"] = s.connectors;
    j["broj_panela"] = s.panels;
    j["broj_vrsta_stapova"] = s.strut_kinds;
    j["broj_vrsta_cvorova"] = s.connector_kinds;
    j["broj_tipova_panela"] = s.panel_types;
    j["najmanji_ugao_trougla"] = real(s.smallest_triangle_angle);
    // Made an object explicitly, so that no connectors gives {} and not null.
    nlohmann::ordered_json by_valence = nlohmann::ordered_json::object();
    for (const auto& [valence, count] : s.connectors_by_valence) by_valence[std::to_string(valence)] = count;
    j["cvorovi_po_valenciji"] = by_valence;
    j["tolerancija_duzine"] = real(s.length_tol);
    j["tolerancija_ugla"] = real(s.angle_tol);
    return j.dump(2) + "\n";
}

// Rounding goes through short_number, where adding 0.0 turns a negative zero into plain zero:
// -0.0002 reads as 0, and 12.34567 as 12.346.
std::vector<std::string> summary_log_lines(const FabricationSummary& s) {
    std::string valences;
    for (const auto& [valence, count] : s.connectors_by_valence) {
        // The separator comes before every entry but the first, as in "valencija 5: 12, valencija
        // 6: 30".
        valences += (valences.empty() ? "" : ", ") + std::string("valencija ") + std::to_string(valence) + ": " +
                    std::to_string(count);
    }
    return {
        "📏 Štapovi: " + std::to_string(s.struts) + " u " + std::to_string(s.strut_kinds) + " vrsta, ukupno " +
            short_number(s.total_strut_length) + " m, od " + short_number(s.shortest_strut) + " do " +
            short_number(s.longest_strut) + " m",
        "🔩 Čvorovi: " + std::to_string(s.connectors) + " u " + std::to_string(s.connector_kinds) + " vrsta (" +
            valences + ")",
        "🔺 Paneli: " + std::to_string(s.panels) + " u " + std::to_string(s.panel_types) + " tipova, površina " +
            short_number(s.surface_area) + " m², najmanji ugao " + short_number(s.smallest_triangle_angle) + "°",
        "🏠 Visina " + short_number(s.height) + " m, otisak " + short_number(s.x_max - s.x_min) + " × " +
            short_number(s.y_max - s.y_min) + " m",
    };
}

}  // namespace sarvel
