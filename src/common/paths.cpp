#include "common/paths.h"

namespace sarvel {

std::string extension_stem(std::string_view path) {
    const std::size_t slash = path.find_last_of('/');
    const std::size_t start = slash == std::string_view::npos ? 0 : slash + 1;
    const std::string_view name = path.substr(start);
    const std::size_t dot = name.find_last_of('.');
    if (dot == std::string_view::npos) return std::string(path);
    // Only a name with something other than dots before its last dot has an extension.
    if (name.substr(0, dot).find_first_not_of('.') == std::string_view::npos) return std::string(path);
    return std::string(path.substr(0, start + dot));
}

std::string last_dot_stem(std::string_view path) {
    const std::size_t dot = path.find_last_of('.');
    if (dot == std::string_view::npos) return std::string(path);
    return std::string(path.substr(0, dot));
}

}  // namespace sarvel
