#pragma once
// The connector system: the kind of hub a dome is built with. One choice
// decides the strut section the hub takes, how far each strut end stops short
// of the hub's centre (its setback), the rotational stiffness of a joint, the
// fasteners and the drawings of the hubs.
//
// Lengths are in millimetres, angles in degrees, forces in newtons unless a
// name says otherwise.

#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace sarvel {

enum class HubSystem {
    printed,    // "stampani": a printed socket hub, one bolt across each socket
    fin_plate,  // "limovi": a steel core with a welded fin plate per strut, dowelled into slotted timber
    given,      // "rucno": any other hub, with one setback typed by the user
};

// The systems' plain words, the default first (what --hubs and the window
// offer; "limovi:N:D" gives the fin plates other dowels).
inline constexpr std::array<const char*, 4> HUB_SYSTEM_WORDS = {"limovi", "stampani", "stampani-kvadrat", "rucno"};

// The printed socket hub. A strut end sits on the floor of its socket, which
// starts core_distance(angle) from the hub's centre.
struct PrintedHub {
    bool round = true;          // round strut, else square
    double width = 20.0;        // strut diameter or side
    double wall = 3.0;          // socket wall
    double socket_depth = 30.0;
    double bolt_diameter = 5.0;
    double core_radius = 20.0;  // the smallest distance from the centre to a socket floor
};

// The steel fin-plate hub for rectangular timber struts: every strut end is
// slotted over its fin and fixed by a row of dowels along the strut.
struct FinPlateHub {
    double strut_b = 45.0;        // timber width, across the fin
    double strut_h = 95.0;        // timber depth, along the fin's height
    double fin_thickness = 8.0;   // S235 plate
    std::size_t dowels = 2;       // per strut end, in one row along the strut
    double dowel_diameter = 12.0;
    double dowel_fu = 360.0;      // dowel steel's ultimate strength, MPa (S235)
    double gap = 5.0;             // between the corners of neighbouring strut ends
    double core_radius = 40.0;    // the steel core the fins are welded to
};

struct ConnectorSystem {
    HubSystem kind = HubSystem::fin_plate;
    PrintedHub printed;
    FinPlateHub plate;
    double given_setback = 0.0;  // the "rucno" system's setback at every strut end
};

// The dowels a fin-plate strut end may have, and their diameters (mm).
inline constexpr std::size_t MOST_DOWELS = 8;
inline constexpr double SMALLEST_DOWEL = 6.0;
inline constexpr double LARGEST_DOWEL = 30.0;

// Takes a word ("stampani", "stampani-kvadrat", "limovi", "limovi:N:D" for
// N dowels of diameter D mm per strut end, "rucno", white space around it
// ignored); gives the system with its default parameters and those the word
// gives. Throws std::invalid_argument naming the field "Sistem čvorova" and
// what is wrong for another word, N outside 1..8 or D outside 6..30 mm.
ConnectorSystem parse_hub_system(const std::string& word);

// Takes a system; gives its word ("stampani", "stampani-kvadrat", "limovi",
// "limovi:N:D" when the dowels are not the default 2 of 12 mm, "rucno").
std::string hub_system_word(const ConnectorSystem& system);

// Takes a system; gives its name for people ("štampani čvor sa utičnicama",
// "čelični čvor sa limovima i trnovima", "zadato odstupanje").
std::string hub_system_title(const ConnectorSystem& system);

// Takes the printed hub and the smallest angle from a socket to another
// socket of its hub (degrees); gives the distance from the hub's centre to
// that socket's floor: max(core, (0.7072·w + wall) / tan(min(a, 179°)/2)),
// so the walls of two sockets at angle a do not meet (0.7072·w is half the
// diagonal of a square strut, rounded up). The hubs' OpenSCAD file uses the
// same formula. O(1).
double printed_core_distance(const PrintedHub& hub, double nearest_angle);

// Takes the fin-plate hub and the smallest angle from a strut to another
// strut at its hub (degrees); gives the distance from the hub's centre to the
// strut's end face: max(core, (b/2 + gap) / tan(min(a, 179°)/2)), the
// smallest at which the strut's width clears its nearest neighbour with the
// gap to spare. O(1).
double plate_setback(const FinPlateHub& hub, double nearest_angle);

// Takes a system and the smallest angle at a socket (degrees); gives that
// strut end's setback in millimetres: printed_core_distance, plate_setback or
// the given setback. O(1).
double strut_end_setback(const ConnectorSystem& system, double nearest_angle);

// Where the dowels of a fin-plate strut end sit and how long its fin is.
struct FinLayout {
    double end_distance = 0.0;           // a3 = max(7d, 80 mm): strut end face to first dowel
    double spacing = 0.0;                // a1 = 5d: dowel to dowel along the strut
    std::vector<double> dowels;          // each dowel's distance from the strut end face
    double plate_margin = 0.0;           // 2d: last dowel to the fin's tip
    double fin_height = 0.0;             // strut depth less 10 mm of timber above and below
};

// Takes the fin-plate hub; gives the layout of one strut end's dowels and
// fin. O(dowels).
FinLayout fin_layout(const FinPlateHub& hub);

// Takes the fin-plate hub and a strut end's setback (mm); gives the fin's
// length from the core's surface to its tip:
// setback + a3 + (n − 1)·a1 + 2d − core. O(1).
double fin_length(const FinPlateHub& hub, double setback);

// The slip modulus of one dowel between a steel plate and timber, in N/mm:
// 2 shear planes × 2 (steel to timber) × ρ_m^1.5 · d / 23, with ρ_m the
// timber's mean density (kg/m³) and d in mm. O(1).
double dowel_slip_modulus(double dowel_diameter, double mean_density);

// Takes the fin-plate hub and the timber's mean density (kg/m³); gives the
// rotational stiffness of one strut end's dowel group in kNm/rad:
// K = Σᵢ K_u · rᵢ², rᵢ the dowel's distance from the group's centre along
// the strut, K_u the slip modulus of one dowel. O(dowels).
double dowel_group_stiffness(const FinPlateHub& hub, double mean_density);

// The capacity of one strut end's dowels in double shear, a steel plate
// between two timber sides, loaded along the grain.
struct DowelCapacity {
    double embedment = 0.0;      // f_h,0,k = 0.082·(1 − 0.01·d)·ρ_k, MPa
    double yield_moment = 0.0;   // M_y,Rk = 0.3·f_u,k·d^2.6, Nmm
    double side = 0.0;           // t1: timber on each side of the fin, (b − t_fin)/2, mm
    std::array<double, 3> modes{};  // per shear plane, N: f_h·t1·d;
                                    // f_h·t1·d·(√(2 + 4·M_y/(f_h·d·t1²)) − 1); 2.3·√(M_y·f_h·d)
    double per_plane = 0.0;      // the smallest mode, N
    double effective = 0.0;      // n_ef = min(n, n^0.9·(a1/(13d))^0.25) dowels in a row
    double design = 0.0;         // F_Rd = n_ef · 2 · per_plane · k_mod / γ_M, in kN
};

// Takes the fin-plate hub, the timber's characteristic density (kg/m³), k_mod
// and γ_M; gives the design capacity of one strut end's dowel group. O(1).
DowelCapacity dowel_capacity(const FinPlateHub& hub, double characteristic_density, double k_mod = 0.9,
                             double gamma_m = 1.3);

// Takes a system; gives the strut section the hubs take as the structural
// check reads it ("round:w", "rect:w:w", "rect:b:h"), or "" for the given
// system, which takes any section.
std::string system_section(const ConnectorSystem& system);

}  // namespace sarvel
