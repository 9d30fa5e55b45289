#include "plan/nesting.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <utility>

#include <libnest2d/libnest2d.hpp>

#include "plan/pattern_cover.h"

namespace sarvel {
namespace {

// libnest2d works in integer coordinates: micrometres.
constexpr double kUnitsPerMm = 1000.0;

// Sheets a part may still go on: the last ones opened. Older sheets are
// nearly full, and trying each part on every one of them costs more time
// than the few sheets it saves on large domes. With triangles in pairs there
// are half as many items, and 40 sheets cost no more time than 20 did
// unpaired while saving a sheet or two.
constexpr std::size_t kOpenSheets = 40;
// Past this much time a part only tries the last sheet opened, so a huge
// nesting ends in time with a plan that is worse but whole.
constexpr double kNestSeconds = 60.0;

// Micrometres each part is grown by beyond half the gap, and millimetres its
// room is cut by on each side, so that rounding to whole micrometres as parts
// turn never brings two of them closer than the gap.
constexpr ClipperLib::cInt kGrowMargin = 3;
constexpr double kRoomMarginMm = 0.004;

// Small nestings also try the three orders in turn shaken: each part's key
// scaled by a factor within 1 ± kShake, drawn from a fixed seed per trial, so
// every run tries the same orders.
constexpr std::size_t kShakenUpTo = 200;  // copies
constexpr int kShakenOrders = 4;
constexpr double kShake = 0.2;

// The covering programme over the sheets of every order tried: its
// branch-and-bound nodes (a count, not a time, so the plan is the same on
// every machine) and a wall-time limit only a pathological case reaches.
constexpr int kCoverNodes = 5000;
constexpr double kCoverSeconds = 20.0;

// Turns tried for a part that fits no sheet laid along a side.
constexpr int kTurnSteps = 3600;  // over half a turn: every 0.05 degrees

ClipperLib::cInt units(double mm) { return static_cast<ClipperLib::cInt>(std::llround(mm * kUnitsPerMm)); }

// A rigid motion laying an outline on the sheet: the point at origin goes to
// 0, the direction (c, s) to +x, and then +x to +y when the sheet stands
// upright (taller than wide).
struct Lay {
    Point2 origin{0.0, 0.0};
    double c = 1.0, s = 0.0;
    bool upright = false;
};

// Takes a side from a to b (apart) and whether the sheet stands upright;
// gives the motion that lays the side along the sheet's longer side.
Lay lay_along(const Point2& a, const Point2& b, bool upright) {
    const double len = std::hypot(b[0] - a[0], b[1] - a[1]);
    return {a, (b[0] - a[0]) / len, (b[1] - a[1]) / len, upright};
}

std::vector<Point2> laid(const Lay& lay, const std::vector<Point2>& v) {
    std::vector<Point2> out;
    for (const Point2& p : v) {
        const double dx = p[0] - lay.origin[0], dy = p[1] - lay.origin[1];
        const double x = dx * lay.c + dy * lay.s, y = dy * lay.c - dx * lay.s;
        out.push_back(lay.upright ? Point2{-y, x} : Point2{x, y});
    }
    return out;
}

// The width and height of the box of the points.
Point2 box_size(const std::vector<Point2>& v) {
    double lo_x = 1e300, hi_x = -1e300, lo_y = 1e300, hi_y = -1e300;
    for (const Point2& p : v) {
        lo_x = std::min(lo_x, p[0]), hi_x = std::max(hi_x, p[0]);
        lo_y = std::min(lo_y, p[1]), hi_y = std::max(hi_y, p[1]);
    }
    return {hi_x - lo_x, hi_y - lo_y};
}

std::vector<Point2> counter_clockwise(std::vector<Point2> v) {
    if (polygon_area(v) < 0.0) std::reverse(v.begin(), v.end());
    return v;
}

std::vector<Point2> turned(const std::vector<Point2>& v, double angle) {
    const double c = std::cos(angle), s = std::sin(angle);
    std::vector<Point2> out;
    for (const Point2& p : v) out.push_back({p[0] * c - p[1] * s, p[0] * s + p[1] * c});
    return out;
}

// The turns fitting_turn and smallest_box try: each side along x and along
// y, then every 0.05 degrees of half a turn.
std::vector<double> candidate_turns(const std::vector<Point2>& v) {
    std::vector<double> turns;
    for (std::size_t i = 0; i < v.size(); ++i) {
        const Point2& a = v[i];
        const Point2& b = v[(i + 1) % v.size()];
        const double along = -std::atan2(b[1] - a[1], b[0] - a[0]);
        turns.push_back(along);
        turns.push_back(along + libnest2d::Pi / 2);
    }
    for (int k = 0; k < kTurnSteps; ++k) turns.push_back(libnest2d::Pi * k / kTurnSteps);
    return turns;
}

// The outline turned so that one of its sides runs along the sheet's longer
// side, the longest side that leaves the outline's box inside the sheet;
// when no side does, turned by the angle that fits it; none when nothing
// fits; counter-clockwise.
std::vector<Point2> laid_on_sheet(const std::vector<Point2>& outline, double width, double height) {
    const std::vector<Point2> v = counter_clockwise(outline);
    std::vector<std::size_t> sides(v.size());
    for (std::size_t i = 0; i < v.size(); ++i) sides[i] = i;
    const auto length = [&](std::size_t i) {
        const Point2& a = v[i];
        const Point2& b = v[(i + 1) % v.size()];
        return std::hypot(b[0] - a[0], b[1] - a[1]);
    };
    std::stable_sort(sides.begin(), sides.end(), [&](std::size_t a, std::size_t b) { return length(a) > length(b); });
    for (std::size_t i : sides) {
        std::vector<Point2> out = laid(lay_along(v[i], v[(i + 1) % v.size()], height > width), v);
        const Point2 box = box_size(out);
        if (box[0] <= width && box[1] <= height) return out;
    }
    if (const std::optional<double> turn = fitting_turn(v, width, height)) return turned(v, *turn);
    return {};
}

// What the placer places: one copy of a shape, or two copies of a triangle
// paired into a parallelogram, laid on the sheet, in millimetres.
struct NestItem {
    std::size_t shape = 0;
    std::vector<std::vector<Point2>> copies;  // counter-clockwise, in one frame
    std::vector<Point2> single;               // a pair's copy laid alone, for splitting it
};

// Takes a counter-clockwise triangle, one of its sides and a distance; gives
// the triangle and its copy turned half a turn about the side's midpoint and
// moved the distance off across that side: together a parallelogram with
// the side as its diagonal and a strip the distance wide along it.
std::array<std::vector<Point2>, 2> paired_on_side(const std::vector<Point2>& t, std::size_t side, double apart) {
    const Point2& a = t[side];
    const Point2& b = t[(side + 1) % 3];
    const Point2& c = t[(side + 2) % 3];
    const double len = std::hypot(b[0] - a[0], b[1] - a[1]);
    // The side's outward normal (the triangle lies to the side's left).
    const double nx = (b[1] - a[1]) / len * apart, ny = (a[0] - b[0]) / len * apart;
    return {t, {{b[0] + nx, b[1] + ny}, {a[0] + nx, a[1] + ny}, {a[0] + b[0] - c[0] + nx, a[1] + b[1] - c[1] + ny}}};
}

// Takes a triangle, the room on a sheet and the distance between the two
// copies; gives the pair laid on the sheet with the smallest box, over the
// side the copies pair on and the triangle's side laid along the sheet
// (the pair's own sides and its diagonal); none when no pair fits.
std::optional<NestItem> laid_pair(const std::vector<Point2>& triangle, std::size_t shape, double width, double height,
                                  double apart) {
    const std::vector<Point2> t = counter_clockwise(triangle);
    std::optional<NestItem> best;
    double best_area = 0.0;
    for (std::size_t side = 0; side < 3; ++side) {
        const std::array<std::vector<Point2>, 2> pair = paired_on_side(t, side, apart);
        std::vector<Point2> both = pair[0];
        both.insert(both.end(), pair[1].begin(), pair[1].end());
        for (std::size_t along = 0; along < 3; ++along) {
            const Lay lay = lay_along(t[along], t[(along + 1) % 3], height > width);
            const Point2 box = box_size(laid(lay, both));
            const bool fits = box[0] <= width && box[1] <= height;  // false for a side of no length
            if (!fits || (best && box[0] * box[1] >= best_area)) continue;
            best = NestItem{shape, {laid(lay, pair[0]), laid(lay, pair[1])}, {}};
            best_area = box[0] * box[1];
        }
    }
    return best;
}

// Takes the shapes, the sheet's sides and the gap; gives the items to place, shape by shape: a triangle's copies in
// pairs where a pair fits (the pairs' copies at least the gap apart), the
// rest one by one. Throws std::invalid_argument for a shape that fits no sheet.
std::vector<NestItem> nest_items(const std::vector<NestShape>& shapes, double width, double height, double gap) {
    const Point2 room = part_room(width, height, gap);
    // More than the gap between a pair's copies (4 micrometres), for the
    // rounding of their corners to whole micrometres as they turn.
    constexpr double kPairSlack = 0.004;
    std::vector<NestItem> items;
    for (std::size_t s = 0; s < shapes.size(); ++s) {
        if (shapes[s].count == 0) continue;
        const std::vector<Point2> laid_one = laid_on_sheet(shapes[s].outline, room[0], room[1]);
        if (laid_one.empty()) throw std::invalid_argument("deo " + shapes[s].name + " ne staje na ploču");
        std::size_t left = shapes[s].count;
        if (shapes[s].outline.size() == 3 && polygon_area(shapes[s].outline) != 0.0 && left >= 2) {
            // A little room spare, so that rounding never pushes a pair off its sheet.
            if (auto pair = laid_pair(shapes[s].outline, s, room[0] - 0.01, room[1] - 0.01, gap + kPairSlack)) {
                pair->single = laid_one;
                for (; left >= 2; left -= 2) items.push_back(*pair);
            }
        }
        for (; left > 0; --left) items.push_back(NestItem{s, {laid_one}, {}});
    }
    return items;
}

// The outline as libnest2d's path: clockwise and closed, in micrometres.
ClipperLib::Path path_of(const std::vector<Point2>& outline) {
    ClipperLib::Path path;
    for (auto p = outline.rbegin(); p != outline.rend(); ++p) path.emplace_back(units((*p)[0]), units((*p)[1]));
    path.push_back(path.front());
    return path;
}

// The item as libnest2d's shape: its copy, or the convex hull of its copies.
libnest2d::Item item_of(const NestItem& item) {
    if (item.copies.size() == 1) return libnest2d::Item(path_of(item.copies.front()));
    ClipperLib::Path all;
    for (const std::vector<Point2>& copy : item.copies) {
        for (const Point2& p : copy) all.emplace_back(units(p[0]), units(p[1]));
    }
    all.push_back(all.front());
    return libnest2d::Item(libnest2d::sl::convexHull(all));
}

void check_input(const std::vector<NestShape>& shapes, double width_mm, double height_mm, double gap_mm) {
    if (!std::isfinite(width_mm) || !std::isfinite(height_mm) || width_mm <= 0.0 || height_mm <= 0.0) {
        throw std::invalid_argument("stranice ploče moraju biti pozitivne");
    }
    if (!std::isfinite(gap_mm) || gap_mm < 0.0) throw std::invalid_argument("razmak mora biti 0 ili više");
    for (const NestShape& s : shapes) {
        if (s.outline.size() < 3) throw std::invalid_argument("deo " + s.name + " nema obris");
        for (const Point2& p : s.outline) {
            if (!std::isfinite(p[0]) || !std::isfinite(p[1])) throw std::invalid_argument("deo " + s.name + " nema obris");
        }
    }
}

using Placer = libnest2d::PlacementStrategyLike<libnest2d::NfpPlacer>;

// The placer's settings: quarter turns (the parts come laid along the
// sheet; a smaller part turned across it often fills a corner the others
// leave), a short search along each no-fit polygon, and a score that keeps
// the sheet's parts in the smallest box, so that they gather in a corner and
// leave the rest of the sheet whole for the parts to come.
Placer::Config placer_config(double width, double height) {
    Placer::Config config;
    config.parallel = false;
    config.accuracy = 0.05f;
    config.rotations = {0.0, libnest2d::Pi / 2, libnest2d::Pi, 3 * libnest2d::Pi / 2};
    config.alignment = Placer::Config::Alignment::BOTTOM_LEFT;
    config.starting_point = Placer::Config::Alignment::BOTTOM_LEFT;
    auto pile = std::make_shared<std::optional<libnest2d::Box>>();
    config.before_packing = [pile](const libnest2d::nfp::Shapes<ClipperLib::Polygon>& merged, const auto&, const auto&) {
        *pile = merged.empty() ? std::nullopt : std::optional(libnest2d::sl::boundingBox(merged));
    };
    config.object_function = [pile, width, height](const libnest2d::Item& item) {
        const libnest2d::Box own = item.boundingBox();
        const libnest2d::Box all = *pile ? libnest2d::sl::boundingBox(**pile, own) : own;
        const double w = static_cast<double>(all.width()), h = static_cast<double>(all.height());
        const double over = std::max(0.0, w - width) + std::max(0.0, h - height);
        return (w / width) * (h / height) + 10.0 * over / (width + height);
    };
    return config;
}

// The sheets being filled: a placer for each, and the kinds of item (shape,
// copies) that once found no room on it. A sheet only gains parts, so such
// an item is not tried there again, nor is a sheet with less free area than
// the item.
class OpenSheets {
public:
    OpenSheets(ClipperLib::cInt width, ClipperLib::cInt height)
        : bin_({0, 0}, {width, height}),
          config_(placer_config(static_cast<double>(width), static_cast<double>(height))),
          bin_area_(static_cast<double>(width) * static_cast<double>(height)) {}

