/*
 * Pins the exact header text, since PLY readers take the body's layout from the declared order.
 */
#include <gtest/gtest.h>

#include "formats/ply.h"

namespace sarvel {
namespace {

TEST(PlyHeader, ElementsAndPropertiesInOrder) {
    std::string out;
    // A zero count still declares its element and properties.
    append_ply_header(out, {{"vertex", 3, {{"float", "x"}, {"uchar", "red"}}},
                            {"face", 0, {{"list uchar int", "vertex_indices"}}}});
    EXPECT_EQ(out,
              "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty uchar red\n"
              "element face 0\nproperty list uchar int vertex_indices\nend_header\n");
}

}  // namespace
}  // namespace sarvel
