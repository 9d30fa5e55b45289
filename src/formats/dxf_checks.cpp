/*
 * Tests values bound for a DXF drawing and throws DxfError at the first one that breaks a rule.
 * Small checks for names, points, texts and colours are combined by check_entity, which picks them
 * by the entity's kind. Text is proved to be UTF-8 before its characters are examined or counted,
 * because those steps rely on well-formed input. layer_key checks nothing: it gives the form in
 * which layer names are compared.
 */
#include "formats/dxf_checks.h"

#include <cmath>
#include <string>

#include "common/number_format.h"

namespace sarvel::dxf {
namespace {

// True when text is well-formed UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF).
bool is_valid_utf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        std::size_t extra = 0;
        std::uint32_t cp = 0;
        std::uint32_t min = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            // extra is the number of bytes still to come, cp the bits from the lead byte and min
            // the smallest code point that needs this length. For C3 A9, cp starts at 3 and
            // becomes 3 * 64 + 41 = 233, which is above the min of 128.
            extra = 1, cp = c & 0x1F, min = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2, cp = c & 0x0F, min = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3, cp = c & 0x07, min = 0x10000;
        } else {
            // A continuation byte with no lead byte before it ends here, as do F8 and above.
            return false;
        }
        // The sequence's last byte is at i + extra, so text cut off inside a character is refused
        // before that byte is read.
        if (i + extra >= text.size()) return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            const auto cc = static_cast<unsigned char>(text[i + k]);
            if ((cc & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // C0 80 decodes to 0, below its min of 0x80, and is refused as overlong; F5 to F7 pass the
        // mask above but give more than 0x10FFFF.
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += extra + 1;
    }
    return true;
}

// Number of code points of well-formed UTF-8 text.
std::size_t utf8_length(std::string_view text) {
    std::size_t n = 0;
    for (const char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

// A DXF value is one line of text: no line ends and no other control characters.
void check_one_line_text(std::string_view text, const std::string& what) {
    if (!is_valid_utf8(text)) throw DxfError("DXF: " + what + " nije ispravan UTF-8 tekst");
    for (const char ch : text) {
        // Where char is signed, bytes from 0x80 up are negative and would count as below 0x20
        // without this cast.
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7F) {
            throw DxfError("DXF: " + what + " sadrži kontrolni znak (kod " + std::to_string(c) + ")");
        }
    }
}

}  // namespace

void check_layer_name(std::string_view name) {
    if (name.empty()) throw DxfError("DXF: ime sloja ne sme biti prazno");
    check_one_line_text(name, "ime sloja");
    const auto fail = [&](const std::string& why) {
        throw DxfError("DXF: ime sloja '" + std::string(name) + "' " + why);
    };
    for (const char c : name) {
        // A search byte by byte is enough: the reserved characters are ASCII, and the bytes of
        // longer UTF-8 characters are 0x80 or above.
        if (std::string_view("<>/\\\":;?*|=`").find(c) != std::string_view::npos) {
            fail(std::string("sadrži nedozvoljen znak '") + c + "'");
        }
    }
    // The limit counts characters, not bytes: 255 times "č" is 510 bytes and still passes.
    if (utf8_length(name) > 255) fail("je duže od 255 znakova");
}

void check_point(const Point3& p, const char* what, int corner) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
        throw DxfError("DXF: " + (corner > 0 ? "teme " + std::to_string(corner) + " " : std::string()) + what + " ima koordinatu koja nije konačan broj: (" + format_double(p.x) + ", " +
                       format_double(p.y) + ", " + format_double(p.z) + ")");
    }
}

// Layer names compare without regard to ASCII case: the upper-cased name is
// the key under which a layer is known.
std::string layer_key(std::string_view name) {
    std::string key(name);
    for (char& c : key) {
        // Bytes outside a to z stay as they are, so "zid" and "ZID" share a key while "š" and "Š"
        // remain different.
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return key;
}

void check_true_color(std::uint32_t true_color) {
    if (true_color > 0xFFFFFFu) {
        throw DxfError("DXF: prava boja " + std::to_string(true_color) + " ne staje u 24 bita (najviše 16777215)");
    }
}

void check_line(const Point3& start, const Point3& end) {
    check_point(start, "početak linije");
    check_point(end, "kraj linije");
}

void check_face_corners(const std::array<Point3, 4>& corners) {
    for (std::size_t k = 0; k < 4; ++k) check_point(corners[k], "3DFACE-a", static_cast<int>(k + 1));
}

void check_text(std::string_view text, double height, const Point3& insert) {
    check_one_line_text(text, "tekst");
    // NaN and the infinities fail the first test, zero and negative heights the second.
    if (!std::isfinite(height) || !(height > 0.0)) {
        throw DxfError("DXF: visina teksta mora biti konačan pozitivan broj, a data je " + format_double(height));
    }
    check_point(insert, "tačka umetanja teksta");
}

// Checks everything an entity holds, so that the written file is sound.
void check_entity(const DxfEntity& e) {
    check_layer_name(e.layer);
    switch (e.kind) {
        case DxfEntityKind::line:
            check_line(e.points[0], e.points[1]);
            break;
        case DxfEntityKind::face3d:
            check_face_corners(e.points);
            break;
        case DxfEntityKind::text:
            check_text(e.text, e.height, e.points[0]);
            break;
        case DxfEntityKind::closed_polyline:
            if (e.outline.size() < 2) {
                throw DxfError("DXF: zatvorena polilinija mora imati bar dva temena, a ima " +
                               std::to_string(e.outline.size()));
            }
            for (std::size_t k = 0; k < e.outline.size(); ++k) {
                // z is passed as 0 because it is not written for a polyline; corner numbers in the
                // message start at 1.
                check_point({e.outline[k].x, e.outline[k].y, 0.0}, "polilinije", static_cast<int>(k + 1));
            }
            break;
        // Reached by a number cast to the enum; begin_entity would use it as an array index.
        default:
            throw DxfError("DXF: nepoznata vrsta entiteta " + std::to_string(static_cast<int>(e.kind)));
    }
    if (e.true_color) check_true_color(*e.true_color);
}

}  // namespace sarvel::dxf
