#include "common/obj_reader.h"

#include <limits>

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

}  // namespace

ObjWireframe parse_obj_text(std::string_view text, const std::string& source, VertexFields vertex_fields,
                            LineRecords line_records) {
    ObjWireframe result;
    std::vector<std::string_view> fields;
    std::vector<std::int64_t> indices;
    std::size_t line_number = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = pos;
        while (end < text.size() && text[end] != '\n' && text[end] != '\r') ++end;
        const std::string_view line = text.substr(pos, end - pos);
        ++line_number;
        pos = end;
        if (pos < text.size()) {
            if (text[pos] == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n') ++pos;
            ++pos;
        }
        if (line.size() < 2 || line[1] != ' ' || (line[0] != 'v' && line[0] != 'l')) continue;

        split_fields(trim(line), fields);
        try {
            if (line[0] == 'v') {
                if (fields.size() < 4 || (vertex_fields == VertexFields::exactly_three && fields.size() != 4)) {
                    fail_at(source, line_number, "zapis vrha mora imati tri koordinate", line);
                }
                result.vertices.push_back({parse_real(fields[1]), parse_real(fields[2]), parse_real(fields[3])});
            } else if (line_records == LineRecords::first_segment) {
                if (fields.size() < 3) fail_at(source, line_number, "zapis linije mora imati dva broja vrhova", line);
                result.edges.push_back({vertex_position(parse_int(fields[1]), fields[1]),
                                        vertex_position(parse_int(fields[2]), fields[2])});
            } else {
                indices.clear();
                for (std::size_t k = 1; k < fields.size(); ++k) {
                    indices.push_back(vertex_position(parse_int(fields[k]), fields[k]));
                }
                for (std::size_t k = 1; k < indices.size(); ++k) result.edges.push_back({indices[k - 1], indices[k]});
            }
        } catch (const NumberError& e) {
            fail_at(source, line_number, e.what(), line);
        }
    }
    return result;
}

ObjWireframe read_obj_file(const std::string& path, VertexFields vertex_fields, LineRecords line_records) {
    return parse_obj_text(read_file(path), path, vertex_fields, line_records);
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
