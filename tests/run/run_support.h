#pragma once
// Shared by the run tests: a whole run of a form, giving its log lines.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <map>

#include "run/form.h"
#include "run/lattice_limits.h"
#include "run/processing_run.h"
#include "common/console.h"
#include "analysis/labeled_dxf.h"
#include "analysis/statl.h"
#include "analysis/type_report.h"
#include "dome/spirals.h"
#include "dome/wireframe.h"
#include "formats/dxf.h"
#include "formats/stl.h"
#include "lines/lines.h"
#include "surface/obj2stl.h"
#include "support/test_support.h"
#include "common/named_colors.h"
#include "tubes/tube_ply.h"

namespace sarvel {

inline std::vector<std::string> run(const FormSnapshot& form) {
    std::vector<std::string> lines;
    run_processing(form, [&](const std::string& l) { lines.push_back(l); });
    return lines;
}

}  // namespace sarvel
