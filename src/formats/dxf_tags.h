#pragma once
// DXF group code / value pairs: each written as the code on one line and the
// value on the next, appended to a text.

#include <cstdint>
#include <string>
#include <string_view>

#include "common/number_format.h"
#include "common/point3.h"

namespace sarvel::dxf {

// A group code right-aligned in three columns (as AutoCAD writes it) and its
// line end; the value follows on the next line.
inline void code_line(std::string& out, int code) {
    if (code < 10) {
        out += "  ";
    } else if (code < 100) {
        out += ' ';
    }
    append_int(out, code);
    out += '\n';
}

inline void tag(std::string& out, int code, std::string_view value) {
    code_line(out, code);
    out += value;
    out += '\n';
}

inline void tag_int(std::string& out, int code, std::int64_t value) {
    code_line(out, code);
    append_int(out, value);
    out += '\n';
}

// Reals keep every bit: the shortest digits that read back to the same double.
inline void tag_real(std::string& out, int code, double value) {
    code_line(out, code);
    append_double(out, value);
    out += '\n';
}

// Handles are upper-case hexadecimal without leading zeros.
inline void tag_handle(std::string& out, int code, std::uint64_t handle) {
    static constexpr char digits[] = "0123456789ABCDEF";
    char buf[16];
    int n = 0;
    do {
        buf[n++] = digits[handle & 0xF];
        handle >>= 4;
    } while (handle != 0);
    code_line(out, code);
    while (n > 0) out += buf[--n];
    out += '\n';
}

// A point as the codes code, code + 10, code + 20.
inline void tag_point(std::string& out, int code, const Point3& p) {
    tag_real(out, code, p.x);
    tag_real(out, code + 10, p.y);
    tag_real(out, code + 20, p.z);
}

inline void tag_point2(std::string& out, int code, double x, double y) {
    tag_real(out, code, x);
    tag_real(out, code + 10, y);
}

}  // namespace sarvel::dxf
