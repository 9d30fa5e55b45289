#pragma once
// Failure texts of the operating system in Serbian.

#include <string>

namespace sarvel {

// Takes an errno value; gives its Serbian text for the common file failures
// (missing file or folder, no permission, disk full, read-only file system and
// a few more), and the system's own text for any other.
std::string system_error_text(int err);

}  // namespace sarvel
