#include "common/obj_reader.h"

#include <limits>
#include <utility>

#include "common/file_io.h"
#include "common/number_parse.h"

namespace sarvel {
namespace {

// Splits a trimmed line at runs of white space.
void split_fields(std::string_view line, std::vector<std::string_view>& fields) {
    fields.clear();
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && is_space(line[i])) ++i;
        const std::size_t start = i;
        while (i < line.size() && !is_space(line[i])) ++i;
        if (i > start) fields.push_back(line.substr(start, i - start));
    }
}

[[noreturn]] void fail_at(const std::string& source, std::size_t line_number, const std::string& what,
                          std::string_view line) {
    throw ObjError("'" + source + "', red " + std::to_string(line_number) + ": " + what + ": '" +
                   std::string(trim(line)) + "'");
}

// The 0-based position of a vertex number of a line record: the number less
// one. The smallest 64-bit number has no position below it and names no
// vertex in any case; it fails here instead of overflowing.
std::int64_t vertex_position(std::int64_t number, std::string_view field) {
    if (number == std::numeric_limits<std::int64_t>::min()) {
        throw NumberError("broj vrha je van opsega: '" + std::string(field) + "'");
    }
    return number - 1;
}

// The reading of one OBJ text, fed its lines in order.
struct ObjParse {
    const std::string& source;
    VertexFields vertex_fields;
    LineRecords line_records;
    ObjWireframe result;
    std::vector<std::string_view> fields;
    std::vector<std::int64_t> indices;
    std::size_t line_number = 0;
};

// Reads one line: a vertex or line record is added, anything else skipped.
void parse_line(ObjParse& p, std::string_view line) {
    ++p.line_number;
    if (line.size() < 2 || line[1] != ' ' || (line[0] != 'v' && line[0] != 'l')) return;

    split_fields(trim(line), p.fields);
    const std::vector<std::string_view>& fields = p.fields;
    try {
        if (line[0] == 'v') {
            if (fields.size() < 4 || (p.vertex_fields == VertexFields::exactly_three && fields.size() != 4)) {
                fail_at(p.source, p.line_number, "zapis vrha mora imati tri koordinate", line);
            }
            p.result.vertices.push_back({parse_real(fields[1]), parse_real(fields[2]), parse_real(fields[3])});
        } else if (p.line_records == LineRecords::first_segment) {
            if (fields.size() < 3) fail_at(p.source, p.line_number, "zapis linije mora imati dva broja vrhova", line);
            p.result.edges.push_back({vertex_position(parse_int(fields[1]), fields[1]),
                                      vertex_position(parse_int(fields[2]), fields[2])});
        } else {
            p.indices.clear();
            for (std::size_t k = 1; k < fields.size(); ++k) {
                p.indices.push_back(vertex_position(parse_int(fields[k]), fields[k]));
            }
            for (std::size_t k = 1; k < p.indices.size(); ++k) {
                p.result.edges.push_back({p.indices[k - 1], p.indices[k]});
            }
        }
    } catch (const NumberError& e) {
        fail_at(p.source, p.line_number, e.what(), line);
    }
}

// Parses the lines of text from its start. When more text may follow
// (at_end false), a last line without its line end, or whose line end may
// still be a carriage return waiting for its line feed, is left for later.
// Gives how many bytes were taken.
std::size_t parse_lines(ObjParse& p, std::string_view text, bool at_end) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = pos;
        while (end < text.size() && text[end] != '\n' && text[end] != '\r') ++end;
        if (!at_end && (end == text.size() || (text[end] == '\r' && end + 1 == text.size()))) break;
        const std::string_view line = text.substr(pos, end - pos);
        pos = end;
        if (pos < text.size()) {
            if (text[pos] == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n') ++pos;
            ++pos;
        }
        parse_line(p, line);
    }
    return pos;
}

}  // namespace

ObjWireframe parse_obj_text(std::string_view text, const std::string& source, VertexFields vertex_fields,
                            LineRecords line_records) {
    ObjParse p{source, vertex_fields, line_records, {}, {}, {}, 0};
    parse_lines(p, text, true);
    return std::move(p.result);
}

ObjWireframe read_obj_file(const std::string& path, VertexFields vertex_fields, LineRecords line_records,
                           const StopFlag* stop) {
    // Read in pieces, so that three stages reading the same large file at once
    // hold a piece each rather than the whole text: a line cut by a piece's
    // end waits in pending for the rest of it.
    constexpr std::size_t PIECE_BYTES = std::size_t{1} << 20;
    ObjParse p{path, vertex_fields, line_records, {}, {}, {}, 0};
    std::string pending;
    read_file_pieces(path, PIECE_BYTES, [&](std::string_view piece) {
        check_stop(stop);
        pending.append(piece);
        pending.erase(0, parse_lines(p, pending, false));
    });
    parse_lines(p, pending, true);
    return std::move(p.result);
}

std::size_t checked_vertex_position(std::int64_t position, std::size_t vertex_count, std::size_t edge_number,
                                    const std::string& source) {
    if (position < 0 || static_cast<std::uint64_t>(position) >= vertex_count) {
        throw ObjError("'" + source + "': linija " + std::to_string(edge_number + 1) + " pominje vrh " +
                       std::to_string(position + 1) + ", a broj vrhova u fajlu je " + std::to_string(vertex_count));
    }
    return static_cast<std::size_t>(position);
}

}  // namespace sarvel