    // From now on only the last sheet opened takes parts.
    void hurry() { open_ = 1; }

    // Puts the item on the first of the last open sheets with room for it,
    // setting its bin id; gives whether one had room.
    bool place(libnest2d::Item& item, const std::pair<std::size_t, std::size_t>& kind) {
        for (std::size_t j = sheets_.size() - std::min(sheets_.size(), open_); j < sheets_.size(); ++j) {
            if (refused_[j].count(kind) || bin_area_ - sheets_[j]->filledArea() < item.area()) continue;
            if (sheets_[j]->pack(item)) {
                item.binId(static_cast<int>(j));
                return true;
            }
            refused_[j].insert(kind);
        }
        return false;
    }

    // Puts the item on a new sheet; gives whether it fits there.
    bool place_on_new(libnest2d::Item& item) {
        sheets_.push_back(std::make_unique<Placer>(bin_, config_));
        refused_.emplace_back();
        item.binId(static_cast<int>(sheets_.size() - 1));
        return sheets_.back()->pack(item);
    }

    // Each placer moves its sheet's parts into the corner as it closes.
    void close() { sheets_.clear(); }

private:
    libnest2d::Box bin_;
    Placer::Config config_;
    double bin_area_;
    std::size_t open_ = kOpenSheets;
    std::vector<std::unique_ptr<Placer>> sheets_;
    std::vector<std::set<std::pair<std::size_t, std::size_t>>> refused_;
};

// libnest2d's shapes of the items to place: each item whole, and for a
// pair its two copies laid alone (halves 2k and 2k + 1 of item k; a single
// copy's halves are never placed).
struct PlacedShapes {
    std::vector<libnest2d::Item> whole, halves;
};

// Takes a seed and an index; gives a number in [0, 1) that depends on both
// alone (SplitMix64's mixing of the two), the same on every machine.
double unit_draw(std::uint64_t seed, std::size_t index) {
    std::uint64_t z = seed * 0x9E3779B97F4A7C15ULL + static_cast<std::uint64_t>(index) + 1;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    z ^= z >> 31;
    return static_cast<double>(z >> 11) * 0x1.0p-53;
}

// The order first fit places the items in, largest first: by their area, by
// the longer side of their box, or by their box's half perimeter. Long thin
// parts placed early leave the sheets' lengths to them.
enum class PlaceOrder { area, longest_side, box_half_perimeter };

// Orders tried when the parts are this many or fewer; beyond, the area
// order alone, so a huge dome's nesting takes no longer than it did.
constexpr std::size_t kOrdersUpTo = 1500;

// First fit over libnest2d's no-fit-polygon placer: every item, largest
// first in the order given (its keys shaken when the seed is not 0), goes on
// the first open sheet with room for it. A pair that finds none is split,
// when its first copy alone finds room, into copies placed one by one, so
// that single copies fill the sheets' corners that pairs leave; otherwise
// the item goes on a new sheet. The shapes are grown by
// half the gap while they are placed; each placed one gets its sheet as
// its bin id. Throws std::invalid_argument for an item no sheet holds.
PlacedShapes place_items(const std::vector<NestItem>& nest, ClipperLib::cInt width, ClipperLib::cInt height,
                         ClipperLib::cInt gap, const std::vector<NestShape>& shapes, PlaceOrder by,
                         std::uint64_t shake, const StopFlag* stop) {
    const ClipperLib::cInt grow = (gap + 1) / 2 + kGrowMargin;
    PlacedShapes placed;
    for (const NestItem& n : nest) {
        placed.whole.push_back(item_of(n));
        const std::vector<Point2>& alone = n.single.empty() ? n.copies.front() : n.single;
        for (int half = 0; half < 2; ++half) placed.halves.emplace_back(path_of(alone));
    }
    for (libnest2d::Item& item : placed.whole) item.inflation(grow);
    for (libnest2d::Item& item : placed.halves) item.inflation(grow);
    std::vector<std::size_t> order(nest.size());
    for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
    std::vector<double> keys(nest.size());
    for (std::size_t k = 0; k < keys.size(); ++k) {
        const libnest2d::Box box = placed.whole[k].boundingBox();
        const double w = static_cast<double>(box.width()), h = static_cast<double>(box.height());
        keys[k] = by == PlaceOrder::area ? placed.whole[k].area() : by == PlaceOrder::longest_side ? std::max(w, h) : w + h;
        if (shake != 0) keys[k] *= 1.0 + kShake * (2.0 * unit_draw(shake, k) - 1.0);
    }
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return keys[a] > keys[b]; });
    OpenSheets sheets(width, height);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(kNestSeconds);
    for (std::size_t k : order) {
        check_stop(stop);
        if (std::chrono::steady_clock::now() > deadline) sheets.hurry();
        const std::size_t shape = nest[k].shape;
        if (sheets.place(placed.whole[k], {shape, nest[k].copies.size()})) continue;
        if (nest[k].copies.size() == 2 && sheets.place(placed.halves[2 * k], {shape, 1})) {
            libnest2d::Item& second = placed.halves[2 * k + 1];
            if (sheets.place(second, {shape, 1}) || sheets.place_on_new(second)) continue;
        } else if (sheets.place_on_new(placed.whole[k])) {
            continue;
        }
        throw std::invalid_argument("deo " + shapes[shape].name + " ne staje na ploču");
    }
    sheets.close();
    return placed;
}

