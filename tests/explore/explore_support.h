#pragma once
// Shared by the explorer tests: a form over the defaults with given field texts.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "run/processing_run.h"
#include "explore/design.h"
#include "explore/ranking.h"
#include "explore/sweep.h"
#include "explore/sweep_table.h"
#include "support/test_support.h"

namespace sarvel {

// A form with the given field texts over the defaults (field index, text).
inline FormSnapshot form_with(std::initializer_list<std::pair<std::size_t, std::string>> texts) {
    FormSnapshot form = default_form();
    for (const auto& [field, text] : texts) form.texts[field] = text;
    return form;
}

}  // namespace sarvel
