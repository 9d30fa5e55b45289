#pragma once
// The processing run: every stage in order, with one log line after each.
// Toolkit-free, so the window and the batch command share it.

#include <functional>
#include <string>

#include "app/form.h"

namespace sarvel {

// Receives each log line of a run as soon as its step is done.
using LogSink = std::function<void(const std::string&)>;

// Runs all stages for the form. Logs "🔄 Generisanje spiralne kupole...", a line
// after each stage and "✅ Gotovo!"; any failure ends the run with one line
// "❌ Greška: " and its text. Returns true when the run reached "✅ Gotovo!".
// Never throws.
bool run_processing(const FormSnapshot& form, const LogSink& log);

}  // namespace sarvel