// Takes a copy in its item's frame and the placed item; gives the copy
// where the item went on its sheet.
std::vector<Point2> placed_copy(const std::vector<Point2>& copy, const libnest2d::Item& item) {
    libnest2d::Item bare(path_of(copy));
    bare.rotation(item.rotation());
    bare.translation(item.translation());
    const ClipperLib::Polygon& placed = bare.transformedShape();
    std::vector<Point2> out;
    for (std::size_t i = 0; i + 1 < placed.Contour.size(); ++i) {
        out.push_back({static_cast<double>(placed.Contour[i].X) / kUnitsPerMm,
                       static_cast<double>(placed.Contour[i].Y) / kUnitsPerMm});
    }
    return out;
}

// The sheets a placement uses: one past the highest sheet of a placed shape.
std::size_t sheets_used(const PlacedShapes& placed) {
    int highest = -1;
    for (const auto* list : {&placed.whole, &placed.halves}) {
        for (const libnest2d::Item& item : *list) highest = std::max(highest, item.binId());
    }
    return static_cast<std::size_t>(highest + 1);
}

// One sheet of a plan: the shape of each copy on it and where it lies.
struct SheetLayout {
    std::vector<std::size_t> shape;
    std::vector<std::vector<Point2>> outline;
};

// Takes the items and a placement of them; gives its sheets in order.
std::vector<SheetLayout> sheet_layouts(const std::vector<NestItem>& nest, const PlacedShapes& placed) {
    std::vector<SheetLayout> sheets(sheets_used(placed));
    for (std::size_t k = 0; k < nest.size(); ++k) {
        const bool split = placed.whole[k].binId() == libnest2d::BIN_ID_UNSET;
        for (std::size_t c = 0; c < nest[k].copies.size(); ++c) {
            const libnest2d::Item& item = split ? placed.halves[2 * k + c] : placed.whole[k];
            SheetLayout& sheet = sheets[static_cast<std::size_t>(item.binId())];
            sheet.shape.push_back(nest[k].shape);
            sheet.outline.push_back(placed_copy(split ? nest[k].single : nest[k].copies[c], item));
        }
    }
    return sheets;
}

