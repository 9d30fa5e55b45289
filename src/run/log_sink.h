#pragma once
// Where a run's log lines go: the window's log area, the batch command's
// standard error, a test's list.

#include <functional>
#include <string>

namespace sarvel {

// Receives each log line of a run as soon as its step is done.
using LogSink = std::function<void(const std::string&)>;

}  // namespace sarvel
