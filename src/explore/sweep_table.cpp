#include "explore/sweep_table.h"

#include <cmath>
#include <limits>
#include <set>

#include "common/number_format.h"
#include "common/number_parse.h"

namespace sarvel {
namespace {

constexpr std::size_t kValueCount = std::tuple_size_v<decltype(DesignRow::values)>;

void append_field(std::string& out, std::string_view field) {
    if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
        out += field;
        return;
    }
    out += '"';
    for (const char c : field) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

void append_row(std::string& out, const std::vector<std::string>& fields) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i) out += ',';
        append_field(out, fields[i]);
    }
    out += '\n';
}

std::vector<std::string> row_fields(const DesignRow& row, const std::string& rank, bool front, const std::string& limit,
                                    const std::string& excess) {
    std::vector<std::string> fields{rank, std::to_string(row.index + 1)};
    fields.insert(fields.end(), row.values.begin(), row.values.end());
    for (std::size_t f = 0; f < FIGURE_COUNT; ++f) {
        const double v = row.outcome.figures.values[f];
        std::string text;
        if (row.outcome.ok && !std::isnan(v)) {
            if (is_count(static_cast<Figure>(f))) {
                append_int(text, static_cast<std::int64_t>(v));
            } else {
                append_double(text, v);
            }
        }
        fields.push_back(text);
    }
    fields.push_back(front ? "1" : "");
    fields.push_back(limit);
    fields.push_back(excess);
    fields.push_back(row.outcome.ok ? std::string() : row.outcome.failure);
    return fields;
}

// Splits CSV text into records of fields (quoted fields may hold commas,
// quotes and line ends).
std::vector<std::vector<std::string>> csv_records(std::string_view text, const std::string& source) {
    std::vector<std::vector<std::string>> records;
    std::vector<std::string> record;
    std::string field;
    bool quoted = false, any = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c != '"') {
                field += c;
            } else if (i + 1 < text.size() && text[i + 1] == '"') {
                field += '"';
                ++i;
            } else {
                quoted = false;
            }
            continue;
        }
        any = true;
        if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            record.push_back(std::move(field));
            field.clear();
        } else if (c == '\n' || c == '\r') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            record.push_back(std::move(field));
            field.clear();
            records.push_back(std::move(record));
            record.clear();
            any = false;
        } else {
            field += c;
        }
    }
    if (quoted) throw SweepError("'" + source + "': navodnik bez para");
    if (any) {
        record.push_back(std::move(field));
        records.push_back(std::move(record));
    }
    return records;
}

}  // namespace

std::vector<std::string> sweep_table_columns() {
    std::vector<std::string> columns{"rang", "dizajn"};
    for (std::size_t f = SWEEP_FIRST_FIELD; f < FORM_FIELD_COUNT; ++f) columns.push_back(FORM_FIELDS[f].option + 2);
    columns.push_back(LENGTH_TOL_FIELD.option + 2);
    columns.push_back(ANGLE_TOL_FIELD.option + 2);
    for (const char* c : FIGURE_COLUMNS) columns.push_back(c);
    columns.push_back("pareto");
    columns.push_back("ogranicenje");
    columns.push_back("prekoracenje");
    columns.push_back("greska");
    return columns;
}

std::vector<std::vector<std::string>> sweep_table_rows(const RankedTable& table) {
    std::vector<std::vector<std::string>> rows;
    for (std::size_t r = 0; r < table.ranked.size(); ++r) {
        const bool front = r < table.front.size() && table.front[r];
        rows.push_back(row_fields(table.ranked[r], std::to_string(r + 1), front, "", ""));
    }
    for (const DesignRow& row : table.dropped) {
        rows.push_back(row_fields(row, "", false, broken_constraint(row.outcome.figures, table.constraints),
                                  limit_excess(row.outcome.figures, table.constraints)));
    }
    for (const DesignRow& row : table.failed) rows.push_back(row_fields(row, "", false, "", ""));
    return rows;
}

std::string sweep_table_csv(const RankedTable& table) {
    std::string out;
    append_row(out, sweep_table_columns());
    for (const std::vector<std::string>& row : sweep_table_rows(table)) append_row(out, row);
    return out;
}

std::vector<DesignRow> parse_sweep_table(std::string_view text, const std::string& source) {
    const std::vector<std::vector<std::string>> records = csv_records(text, source);
    const std::vector<std::string> columns = sweep_table_columns();
    if (records.empty() || records[0] != columns) {
        throw SweepError("'" + source + "': prvi red nije zaglavlje tabele istraživanja");
    }
    std::vector<DesignRow> rows;
    for (std::size_t r = 1; r < records.size(); ++r) {
        const std::vector<std::string>& fields = records[r];
        const std::string where = "'" + source + "': red " + std::to_string(r + 1);
        if (fields.size() != columns.size()) {
            throw SweepError(where + ": " + std::to_string(fields.size()) + " polja umesto " +
                             std::to_string(columns.size()));
        }
        DesignRow row;
        std::size_t at = 1;
        try {
            const std::int64_t number = parse_int(fields[at++]);
            if (number < 1) throw NumberError("broj dizajna mora biti bar 1");
            row.index = static_cast<std::uint64_t>(number - 1);
            for (std::size_t v = 0; v < kValueCount; ++v) row.values[v] = fields[at++];
            const std::string& failure = fields.back();
            row.outcome.ok = failure.empty();
            row.outcome.failure = failure;
            for (std::size_t f = 0; f < FIGURE_COUNT; ++f, ++at) {
                double& value = row.outcome.figures.values[f];
                if (!row.outcome.ok) continue;
                if (fields[at].empty()) {
                    value = std::numeric_limits<double>::quiet_NaN();
                } else if (is_count(static_cast<Figure>(f))) {
                    value = static_cast<double>(parse_int(fields[at]));
                } else {
                    value = parse_real(fields[at]);
                }
            }
        } catch (const NumberError& e) {
            throw SweepError(where + ", kolona " + columns[at] + ": " + e.what());
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<DesignRow> merge_design_rows(const std::vector<std::vector<DesignRow>>& tables) {
    std::vector<DesignRow> rows;
    std::set<std::uint64_t> seen;
    for (const auto& table : tables) {
        for (const DesignRow& row : table) {
            if (!seen.insert(row.index).second) {
                throw SweepError("dizajn " + std::to_string(row.index + 1) + " se javlja u više tabela");
            }
            rows.push_back(row);
        }
    }
    return rows;
}

}  // namespace sarvel
