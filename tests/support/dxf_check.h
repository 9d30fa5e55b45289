#pragma once
// Runs tests/support/dxf_check.py (ezdxf under /usr/bin/python3) on a DXF file
// and gives its findings as plain values. The script is found through the
// SARVEL_SOURCE_DIR definition that every test program gets, or else next to
// this header.
// Needs Qt6::Core (for reading the script's JSON) in the test's LIBS.
//
// Typical use in a test:
//   const DxfCheck c = run_dxf_check(path);
//   if (c.ezdxf_missing) GTEST_SKIP() << "ezdxf is not installed";
//   ASSERT_TRUE(c.read_error.empty()) << c.read_error;

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <sys/wait.h>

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

inline std::vector<std::string> strings(const QJsonValue& v) {
    std::vector<std::string> out;
    for (const QJsonValue& s : v.toArray()) out.push_back(s.toString().toStdString());
    return out;
}

inline Point3 point(const QJsonValue& v) {
    const QJsonArray a = v.toArray();
    return {a.at(0).toDouble(), a.at(1).toDouble(), a.at(2).toDouble()};
}

inline std::optional<std::int64_t> optional_int(const QJsonValue& v) {
    if (v.isNull() || v.isUndefined()) return std::nullopt;
    return static_cast<std::int64_t>(v.toDouble());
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
    QJsonParseError parse_error;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(output), &parse_error);
    if (doc.isNull() || !doc.isObject()) {
        result.read_error = "dxf_check.py exited with " + std::to_string(code) + " and printed: " + output;
        return result;
    }
    const QJsonObject o = doc.object();
    if (code != 0) {
        result.read_error = o.value("read_error").toString().toStdString();
        if (result.read_error.empty()) result.read_error = "dxf_check.py exited with " + std::to_string(code);
        return result;
    }
    result.dxfversion = o.value("dxfversion").toString().toStdString();
    result.audit_errors = o.value("audit_errors").toInt(-1);
    result.audit_fixes = o.value("audit_fixes").toInt(-1);
    result.audit_messages = strings(o.value("audit_messages"));
    result.sections = strings(o.value("sections"));
    result.tables = strings(o.value("tables"));
    result.layers = strings(o.value("layers"));
    result.handseed = o.value("handseed").toString().toStdString();
    result.max_handle = o.value("max_handle").toString().toStdString();
    const QJsonObject header = o.value("header").toObject();
    for (auto it = header.begin(); it != header.end(); ++it) {
        result.header[it.key().toStdString()] = it.value().toString().toStdString();
    }
    result.duplicate_handles = strings(o.value("duplicate_handles"));
    result.dangling_pointers = strings(o.value("dangling_pointers"));
    for (const QJsonValue& v : o.value("entities").toArray()) {
        const QJsonObject e = v.toObject();
        DxfCheckEntity entity;
        entity.type = e.value("type").toString().toStdString();
        entity.layer = e.value("layer").toString().toStdString();
        entity.color = optional_int(e.value("color"));
        entity.true_color = optional_int(e.value("true_color"));
        for (const QJsonValue& p : e.value("points").toArray()) entity.points.push_back(point(p));
        entity.closed = e.value("closed").toBool();
        entity.text = e.value("text").toString().toStdString();
        entity.height = e.value("height").toDouble();
        if (e.contains("insert")) entity.insert = point(e.value("insert"));
        result.entities.push_back(std::move(entity));
    }
    return result;
}

// The handle as a number; handles are hexadecimal text.
inline std::uint64_t dxf_handle_value(const std::string& hex) { return std::stoull(hex, nullptr, 16); }

}  // namespace sarvel::testing
