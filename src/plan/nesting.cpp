#include "plan/nesting.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>

#include <libnest2d/libnest2d.hpp>

namespace sarvel {
namespace {

// libnest2d works in integer coordinates: micrometres.
constexpr double kUnitsPerMm = 1000.0;

// Sheets a part may still go on: the last ones opened. Older sheets are
// nearly full, and trying each part on every one of them costs more time
// than the few sheets it saves on large domes.
constexpr std::size_t kOpenSheets = 20;

ClipperLib::cInt units(double mm) { return static_cast<ClipperLib::cInt>(std::llround(mm * kUnitsPerMm)); }

// The outline turned so that one of its sides runs along the sheet's longer
// side, the longest side that leaves the outline's box inside the sheet
// (none when no side does), counter-clockwise.
std::vector<Point2> laid_on_sheet(std::vector<Point2> v, double width, double height) {
    if (polygon_area(v) < 0.0) std::reverse(v.begin(), v.end());
    std::vector<std::size_t> sides(v.size());
    for (std::size_t i = 0; i < v.size(); ++i) sides[i] = i;
    const auto length = [&](std::size_t i) {
        const Point2& a = v[i];
        const Point2& b = v[(i + 1) % v.size()];
        return std::hypot(b[0] - a[0], b[1] - a[1]);
    };
    std::stable_sort(sides.begin(), sides.end(), [&](std::size_t a, std::size_t b) { return length(a) > length(b); });
    for (std::size_t i : sides) {
        const Point2 a = v[i], b = v[(i + 1) % v.size()];
        const double len = length(i), c = (b[0] - a[0]) / len, s = (b[1] - a[1]) / len;
        std::vector<Point2> out;
        double lo_x = 1e300, hi_x = -1e300, lo_y = 1e300, hi_y = -1e300;
        for (const Point2& p : v) {
            // Side i along +x, then along +y when the sheet is taller than wide.
            const double x = (p[0] - a[0]) * c + (p[1] - a[1]) * s, y = (p[1] - a[1]) * c - (p[0] - a[0]) * s;
            out.push_back(height > width ? Point2{-y, x} : Point2{x, y});
            lo_x = std::min(lo_x, out.back()[0]), hi_x = std::max(hi_x, out.back()[0]);
            lo_y = std::min(lo_y, out.back()[1]), hi_y = std::max(hi_y, out.back()[1]);
        }
        if (hi_x - lo_x <= width && hi_y - lo_y <= height) return out;
    }
    return {};
}

// The outline as libnest2d's shape: clockwise and closed, in micrometres.
libnest2d::Item item_of(const std::vector<Point2>& outline) {
    ClipperLib::Path path;
    for (auto p = outline.rbegin(); p != outline.rend(); ++p) path.emplace_back(units((*p)[0]), units((*p)[1]));
    path.push_back(path.front());
    return libnest2d::Item(std::move(path));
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

// The placer's settings: half turns only (the parts come laid along the
// sheet), a short search along each no-fit polygon, and a score that keeps
// the sheet's parts in the smallest box, so that they gather in a corner and
// leave the rest of the sheet whole for the parts to come.
Placer::Config placer_config(double width, double height) {
    Placer::Config config;
    config.parallel = false;
    config.accuracy = 0.05f;
    config.rotations = {0.0, libnest2d::Pi};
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

// First fit over libnest2d's no-fit-polygon placer: every item, largest
// first, goes on the first of the last kOpenSheets sheets where the placer
// finds it room, else on a new sheet. A sheet only gains parts, so a part
// that once found no room on a sheet is not tried there again, nor is a
// sheet with less free area than the part. The items are grown by half the gap
// while they are placed; each gets its sheet as its bin id.
void place_items(std::vector<libnest2d::Item>& items, const std::vector<std::size_t>& shape_of, ClipperLib::cInt width,
                 ClipperLib::cInt height, ClipperLib::cInt gap, const std::vector<NestShape>& shapes) {
    const ClipperLib::cInt grow = (gap + 1) / 2;
    for (libnest2d::Item& item : items) item.inflation(grow);
    std::vector<std::size_t> order(items.size());
    for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return items[a].area() > items[b].area(); });
    const libnest2d::Box bin({0, 0}, {width, height});
    const Placer::Config config = placer_config(static_cast<double>(width), static_cast<double>(height));
    const double bin_area = static_cast<double>(width) * static_cast<double>(height);
    std::vector<std::unique_ptr<Placer>> sheets;
    std::vector<std::set<std::size_t>> refused;
    for (std::size_t k : order) {
        bool placed = false;
        for (std::size_t j = sheets.size() - std::min(sheets.size(), kOpenSheets); j < sheets.size() && !placed; ++j) {
            if (refused[j].count(shape_of[k]) || bin_area - sheets[j]->filledArea() < items[k].area()) continue;
            placed = sheets[j]->pack(items[k]);
            if (placed) items[k].binId(static_cast<int>(j));
            else refused[j].insert(shape_of[k]);
        }
        if (placed) continue;
        sheets.push_back(std::make_unique<Placer>(bin, config));
        refused.emplace_back();
        if (!sheets.back()->pack(items[k])) throw std::invalid_argument("deo " + shapes[shape_of[k]].name + " ne staje na ploču");
        items[k].binId(static_cast<int>(sheets.size() - 1));
    }
    sheets.clear();  // each placer moves its sheet's parts into the corner as it closes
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

NestResult nest_shapes(const std::vector<NestShape>& shapes, double width_mm, double height_mm, double gap_mm) {
    check_input(shapes, width_mm, height_mm, gap_mm);
    NestResult result;
    result.width_mm = width_mm;
    result.height_mm = height_mm;
    std::vector<libnest2d::Item> items;
    std::vector<std::size_t> shape_of;
    double parts_area = 0.0;
    for (std::size_t s = 0; s < shapes.size(); ++s) {
        const std::vector<Point2> laid = laid_on_sheet(shapes[s].outline, width_mm - gap_mm, height_mm - gap_mm);
        if (laid.empty() && shapes[s].count > 0) {
            throw std::invalid_argument("deo " + shapes[s].name + " ne staje na ploču");
        }
        for (std::size_t c = 0; c < shapes[s].count; ++c) {
            items.push_back(item_of(laid));
            shape_of.push_back(s);
            parts_area += std::fabs(polygon_area(shapes[s].outline));
        }
    }
    place_items(items, shape_of, units(width_mm), units(height_mm), units(gap_mm), shapes);
    for (std::size_t k = 0; k < items.size(); ++k) {
        NestedCopy copy{shape_of[k], static_cast<std::size_t>(items[k].binId()), {}};
        libnest2d::Item bare(items[k].rawShape());
        bare.rotation(items[k].rotation());
        bare.translation(items[k].translation());
        const ClipperLib::Polygon& placed = bare.transformedShape();
        for (std::size_t i = 0; i + 1 < placed.Contour.size(); ++i) {
            copy.outline.push_back({static_cast<double>(placed.Contour[i].X) / kUnitsPerMm,
                                    static_cast<double>(placed.Contour[i].Y) / kUnitsPerMm});
        }
        result.sheets = std::max(result.sheets, copy.sheet + 1);
        result.copies.push_back(std::move(copy));
    }
    if (result.sheets > 0) {
        result.utilisation_percent = 100.0 * parts_area / (static_cast<double>(result.sheets) * width_mm * height_mm);
    }
    return result;
}

}  // namespace sarvel
