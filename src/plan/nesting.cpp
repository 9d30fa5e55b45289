#include "plan/nesting.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include <libnest2d/libnest2d.hpp>

namespace sarvel {
namespace {

// libnest2d works in integer coordinates: micrometres.
constexpr double kUnitsPerMm = 1000.0;

ClipperLib::cInt units(double mm) { return static_cast<ClipperLib::cInt>(std::llround(mm * kUnitsPerMm)); }

// The outline as libnest2d's shape: clockwise and closed.
libnest2d::Item item_of(const std::vector<Point2>& outline) {
    ClipperLib::Path path;
    std::vector<Point2> v = outline;
    if (polygon_area(v) > 0.0) std::reverse(v.begin(), v.end());
    for (const Point2& p : v) path.emplace_back(units(p[0]), units(p[1]));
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
        for (std::size_t c = 0; c < shapes[s].count; ++c) {
            items.push_back(item_of(shapes[s].outline));
            shape_of.push_back(s);
            parts_area += std::fabs(polygon_area(shapes[s].outline));
        }
    }
    if (items.empty()) return result;
    const libnest2d::Box bin({0, 0}, {units(width_mm), units(height_mm)});
    libnest2d::NestConfig<libnest2d::NfpPlacer, libnest2d::FirstFitSelection> config;
    config.placer_config.parallel = false;  // the same layout on every machine
    libnest2d::nest(items, bin, units(gap_mm), config);
    for (std::size_t k = 0; k < items.size(); ++k) {
        if (items[k].binId() < 0) {
            throw std::invalid_argument("deo " + shapes[shape_of[k]].name + " ne staje na ploču");
        }
        NestedCopy copy{shape_of[k], static_cast<std::size_t>(items[k].binId()), {}};
        const ClipperLib::Polygon placed = items[k].transformedShape();
        for (std::size_t i = 0; i + 1 < placed.Contour.size(); ++i) {
            copy.outline.push_back({static_cast<double>(placed.Contour[i].X) / kUnitsPerMm,
                                    static_cast<double>(placed.Contour[i].Y) / kUnitsPerMm});
        }
        result.sheets = std::max(result.sheets, copy.sheet + 1);
        result.copies.push_back(std::move(copy));
    }
    result.utilisation_percent = 100.0 * parts_area / (static_cast<double>(result.sheets) * width_mm * height_mm);
    return result;
}

}  // namespace sarvel