// How many copies of each shape a sheet holds.
Pattern pattern_of(const SheetLayout& sheet, std::size_t shapes) {
    Pattern p(shapes, 0);
    for (std::size_t s : sheet.shape) ++p[s];
    return p;
}

// The area of the copies on a sheet.
double filled_area(const SheetLayout& sheet) {
    double area = 0.0;
    for (const std::vector<Point2>& o : sheet.outline) area += std::fabs(polygon_area(o));
    return area;
}

// Takes the shapes, the plans of every order tried and which of them has the
// fewest sheets; gives a plan on no more sheets, made of the sheets these
// plans laid: a sheet that one order filled well and another's that fits
// with it often make a plan none of the orders found. The covering
// programme over the distinct sheets (by the copies they hold) chooses how
// often to lay each, starting from the best plan; copies beyond a shape's
// count are left off the emptier sheets.
std::vector<SheetLayout> recombined(const std::vector<NestShape>& shapes, const std::vector<std::vector<SheetLayout>>& plans,
                                    std::size_t best, const StopFlag* stop) {
    if (plans[best].empty()) return {};
    std::map<Pattern, std::size_t> index;
    std::vector<Pattern> patterns;
    std::vector<const SheetLayout*> layouts;
    for (const std::vector<SheetLayout>& plan : plans) {
        for (const SheetLayout& sheet : plan) {
            Pattern p = pattern_of(sheet, shapes.size());
            if (index.emplace(p, patterns.size()).second) patterns.push_back(std::move(p)), layouts.push_back(&sheet);
        }
    }
    std::vector<double> start(patterns.size(), 0.0);
    for (const SheetLayout& sheet : plans[best]) start[index.at(pattern_of(sheet, shapes.size()))] += 1.0;
    std::vector<int> demand;
    for (const NestShape& s : shapes) demand.push_back(static_cast<int>(s.count));
    const Cover cover = cover_demand(patterns, demand, start, 0.0, kCoverNodes, kCoverSeconds, stop);
    std::size_t used = 0;
    for (int u : cover.uses) used += static_cast<std::size_t>(u);
    if (cover.uses.empty() || used >= plans[best].size()) return plans[best];
    std::vector<std::size_t> order(patterns.size());
    for (std::size_t j = 0; j < order.size(); ++j) order[j] = j;
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return filled_area(*layouts[a]) > filled_area(*layouts[b]); });
    std::vector<SheetLayout> out;
    for (std::size_t j : order) {
        for (int u = 0; u < cover.uses[j]; ++u) {
            SheetLayout sheet;
            for (std::size_t c = 0; c < layouts[j]->shape.size(); ++c) {
                int& left = demand[layouts[j]->shape[c]];
                if (left == 0) continue;
                --left;
                sheet.shape.push_back(layouts[j]->shape[c]);
                sheet.outline.push_back(layouts[j]->outline[c]);
            }
            if (!sheet.shape.empty()) out.push_back(std::move(sheet));
        }
    }
    return out;
}

}  // namespace

