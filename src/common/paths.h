#pragma once
// Stems of output paths.

#include <string>
#include <string_view>

namespace sarvel {

// The path with the extension of its final component removed. The extension
// starts at the last "." of the final component when at least one character of
// that component before it is not a "."; otherwise the path is returned whole.
// a/b.obj -> a/b, dir/.obj -> dir/.obj, a.b/c -> a.b/c.
std::string extension_stem(std::string_view path);

// Everything before the last "." anywhere in the path, or the whole path when
// it holds no ".". a/b.obj -> a/b, dir/.obj -> dir/, a.b/c -> a.
std::string last_dot_stem(std::string_view path);

}  // namespace sarvel
