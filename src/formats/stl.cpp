/*
 * Converts between lists of facets and STL data, writing the binary form and reading both binary
 * and ASCII. Encoding emits an 80-byte header, a 32-bit count and 50-byte records, with normals
 * computed from the corners. Decoding first compares the file's size with the count it declares,
 * and an exact match goes to decode_binary. Other input must look like text and start with
 * "solid"; it is split into tokens that a cursor walks through in strict grammar order. Stored
 * normals are dropped on both reading paths, so the corners alone determine them.
 */
#include "formats/stl.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <limits>

#include "common/file_io.h"
#include "common/triangle_geometry.h"
#include "common/number_parse.h"

namespace sarvel {
namespace {

constexpr std::size_t HEADER_SIZE = 80;
// Made of 12 bytes of normal, 36 of corners and 2 of attribute. The 4-byte count sits between the
// header and the first record and belongs to neither constant, hence the "+ 4" wherever offsets
// are worked out.
constexpr std::size_t FACET_SIZE = 50;
// Must not begin with "solid", which many readers take as the mark of ASCII STL, and must fit in
// HEADER_SIZE, or the padding length in encode_stl would wrap.
constexpr std::string_view HEADER_TEXT = "binary STL, sarvel_dunak";

// Low byte first whatever the machine's own byte order, as binary STL requires: 0x1234 is written
// as 34 12.
void put_u16(std::string& out, std::uint16_t v) {
    out.push_back(static_cast<char>(v & 0xFFu));
    out.push_back(static_cast<char>((v >> 8) & 0xFFu));
}

void put_u32(std::string& out, std::uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>((v >> shift) & 0xFFu));
}

void put_point(std::string& out, const Point3f& p) {
    put_u32(out, std::bit_cast<std::uint32_t>(p.x));
    put_u32(out, std::bit_cast<std::uint32_t>(p.y));
    put_u32(out, std::bit_cast<std::uint32_t>(p.z));
}

// Starts at the highest byte and shifts down to the lowest. The cast to unsigned char stops bytes
// from 0x80 up being sign-extended over the rest. There is no bounds check, so the caller must
// know that at + 4 bytes exist.
std::uint32_t get_u32(std::string_view data, std::size_t at) {
    std::uint32_t v = 0;
    for (int k = 3; k >= 0; --k) v = (v << 8) | static_cast<unsigned char>(data[at + static_cast<std::size_t>(k)]);
    return v;
}

std::uint16_t get_u16(std::string_view data, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(data[at]) |
                                      (static_cast<unsigned char>(data[at + 1]) << 8));
}

Point3f get_point(std::string_view data, std::size_t at) {
    return {std::bit_cast<float>(get_u32(data, at)), std::bit_cast<float>(get_u32(data, at + 4)),
            std::bit_cast<float>(get_u32(data, at + 8))};
}

// Relies on decode_stl having matched the size to the count exactly, which also ties the
// allocation to the data really present. For 2 facets the data are 184 bytes and the records start
// at 84 and 134.
std::vector<StlFacet> decode_binary(std::string_view data, std::size_t count) {
    std::vector<StlFacet> facets(count);
    std::size_t at = HEADER_SIZE + 4;
    for (StlFacet& f : facets) {
        // The stored normal (first 12 bytes) is not kept; it follows from the corners.
        for (std::size_t k = 0; k < 3; ++k) f.corners[k] = get_point(data, at + 12 + 12 * k);
        f.attribute = get_u16(data, at + 48);
        at += FACET_SIZE;
    }
    return facets;
}

// A token of ASCII STL text with the line it stands on (from 1).
struct Token {
    // A view into the text being decoded, which must outlive the token.
    std::string_view text;
    std::size_t line = 0;
};

std::vector<Token> tokenize(std::string_view data) {
    std::vector<Token> tokens;
    std::size_t line = 1;
    std::size_t i = 0;
    while (i < data.size()) {
        if (is_space(data[i])) {
            // A carriage return with a line feed, a lone line feed or a lone carriage return ends a line.
            if (data[i] == '\n' || (data[i] == '\r' && (i + 1 >= data.size() || data[i + 1] != '\n'))) ++line;
            ++i;
            continue;
        }
        const std::size_t start = i;
        while (i < data.size() && !is_space(data[i])) ++i;
        tokens.push_back({data.substr(start, i - start), line});
    }
    return tokens;
}