double polygon_area(const std::vector<Point2>& outline) {
    double twice = 0.0;
    for (std::size_t i = 0; i < outline.size(); ++i) {
        const Point2& a = outline[i];
        const Point2& b = outline[(i + 1) % outline.size()];
        twice += a[0] * b[1] - b[0] * a[1];
    }
    return twice / 2.0;
}

std::optional<double> fitting_turn(const std::vector<Point2>& outline, double width_mm, double height_mm) {
    std::optional<double> best;
    double spare = -1.0;
    for (double turn : candidate_turns(outline)) {
        const Point2 box = box_size(turned(outline, turn));
        if (box[0] > width_mm || box[1] > height_mm) continue;
        const double s = std::min(width_mm - box[0], height_mm - box[1]);
        if (s > spare) spare = s, best = turn;
    }
    return best;
}

Point2 smallest_box(const std::vector<Point2>& outline) {
    Point2 best{1e300, 1e300};
    for (double turn : candidate_turns(outline)) {
        Point2 box = box_size(turned(outline, turn));
        if (box[0] > box[1]) std::swap(box[0], box[1]);
        if (box[0] * box[1] < best[0] * best[1]) best = box;
    }
    return best;
}

Point2 part_room(double width_mm, double height_mm, double gap_mm) {
    return {width_mm - gap_mm - 2.0 * kRoomMarginMm, height_mm - gap_mm - 2.0 * kRoomMarginMm};
}

