/*
 * Tables of paths and expected stems pin down two ways of cutting an extension, which differ on
 * leading dots and on dots in folder names.
 */
#include <gtest/gtest.h>

#include "common/paths.h"

namespace sarvel {
namespace {

// Dots that open the last path component start no extension, so ..obj stays whole.
TEST(PathStems, ExtensionStem) {
    const std::pair<const char*, const char*> cases[] = {
        {"a/b.obj", "a/b"},     {"dir/.obj", "dir/.obj"}, {".obj", ".obj"},        {"dome", "dome"},
        {"a.b/c", "a.b/c"},     {"x.tar.gz", "x.tar"},    {"..obj", "..obj"},      {"a/..b.obj", "a/..b"},
        {"dome.OBJ.obj", "dome.OBJ"}, {"dome.obj .obj", "dome.obj "}, {"", ""},   {"a/b.", "a/b"},
    };
    for (const auto& [path, stem] : cases) EXPECT_EQ(extension_stem(path), stem) << path;
}

// The last dot of the whole string counts, so a.b/c gives a.
TEST(PathStems, LastDotStem) {
    const std::pair<const char*, const char*> cases[] = {
        {"a/b.obj", "a/b"},     {"dir/.obj", "dir/"},     {".obj", ""},            {"dome", "dome"},
        {"a.b/c", "a"},         {"a.b/kupola.nova.stl", "a.b/kupola.nova"},        {".obj.stl", ".obj"},
    };
    for (const auto& [path, stem] : cases) EXPECT_EQ(last_dot_stem(path), stem) << path;
}

}  // namespace
}  // namespace sarvel