// A token fit for a message: at most 40 bytes, bytes outside printable ASCII as '?'.
std::string printable(std::string_view text) {
    std::string out;
    for (char c : text.substr(0, 40)) out.push_back(c >= 0x20 && c < 0x7F ? c : '?');
    if (text.size() > 40) out += "...";
    return out;
}

// Position in the tokens of ASCII STL text.
struct AsciiCursor {
    std::vector<Token> tokens;
    std::size_t pos = 0;
    // A reference, so the name passed to decode_ascii must outlive the cursor.
    const std::string& source;
};

[[noreturn]] void fail_at(const AsciiCursor& cur, const Token& t, const std::string& what) {
    throw StlError("'" + cur.source + "', red " + std::to_string(t.line) + ": " + what + ", a nađeno '" +
                   printable(t.text) + "'");
}

// The next token; wanted names what was expected, for the message at the end of the text.
const Token& next_token(AsciiCursor& cur, const std::string& wanted) {
    if (cur.pos >= cur.tokens.size()) {
        throw StlError("'" + cur.source + "': ASCII STL se prekida pre kraja, očekivano " + wanted);
    }
    return cur.tokens[cur.pos++];
}

void expect_word(AsciiCursor& cur, std::string_view word) {
    std::string wanted = "'";
    wanted.append(word).push_back('\'');
    const Token& t = next_token(cur, wanted);
    if (t.text != word) fail_at(cur, t, "očekivano " + wanted);
}

// A number as the nearest float; an optional leading '+' is allowed.
float read_number(AsciiCursor& cur) {
    const Token& t = next_token(cur, "broj");
    std::string_view s = t.text;
    // std::from_chars does not accept a leading '+', so one is removed here. A second sign keeps
    // it in place, which makes "+-1" fail instead of reading as -1.
    if (s.size() > 1 && s[0] == '+' && s[1] != '-' && s[1] != '+') s.remove_prefix(1);
    float v = 0.0f;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The whole token must be consumed, so "1.5x" is refused. Out-of-range values such as "1e50"
    // pass this test to get their own message below.
    if (end != s.data() + s.size() || (ec != std::errc() && ec != std::errc::result_out_of_range)) {
        fail_at(cur, t, "očekivan broj");
    }
    if (ec == std::errc::result_out_of_range) fail_at(cur, t, "broj je van opsega jednostruke preciznosti");
    return v;
}

// Skips the name after "solid" or "endsolid": the rest of the line of the last token.
void skip_rest_of_line(AsciiCursor& cur) {
    const std::size_t line = cur.tokens[cur.pos - 1].line;
    while (cur.pos < cur.tokens.size() && cur.tokens[cur.pos].line == line) ++cur.pos;
}

std::vector<StlFacet> decode_ascii(std::string_view data, const std::string& source) {
    AsciiCursor cur{tokenize(data), 0, source};
    std::vector<StlFacet> facets;
    // Several solids in one text are joined into a single facet list. The body runs at least once,
    // so text without a "solid" is an error, while an empty solid just adds no facets.
    do {
        expect_word(cur, "solid");
        skip_rest_of_line(cur);
        while (true) {
            const Token& t = next_token(cur, "'facet' ili 'endsolid'");
            if (t.text == "endsolid") {
                skip_rest_of_line(cur);
                break;
            }
            if (t.text != "facet") fail_at(cur, t, "očekivano 'facet' ili 'endsolid'");
            expect_word(cur, "normal");
            // The normal must be three readable numbers, but their values are discarded.
            for (int k = 0; k < 3; ++k) read_number(cur);
            expect_word(cur, "outer");
            expect_word(cur, "loop");
            StlFacet f;
            for (Point3f& c : f.corners) {
                expect_word(cur, "vertex");
                c.x = read_number(cur);
                c.y = read_number(cur);
                c.z = read_number(cur);
            }
            expect_word(cur, "endloop");
            expect_word(cur, "endfacet");
            facets.push_back(f);
        }
    } while (cur.pos < cur.tokens.size());
    return facets;
}

