#pragma once
// The nonlinear stability check's equilibrium paths as a chart: for each
// imperfection shape and sign the load factor against the largest connector
// displacement, its first limit marked, and the target and Λ as level lines.

#include <QString>
#include <vector>

#include "structure/stability_result.h"

class QChart;
class QDialog;
class QWidget;

// Takes a path; gives its name in the legend: the shape, the sign and the
// limit ("čvorni mod 2 −: 1.44"; "… bez granice" when the path has none).
QString stability_path_name(const sarvel::StabilityPath& path);

// Takes the check's result; gives a new chart of its paths (the caller owns
// it): one line per path in the order of the result, one point at each
// path's limit, the target and Λ as horizontal lines across the
// displacements, the axes "Najveće pomeranje čvora (mm)" and "Faktor
// opterećenja" starting at 0 and ending at round numbers. O(points).
QChart* make_stability_chart(const sarvel::NonlinearStability& result);

// Makes a window over parent showing the chart of the result, titled with
// Λ, the target and the combination; closed and deleted by the user.
QDialog* make_stability_window(const sarvel::NonlinearStability& result, QWidget* parent);