std::size_t sheet_lower_bound(const std::vector<NestShape>& shapes, double width_mm, double height_mm, double gap_mm) {
    const double capacity = width_mm * height_mm, r = gap_mm / 2.0;
    std::vector<double> sizes;
    for (const NestShape& s : shapes) {
        const std::vector<Point2>& v = s.outline;
        double perimeter = 0.0;
        bool left = false, right = false;
        for (std::size_t i = 0; i < v.size(); ++i) {
            const Point2& a = v[i];
            const Point2& b = v[(i + 1) % v.size()];
            const Point2& c = v[(i + 2) % v.size()];
            perimeter += std::hypot(b[0] - a[0], b[1] - a[1]);
            const double cross = (b[0] - a[0]) * (c[1] - b[1]) - (b[1] - a[1]) * (c[0] - b[0]);
            left = left || cross > 0.0, right = right || cross < 0.0;
        }
        // The grown area of a convex part (Steiner's formula); of any other, its own.
        const double area = std::fabs(polygon_area(v));
        const double grown = left && right ? area : area + perimeter * r + libnest2d::Pi * r * r;
        sizes.insert(sizes.end(), s.count, grown);
    }
    const auto whole = [](double x) { return static_cast<std::size_t>(std::max(0.0, std::ceil(x - 1e-9))); };
    std::size_t best = 0;
    std::vector<double> alphas = {0.0};
    for (double a : sizes) {
        if (a <= capacity / 2.0) alphas.push_back(a);
    }
    std::sort(alphas.begin(), alphas.end());
    alphas.erase(std::unique(alphas.begin(), alphas.end()), alphas.end());
    for (double alpha : alphas) {
        std::size_t big = 0, middle = 0;
        double middle_sum = 0.0, small_sum = 0.0;
        for (double a : sizes) {
            if (a > capacity - alpha) ++big;
            else if (a > capacity / 2.0) ++middle, middle_sum += a;
            else if (a >= alpha) small_sum += a;
        }
        const double spare = static_cast<double>(middle) * capacity - middle_sum;
        best = std::max(best, big + middle + whole((small_sum - spare) / capacity));
    }
    return best;
}

