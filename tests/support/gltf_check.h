#pragma once
// Runs tests/support/gltf_validate.js (the Khronos glTF validator under node)
// on a file and gives its counts, and reads a .glb back through tinygltf.
// Needs TinyGLTF::TinyGLTF in the test's LIBS.
//
// Typical use in a test:
//   const GltfValidation v = run_gltf_validator(path);
//   if (v.validator_missing) GTEST_SKIP() << "gltf-validator is not installed";
//   ASSERT_TRUE(v.run_error.empty()) << v.run_error;
//   EXPECT_EQ(v.errors, 0) << v.messages;

#include <sys/wait.h>
#include <tiny_gltf.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "common/point3.h"
#include "support/test_support.h"

namespace sarvel::testing {

struct GltfValidation {
    bool validator_missing = false;  // no node, or no gltf-validator in tools/node_modules
    std::string run_error;           // non-empty when the validator could not report
    int errors = -1, warnings = -1, infos = -1, hints = -1;
    std::string messages;  // one line per message: severity, code, pointer, text
};

inline GltfValidation run_gltf_validator(const std::string& path) {
    GltfValidation v;
    if (std::system("command -v node >/dev/null 2>&1") != 0) {
        v.validator_missing = true;
        return v;
    }
    const std::string script = std::string(SARVEL_SOURCE_DIR) + "/tests/support/gltf_validate.js";
    std::FILE* pipe = ::popen(("node " + shell_quote(script) + " " + shell_quote(path) + " 2>&1").c_str(), "r");
    if (!pipe) {
        v.run_error = "cannot start node";
        return v;
    }
    std::string out;
    char buf[4096];
    for (std::size_t got; (got = std::fread(buf, 1, sizeof buf, pipe)) > 0;) out.append(buf, got);
    const int status = ::pclose(pipe);
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (code == 3) {
        v.validator_missing = true;
        return v;
    }
    if (code != 0 || std::sscanf(out.c_str(), "counts %d %d %d %d", &v.errors, &v.warnings, &v.infos, &v.hints) != 4) {
        v.run_error = "gltf_validate.js exited with " + std::to_string(code) + " and printed: " + out;
        return v;
    }
    v.messages = out.substr(out.find('\n') + 1);
    return v;
}

// Reads a .glb file through tinygltf; on failure the model is empty and error
// says why.
inline tinygltf::Model load_glb(const std::string& path, std::string* error) {
    tinygltf::Model model;
    tinygltf::TinyGLTF loader;
    std::string err, warn;
    const std::string bytes = slurp(path);
    if (!loader.LoadBinaryFromMemory(&model, &err, &warn, reinterpret_cast<const unsigned char*>(bytes.data()),
                                     static_cast<unsigned int>(bytes.size())))
        *error = err.empty() ? "tinygltf could not read " + path : err;
    else
        *error = warn;
    return model;
}

// The VEC3 float values of an accessor (tightly packed, as we write them).
inline std::vector<Point3f> accessor_points(const tinygltf::Model& m, int accessor) {
    const tinygltf::Accessor& a = m.accessors.at(static_cast<std::size_t>(accessor));
    const tinygltf::BufferView& view = m.bufferViews.at(static_cast<std::size_t>(a.bufferView));
    const unsigned char* data =
        m.buffers.at(static_cast<std::size_t>(view.buffer)).data.data() + view.byteOffset + a.byteOffset;
    std::vector<Point3f> points(a.count);
    std::memcpy(points.data(), data, a.count * sizeof(Point3f));
    return points;
}

// The unsigned int values of an index accessor.
inline std::vector<std::uint32_t> accessor_indices(const tinygltf::Model& m, int accessor) {
    const tinygltf::Accessor& a = m.accessors.at(static_cast<std::size_t>(accessor));
    const tinygltf::BufferView& view = m.bufferViews.at(static_cast<std::size_t>(a.bufferView));
    const unsigned char* data =
        m.buffers.at(static_cast<std::size_t>(view.buffer)).data.data() + view.byteOffset + a.byteOffset;
    std::vector<std::uint32_t> indices(a.count);
    std::memcpy(indices.data(), data, a.count * sizeof(std::uint32_t));
    return indices;
}

}  // namespace sarvel::testing
