#pragma once
// Runs tests/support/dxf_check.py (ezdxf under /usr/bin/python3) on a DXF file
// and gives its findings as plain values. The script is found through the
// SARVEL_SOURCE_DIR definition that every test program gets, or else next to
// this header.
// Needs nlohmann_json::nlohmann_json (for reading the script's JSON) in the
// test's LIBS.
//
// Typical use in a test:
//   const DxfCheck c = run_dxf_check(path);
//   if (c.ezdxf_missing) GTEST_SKIP() << "ezdxf is not installed";
//   ASSERT_TRUE(c.read_error.empty()) << c.read_error;

#include <sys/wait.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/point3.h"
#include "support/test_support.h"

namespace sarvel::testing {

struct DxfCheckEntity {
    std::string type;  // "LINE", "3DFACE", "TEXT", ...
    std::string layer;
    std::optional<std::int64_t> color;       // group 62 when the file sets it
    std::optional<std::int64_t> true_color;  // group 420 when the file sets it
    std::vector<Point3> points;              // LINE: start, end; 3DFACE: four corners;
                                             // LWPOLYLINE: its vertices (z 0)
    bool closed = false;                     // LWPOLYLINE only
    std::string text;                        // TEXT only
    double height = 0.0;                     // TEXT only
    Point3 insert{};                         // TEXT only
};

struct DxfCheck {
    bool ezdxf_missing = false;  // /usr/bin/python3 cannot import ezdxf
    std::string read_error;      // non-empty when the file could not be read or checked
    std::string dxfversion;
    int audit_errors = -1;
    int audit_fixes = -1;
    std::vector<std::string> audit_messages;
    std::vector<std::string> sections, tables, layers;  // as the file lists them
    std::string handseed, max_handle;                   // hexadecimal
    std::map<std::string, std::string> header;          // header variable -> its first value
    std::vector<std::string> duplicate_handles, dangling_pointers;
    std::vector<DxfCheckEntity> entities;  // model space, in order
};

namespace dxf_check_detail {

using nlohmann::json;

// The member key of object o, or nullptr when o has none.
inline const json* member(const json& o, const char* key) {
    const auto it = o.find(key);
    return it == o.end() ? nullptr : &*it;
}

// A string value; "" for a missing value or one of another kind.
inline std::string text(const json* v) { return v != nullptr && v->is_string() ? v->get<std::string>() : ""; }

// A number; 0 for a missing value or one of another kind.
inline double number(const json* v) { return v != nullptr && v->is_number() ? v->get<double>() : 0.0; }

// A whole number that fits an int, or fallback.
inline int whole_number(const json* v, int fallback) {
    const double d = number(v);
    if (v == nullptr || !v->is_number() || d != std::floor(d) || d < -2147483648.0 || d > 2147483647.0) {
        return fallback;
    }
    return static_cast<int>(d);
}

inline std::vector<std::string> strings(const json* v) {
    std::vector<std::string> out;
    if (v == nullptr || !v->is_array()) return out;
    for (const json& s : *v) out.push_back(text(&s));
    return out;
}

inline Point3 point(const json& v) {
    const auto coordinate = [&](std::size_t k) { return v.is_array() && k < v.size() ? number(&v[k]) : 0.0; };
    return {coordinate(0), coordinate(1), coordinate(2)};
}

inline std::optional<std::int64_t> optional_int(const json* v) {
    if (v == nullptr || v->is_null()) return std::nullopt;
    return static_cast<std::int64_t>(number(v));
}

}  // namespace dxf_check_detail

// Checks the DXF file at path; see DxfCheck for what comes back.
inline DxfCheck run_dxf_check(const std::string& path) {
    using namespace dxf_check_detail;
    DxfCheck result;
#ifdef SARVEL_SOURCE_DIR
    const std::string script = std::string(SARVEL_SOURCE_DIR) + "/tests/support/dxf_check.py";
#else
    const std::string script = (std::filesystem::path(__FILE__).parent_path() / "dxf_check.py").string();
#endif
    const std::string command = "/usr/bin/python3 " + shell_quote(script) + " " + shell_quote(path) + " 2>/dev/null";
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        result.read_error = "cannot start " + command;
        return result;
    }
    std::string output;
    char buf[65536];
    std::size_t got;
    while ((got = std::fread(buf, 1, sizeof buf, pipe)) > 0) output.append(buf, got);
    const int status = ::pclose(pipe);
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (code == 3 || code == 127) {  // no ezdxf, or no /usr/bin/python3 at all
        result.ezdxf_missing = true;
        return result;
    }
    const json doc = json::parse(output, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        result.read_error = "dxf_check.py exited with " + std::to_string(code) + " and printed: " + output;
        return result;
    }
    if (code != 0) {
        result.read_error = text(member(doc, "read_error"));
        if (result.read_error.empty()) result.read_error = "dxf_check.py exited with " + std::to_string(code);
        return result;
    }
    result.dxfversion = text(member(doc, "dxfversion"));
    result.audit_errors = whole_number(member(doc, "audit_errors"), -1);
    result.audit_fixes = whole_number(member(doc, "audit_fixes"), -1);
    result.audit_messages = strings(member(doc, "audit_messages"));
    result.sections = strings(member(doc, "sections"));
    result.tables = strings(member(doc, "tables"));
    result.layers = strings(member(doc, "layers"));
    result.handseed = text(member(doc, "handseed"));
    result.max_handle = text(member(doc, "max_handle"));
    if (const json* header = member(doc, "header"); header != nullptr && header->is_object()) {
        for (const auto& [key, value] : header->items()) result.header[key] = text(&value);
    }
    result.duplicate_handles = strings(member(doc, "duplicate_handles"));
    result.dangling_pointers = strings(member(doc, "dangling_pointers"));
    const json* entities = member(doc, "entities");
    for (const json& e : entities != nullptr && entities->is_array() ? *entities : json::array()) {
        DxfCheckEntity entity;
        entity.type = text(member(e, "type"));
        entity.layer = text(member(e, "layer"));
        entity.color = optional_int(member(e, "color"));
        entity.true_color = optional_int(member(e, "true_color"));
        if (const json* points = member(e, "points"); points != nullptr && points->is_array()) {
            for (const json& p : *points) entity.points.push_back(point(p));
        }
        const json* closed = member(e, "closed");
        entity.closed = closed != nullptr && closed->is_boolean() && closed->get<bool>();
        entity.text = text(member(e, "text"));
        entity.height = number(member(e, "height"));
        if (const json* insert = member(e, "insert")) entity.insert = point(*insert);
        result.entities.push_back(std::move(entity));
    }
    return result;
}

// The handle as a number; handles are hexadecimal text.
inline std::uint64_t dxf_handle_value(const std::string& hex) { return std::stoull(hex, nullptr, 16); }

}  // namespace sarvel::testing