NestResult nest_shapes(const std::vector<NestShape>& shapes, double width_mm, double height_mm, double gap_mm,
                       const StopFlag* stop) {
    check_input(shapes, width_mm, height_mm, gap_mm);
    NestResult result;
    result.width_mm = width_mm;
    result.height_mm = height_mm;
    const std::vector<NestItem> nest = nest_items(shapes, width_mm, height_mm, gap_mm);
    std::size_t copies = 0;
    for (const NestShape& s : shapes) copies += s.count;
    // Each order gives its own plan: the three plain orders (the area order
    // alone for many parts), then, for few parts, the shaken ones.
    std::vector<std::pair<PlaceOrder, std::uint64_t>> orders;
    for (const PlaceOrder by : {PlaceOrder::area, PlaceOrder::longest_side, PlaceOrder::box_half_perimeter}) {
        if (orders.empty() || copies <= kOrdersUpTo) orders.emplace_back(by, 0);
    }
    for (int k = 0; copies <= kShakenUpTo && k < kShakenOrders; ++k) {
        orders.emplace_back(orders[static_cast<std::size_t>(k) % orders.size()].first, static_cast<std::uint64_t>(k + 1));
    }
    std::vector<std::vector<SheetLayout>> plans;
    std::size_t best = 0;
    for (const auto& [by, shake] : orders) {
        const PlacedShapes placed =
            place_items(nest, units(width_mm), units(height_mm), units(gap_mm), shapes, by, shake, stop);
        plans.push_back(sheet_layouts(nest, placed));
        if (plans.back().size() < plans[best].size()) best = plans.size() - 1;
    }
    std::vector<SheetLayout> sheets = recombined(shapes, plans, best, stop);
    std::stable_sort(sheets.begin(), sheets.end(),
                     [](const SheetLayout& a, const SheetLayout& b) { return filled_area(a) > filled_area(b); });
    // The copies shape by shape, each shape's in the order of its sheets.
    double parts_area = 0.0;
    for (std::size_t sheet = 0; sheet < sheets.size(); ++sheet) {
        for (std::size_t c = 0; c < sheets[sheet].shape.size(); ++c) {
            result.copies.push_back({sheets[sheet].shape[c], sheet, sheets[sheet].outline[c]});
            parts_area += std::fabs(polygon_area(shapes[sheets[sheet].shape[c]].outline));
        }
    }
    std::stable_sort(result.copies.begin(), result.copies.end(),
                     [](const NestedCopy& a, const NestedCopy& b) { return a.shape < b.shape; });
    result.sheets = sheets.size();
    if (result.sheets > 0) {
        result.utilisation_percent = 100.0 * parts_area / (static_cast<double>(result.sheets) * width_mm * height_mm);
    }
    result.area_bound = parts_area / (width_mm * height_mm);
    result.lower_bound = sheet_lower_bound(shapes, width_mm, height_mm, gap_mm);
    return result;
}

}  // namespace sarvel