// True when data holds no control bytes other than white space, as ASCII STL does.
bool looks_like_text(std::string_view data) {
    for (char c : data) {
        if (static_cast<unsigned char>(c) < 0x20 && !is_space(c)) return false;
    }
    return true;
}

}  // namespace

Point3f stl_facet_normal(const std::array<Point3f, 3>& corners) {
    const Point3 c1{corners[0].x, corners[0].y, corners[0].z};
    const Point3 c2{corners[1].x, corners[1].y, corners[1].z};
    const Point3 c3{corners[2].x, corners[2].y, corners[2].z};
    const Point3 n = triangle_normal(c1, c2, c3);
    const double length = norm(n);
    // Dividing by a zero or non-finite length would put NaN or meaningless values in the file, so
    // such a facet gets the zero vector. Otherwise (0, 0, 4) has length 4 and becomes (0, 0, 1).
    if (length == 0.0 || !std::isfinite(length)) return {};
    return {static_cast<float>(n.x / length), static_cast<float>(n.y / length), static_cast<float>(n.z / length)};
}

std::string encode_stl(const std::vector<StlFacet>& facets) {
    if (facets.size() > std::numeric_limits<std::uint32_t>::max()) {
        throw StlError("binarni STL ne može da primi " + std::to_string(facets.size()) + " trouglova");
    }
    std::string out;
    out.reserve(HEADER_SIZE + 4 + FACET_SIZE * facets.size());
    out.append(HEADER_TEXT);
    out.append(HEADER_SIZE - HEADER_TEXT.size(), ' ');
    put_u32(out, static_cast<std::uint32_t>(facets.size()));
    for (const StlFacet& f : facets) {
        put_point(out, stl_facet_normal(f.corners));
        for (const Point3f& c : f.corners) put_point(out, c);
        put_u16(out, f.attribute);
    }
    return out;
}

// Encoding finishes before write_whole_output is called, so too many facets raise StlError before
// any writing starts.
void write_stl(const std::string& path, const std::vector<StlFacet>& facets, OutputHold* hold) {
    write_whole_output(path, encode_stl(facets), hold);
}

std::vector<StlFacet> decode_stl(std::string_view data, const std::string& source) {
    if (data.empty()) throw StlError("'" + source + "': prazan fajl nije STL");
    const bool text = looks_like_text(data);
    if (data.size() >= HEADER_SIZE + 4) {
        const std::uint64_t count = get_u32(data, HEADER_SIZE);
        // Worked out in 64 bits, where even the largest count fits. Size is tested before the word
        // "solid" because a binary header may begin with it too. Text is hardly mistaken for
        // binary: four spaces at byte 80 would read as 538976288 facets and call for about 27 GB.
        const std::uint64_t expected = HEADER_SIZE + 4 + FACET_SIZE * count;
        if (expected == data.size()) return decode_binary(data, static_cast<std::size_t>(count));
        if (!text) {
            throw StlError("'" + source + "': binarni STL najavljuje " + std::to_string(count) +
                           " trouglova, za šta je potrebno " + std::to_string(expected) + " bajtova, a fajl ima " +
                           std::to_string(data.size()) + " (skraćen ili oštećen fajl)");
        }
    } else if (!text) {
        throw StlError("'" + source + "': nije STL: " + std::to_string(data.size()) +
                       " bajtova je premalo i za zaglavlje binarnog STL-a (84 bajta)");
    }
    // Tested at the very first byte, so leading white space is refused although tokenize would
    // skip it. A longer word such as "solidx" passes here and fails in decode_ascii.
    if (!data.starts_with("solid")) throw StlError("'" + source + "': tekst nije STL: ne počinje sa 'solid'");
    return decode_ascii(data, source);
}

std::vector<StlFacet> read_stl(const std::string& path) {
    // The file's bytes need to last only for this call, since the facets returned hold numbers and
    // no views into the text.
    return decode_stl(read_file(path), path);
}

}  // namespace sarvel
