#pragma once
// The struts of the structural check as the view draws them: projected lines
// in depth order, coloured by utilisation on a fixed scale, picking of the
// strut nearest an image point, and the status line of a picked strut.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "common/point3.h"
#include "common/named_colors.h"
#include "view/camera.h"

namespace sarvel::view {

// A strut as it is drawn.
struct DrawStrut {
    std::size_t index = 0;  // position in the strut list
    ScreenPoint from, to;
};

// Takes a camera, the image, the joint positions and each strut's two joints
// (a strut naming a missing joint is left out); gives the struts far to near
// by the depth of their midpoints, ties in list order.
std::vector<DrawStrut> depth_sorted_struts(const Camera& camera, const Viewport& viewport,
                                           const std::vector<Point3>& joints,
                                           const std::vector<std::array<std::size_t, 2>>& struts);

// Takes a frame of struts, an image point and a distance in pixels; gives the
// strut whose image segment passes nearest the point within that distance
// (the one drawn later on a tie), or nothing.
std::optional<std::size_t> pick_strut(const std::vector<DrawStrut>& frame, double x, double y, double within);

// The fixed utilisation scale: green at 0, yellow at 0.5, red at 1, blended
// linearly between (a value below 0 or not a number takes green), and one
// colour, purple, for anything above 1.
Rgb utilisation_color(double utilisation);

// What the status line of a picked strut tells.
struct StrutStatus {
    std::size_t index = 0;  // position in the strut list
    std::string kind;       // A, B, ...
    double length = 0.0;    // m
    double n_min = 0.0, n_max = 0.0;  // axial force over the ultimate combinations, kN
    bool frame = false;     // moments are given
    double my = 0.0, mz = 0.0;  // largest |M_y|, |M_z|, kNm
    double utilisation = 0.0;
    std::string governing;  // the governing combination's name
};

// Takes the status; gives "Štap N (A) · dužina L m · N od … do … kN · M_y …
// M_z … kNm · iskorišćenost U (combination)" with N counted from 1, forces to
// 3 decimals, the moments only for frames.
std::string strut_status(const StrutStatus& status);

}  // namespace sarvel::view
