/*
 * Projects struts into a list that serves both drawing and picking, and turns a strut's results
 * into a colour and a line of text. The sorted list carries image points together with positions
 * in the caller's strut list, so picking works on the image alone and needs no camera. Picking
 * relies on the list order to settle ties, so it has to get the same frame that was drawn.
 */
#include "view/strut_view.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>

#include "common/number_format.h"

namespace sarvel::view {
namespace {

// Distance from (x, y) to the segment a–b on the image.
double segment_distance(const ScreenPoint& a, const ScreenPoint& b, double x, double y) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double length2 = dx * dx + dy * dy;
    // A strut seen end-on has no length in the image; t stays 0 and the distance is that to its
    // single point.
    double t = length2 > 0.0 ? ((x - a.x) * dx + (y - a.y) * dy) / length2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    const double px = a.x + t * dx - x, py = a.y + t * dy - y;
    return std::sqrt(px * px + py * py);
}

// A small negative such as -0.0001 rounds to minus zero, and adding 0.0 turns it into plain zero,
// so no "-0.0" is shown.
std::string three_places(double v) { return format_double(std::nearbyint(v * 1000.0) / 1000.0 + 0.0); }

Rgb blend(const Rgb& a, const Rgb& b, double t) {
    const auto channel = [t](int p, int q) { return static_cast<std::uint8_t>(std::lround(p + (q - p) * t)); };
    return {channel(a.red, b.red), channel(a.green, b.green), channel(a.blue, b.blue)};
}

}  // namespace

std::vector<DrawStrut> depth_sorted_struts(const Camera& camera, const Viewport& viewport,
                                           const std::vector<Point3>& joints,
                                           const std::vector<std::array<std::size_t, 2>>& struts) {
    std::vector<DrawStrut> out;
    std::vector<double> depth;
    for (std::size_t s = 0; s < struts.size(); ++s) {
        // Skipped struts leave no gap in the output, yet s is stored as the index, so later struts
        // keep their list positions.
        if (struts[s][0] >= joints.size() || struts[s][1] >= joints.size()) continue;
        DrawStrut d{s, project(camera, viewport, joints[struts[s][0]]), project(camera, viewport, joints[struts[s][1]])};
        depth.push_back((d.from.depth + d.to.depth) / 2.0);
        out.push_back(d);
    }
    std::vector<std::size_t> order(out.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // depth runs parallel to out, so positions are sorted and neither list moves during the sort.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return depth[a] < depth[b]; });
    std::vector<DrawStrut> sorted;
    for (const std::size_t i : order) sorted.push_back(out[i]);
    return sorted;
}

std::optional<std::size_t> pick_strut(const std::vector<DrawStrut>& frame, double x, double y, double within) {
    std::optional<std::size_t> best;
    double best_distance = within;
    for (const DrawStrut& s : frame) {
        const double d = segment_distance(s.from, s.to, x, y);
        // Equality lets a later strut win a tie and also accepts a strut lying at exactly the
        // allowed distance.
        if (d <= best_distance) {
            best_distance = d;
            best = s.index;
        }
    }
    return best;
}

Rgb utilisation_color(double u) {
    const Rgb green{0, 170, 60}, yellow{240, 200, 0}, red{220, 30, 30}, purple{150, 0, 190};
    if (u > 1.0) return purple;
    // The negated test also catches a NaN, which fails the comparison above as well.
    if (!(u > 0.0)) return green;
    // For u = 0.25 the blend is half way from green to yellow: 120, 185, 30.
    return u <= 0.5 ? blend(green, yellow, u / 0.5) : blend(yellow, red, (u - 0.5) / 0.5);
}

std::string strut_status(const StrutStatus& s) {
    std::string out = "Štap " + std::to_string(s.index + 1) + " (" + s.kind + ") · dužina " + three_places(s.length) +
                      " m · N od " + three_places(s.n_min) + " do " + three_places(s.n_max) + " kN";
    if (s.frame) out += " · M_y " + three_places(s.my) + ", M_z " + three_places(s.mz) + " kNm";
    out += " · iskorišćenost " + three_places(s.utilisation) + " (" + s.governing + ")";
    return out;
}

}  // namespace sarvel::view
