/*
 * Translates between hub system words and ConnectorSystem, and computes hub geometry and dowel
 * joint strength from it. parse_hub_system picks the kind and fills its settings; the functions
 * that take a ConnectorSystem then switch on that kind. For fin plates, fin_layout places the
 * dowels, and the plate length, rotational stiffness and capacity are derived from that one
 * layout. Lengths are in mm and angles in degrees.
 */
#include "fabrication/connector_system.h"

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <numbers>
#include <stdexcept>

#include "common/number_format.h"
#include "common/number_parse.h"

namespace sarvel {
namespace {

// Angles arrive in degrees, while std::tan takes radians.
constexpr double kDegree = std::numbers::pi / 180.0;

// tan of half the angle, the angle capped at 179° so that a strut alone at
// its hub (180°) still gives a finite distance.
double half_angle_tan(double angle) { return std::tan(std::min(angle, 179.0) * kDegree / 2.0); }

std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// Reads "limovi:N:D", the fin-plate hub with N dowels of diameter D mm per
// strut end, into hub; throws std::invalid_argument naming what is wrong.
void read_dowels(const std::string& word, FinPlateHub& hub) {
    // For "limovi:2:12" the rest is "2:12", split at its first colon into count "2" and diameter
    // "12".
    const std::string rest = word.substr(std::string("limovi:").size());
    const auto colon = rest.find(':');
    const std::string count = rest.substr(0, colon);
    const std::string diameter = colon == std::string::npos ? std::string() : rest.substr(colon + 1);
    const std::string form = "Sistem čvorova: '" + word + "' nije limovi:N:D (N trnova prečnika D mm po kraju štapa, ";
    std::int64_t n = 0;
    double d = 0.0;
    try {
        n = parse_int(count);
        d = parse_real(diameter);
    } catch (const NumberError&) {
        throw std::invalid_argument(form + "na primer limovi:2:12)");
    }
    if (n < 1 || n > static_cast<std::int64_t>(MOST_DOWELS)) {
        throw std::invalid_argument(form + "N od 1 do " + std::to_string(MOST_DOWELS) + ", a ne " + count + ")");
    }
    // Written as a negated range so that a NaN, which fails both comparisons, is refused too.
    if (!(d >= SMALLEST_DOWEL && d <= LARGEST_DOWEL)) {
        throw std::invalid_argument(form + "D od " + format_double(SMALLEST_DOWEL) + " do " +
                                    format_double(LARGEST_DOWEL) + " mm, a ne " + trimmed(diameter) + ")");
    }
    // hub is written only after both numbers pass, so a refused word leaves it unchanged.
    hub.dowels = static_cast<std::size_t>(n);
    hub.dowel_diameter = d;
}

}  // namespace

ConnectorSystem parse_hub_system(const std::string& word) {
    const std::string w = trimmed(word);
    ConnectorSystem system;
    if (w == "stampani" || w == "stampani-kvadrat") {
        system.kind = HubSystem::printed;
        system.printed.round = w == "stampani";
    } else if (w == "limovi" || w.rfind("limovi:", 0) == 0) {
        // The bare word keeps the default dowels of FinPlateHub; the prefix test includes the
        // colon, so "limovix" is an unknown system.
        system.kind = HubSystem::fin_plate;
        if (w != "limovi") read_dowels(w, system.plate);
    } else if (w == "rucno") {
        system.kind = HubSystem::given;
    } else {
        throw std::invalid_argument("Sistem čvorova: nepoznat sistem '" + w +
                                    "' (stampani, stampani-kvadrat, limovi, limovi:N:D ili rucno)");
    }
    return system;
}

// Gives a word that parse_hub_system accepts. For a given system the word holds the kind alone, so
// given_setback has to be kept elsewhere.
std::string hub_system_word(const ConnectorSystem& system) {
    switch (system.kind) {
        case HubSystem::printed: return system.printed.round ? "stampani" : "stampani-kvadrat";
        case HubSystem::fin_plate: {
            const FinPlateHub defaults;
            // Default dowels give the short word, so a word that spells the defaults out comes
            // back as "limovi".
            if (system.plate.dowels == defaults.dowels && system.plate.dowel_diameter == defaults.dowel_diameter) {
                return "limovi";
            }
            return "limovi:" + std::to_string(system.plate.dowels) + ":" + format_double(system.plate.dowel_diameter);
        }
        case HubSystem::given: break;
    }
    return "rucno";
}

std::string hub_system_title(const ConnectorSystem& system) {
    switch (system.kind) {
        case HubSystem::printed: return "štampani čvor sa utičnicama";
        case HubSystem::fin_plate: return "čelični čvor sa limovima i trnovima";
        case HubSystem::given: break;
    }
    return "zadato odstupanje";
}

// The closer the nearest strut, the farther out the sockets start, but never inside the core
// radius. With width 40, wall 4 and core radius 30, the numerator is 32.288: at 90° the distance
// is 32.288, at 60° about 55.9.
double printed_core_distance(const PrintedHub& hub, double nearest_angle) {
    return std::max(hub.core_radius, (hub.width * 0.7072 + hub.wall) / half_angle_tan(nearest_angle));
}

// Half the strut width plus the gap must fit beside the bisector to the nearest strut. With
// strut_b 80 and gap 5, 60° gives 45 / tan 30° ≈ 77.9, unless the core radius is larger.
double plate_setback(const FinPlateHub& hub, double nearest_angle) {
    return std::max(hub.core_radius, (hub.strut_b / 2.0 + hub.gap) / half_angle_tan(nearest_angle));
}

double strut_end_setback(const ConnectorSystem& system, double nearest_angle) {
    switch (system.kind) {
        case HubSystem::printed: return printed_core_distance(system.printed, nearest_angle);
        case HubSystem::fin_plate: return plate_setback(system.plate, nearest_angle);
        case HubSystem::given: break;
    }
    return system.given_setback;
}

// Dowel positions are measured from the strut's end. For two dowels of 12 mm the end distance is
// max(84, 80) = 84 and the spacing 60, so they sit at 84 and 144 with a plate margin of 24; at 10
// mm the 80 mm minimum applies.
FinLayout fin_layout(const FinPlateHub& hub) {
    const double d = hub.dowel_diameter;
    FinLayout layout;
    layout.end_distance = std::max(7.0 * d, 80.0);
    layout.spacing = 5.0 * d;
    for (std::size_t i = 0; i < hub.dowels; ++i) {
        layout.dowels.push_back(layout.end_distance + static_cast<double>(i) * layout.spacing);
    }
    layout.plate_margin = 2.0 * d;
    layout.fin_height = hub.strut_h - 20.0;
    return layout;
}

// Layout positions start at the strut's end, so the setback is added to reach the hub's centre and
// the core radius taken off. With setback 100, last dowel 144, margin 24 and core radius 60 the
// plate is 208 long.
double fin_length(const FinPlateHub& hub, double setback) {
    const FinLayout layout = fin_layout(hub);
    const double last = layout.dowels.empty() ? 0.0 : layout.dowels.back();
    return ((setback + last) + layout.plate_margin) - hub.core_radius;
}

double dowel_slip_modulus(double dowel_diameter, double mean_density) {
    return 2.0 * 2.0 * (std::pow(mean_density, 1.5) * dowel_diameter / 23.0);
}

// Sums squared distances from the group's centre. Dowels at 84 and 144 have their centre at 114
// and a sum of 900 + 900 = 1800, while a single dowel gives 0, so it resists no rotation here.
double dowel_group_stiffness(const FinPlateHub& hub, double mean_density) {
    const FinLayout layout = fin_layout(hub);
    double centre = 0.0;
    for (double x : layout.dowels) centre += x;
    // The lower bound of 1 keeps an empty layout from dividing 0 by 0.
    centre /= static_cast<double>(std::max<std::size_t>(1, layout.dowels.size()));
    double sum = 0.0;
    for (double x : layout.dowels) sum += (x - centre) * (x - centre);
    // N/mm · mm² = Nmm per radian; 1 kNm = 1e6 Nmm.
    return dowel_slip_modulus(hub.dowel_diameter, mean_density) * sum / 1e6;
}

// Takes the weakest of three failure modes per shear plane and scales it to the whole group.
// strut_b must exceed fin_thickness, because the side thickness is a divisor in the second mode.
DowelCapacity dowel_capacity(const FinPlateHub& hub, double characteristic_density, double k_mod, double gamma_m) {
    const double d = hub.dowel_diameter;
    DowelCapacity c;
    c.embedment = 0.082 * (1.0 - 0.01 * d) * characteristic_density;
    c.yield_moment = 0.3 * hub.dowel_fu * std::pow(d, 2.6);
    // The wood left on each side of the fin: a strut 80 wide with an 8 mm fin has 36.
    c.side = (hub.strut_b - hub.fin_thickness) / 2.0;
    const double f = c.embedment, t = c.side, m = c.yield_moment;
    c.modes[0] = f * t * d;
    c.modes[1] = f * t * d * (std::sqrt(2.0 + 4.0 * m / (f * d * (t * t))) - 1.0);
    c.modes[2] = 2.3 * std::sqrt(m * f * d);
    c.per_plane = std::min({c.modes[0], c.modes[1], c.modes[2]});
    const double n = static_cast<double>(hub.dowels);
    const FinLayout layout = fin_layout(hub);
    // Dowels in a row count for less than their number: two give about 1.866 · 0.788 ≈ 1.47. A
    // single dowel skips the formula, which would reduce it although it shares no load.
    c.effective = hub.dowels > 1 ? std::min(n, std::pow(n, 0.9) * std::pow(layout.spacing / (13.0 * d), 0.25)) : n;
    // The 2 is for the two shear planes of each dowel, one on either side of the fin; dividing by
    // 1000 turns N into kN.
    c.design = c.effective * 2.0 * c.per_plane * k_mod / gamma_m / 1000.0;
    return c;
}

// A printed square hub gives its width twice, so width 40 becomes "rect:40:40". A given system
// implies no section and returns empty text.
std::string system_section(const ConnectorSystem& system) {
    switch (system.kind) {
        case HubSystem::printed: {
            const std::string w = format_double(system.printed.width);
            return system.printed.round ? "round:" + w : "rect:" + w + ":" + w;
        }
        case HubSystem::fin_plate:
            return "rect:" + format_double(system.plate.strut_b) + ":" + format_double(system.plate.strut_h);
        case HubSystem::given: break;
    }
    return "";
}

}  // namespace sarvel
