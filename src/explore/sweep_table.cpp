/*
 * Writes ranked sweep results as CSV and reads them back, so that shards run apart can be joined.
 * Column names and row cells are built separately and must agree in order, since the reader finds
 * a cell by its position. On reading, the text is split into records, the header decides whether
 * the stability column is there, and the cells become DesignRow values. A merge first takes each
 * text through read_sweep_table, which checks the rows against a plan rebuilt from the identity
 * line, and then merge_sweep_tables compares the identities and joins the rows.
 */
#include "explore/sweep_table.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

#include "common/number_format.h"
#include "common/number_parse.h"

namespace sarvel {
namespace {

// Taken from the type, so the loops over a row's values stay within the array when its size
// changes.
constexpr std::size_t kValueCount = std::tuple_size_v<decltype(DesignRow::values)>;

// Plain text is copied unchanged; a field a"b is written as "a""b", which csv_records turns back
// into a"b.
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

// The closing line end matters: check_lines refuses a table whose last row lacks it.
void append_row(std::string& out, const std::vector<std::string>& fields) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i) out += ',';
        append_field(out, fields[i]);
    }
    out += '\n';
}

// Builds the cells in the order of sweep_table_columns, which design_rows relies on too, so a new
// cell has to be added in all three. The arguments after row carry what depends on the row's
// group: rank and front for ranked designs, limit and excess for dropped ones.
std::vector<std::string> row_fields(const DesignRow& row, const std::string& rank, bool front, const std::string& limit,
                                    const std::string& excess, bool stability) {
    // Indices count from 0 and the table from 1: index 0 is written as design 1, and design_rows
    // subtracts the 1 again.
    std::vector<std::string> fields{rank, std::to_string(row.index + 1)};
    fields.insert(fields.end(), row.values.begin(), row.values.end());
    for (std::size_t f = 0; f < FIGURE_COUNT; ++f) {
        // The cell is left out altogether, not left empty, because the header then has no such
        // column either.
        if (!stability && is_stability(static_cast<Figure>(f))) continue;
        const double v = row.outcome.figures.values[f];
        std::string text;
        // A NaN has no text here; design_rows reads an empty figure of a successful design back as
        // NaN.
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
    // The reader takes an empty last cell as success, so a failed design keeps its status just
    // through a failure text that is not empty.
    fields.push_back(row.outcome.ok ? std::string() : row.outcome.failure);
    return fields;
}

// Splits CSV text into records of fields (quoted fields may hold commas,
// quotes and line ends).
std::vector<std::vector<std::string>> csv_records(std::string_view text, const std::string& source) {
    std::vector<std::vector<std::string>> records;
    std::vector<std::string> record;
    std::string field;
    // any tells whether the current record has begun. A final line end therefore adds no empty
    // record, while a last line without one is still kept.
    bool quoted = false, any = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c != '"') {
                field += c;
            } else if (i + 1 < text.size() && text[i + 1] == '"') {
                field += '"';
                // Steps over the second quote of a doubled pair, which would otherwise end the
                // quoted part.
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
            // A moved-from string has no promised content, so it is cleared before the next field
            // is collected in it.
            field.clear();
        } else if (c == '\n' || c == '\r') {
            // "\r\n" counts as one line end; without the skip its "\n" would add a record with a
            // single empty field.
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
    // An open quote swallows the commas and line ends after it, so the records gathered so far
    // cannot be relied on.
    if (quoted) throw SweepError("'" + source + "': navodnik bez para");
    if (any) {
        record.push_back(std::move(field));
        records.push_back(std::move(record));
    }
    return records;
}

constexpr const char* kIdentityMark = "# sarvel_istrazivanje";
// The order is that of SweepIdentity::limits, and an index into one is used as an index into the
// other.
constexpr std::array<const char*, 7> kLimitKeys = {"min-angle", "max-strut", "min-height",   "max-height",
                                                   "max-util",  "min-lambda", "min-stability"};
// The limit written only when given, so a table without it keeps its line.
constexpr std::size_t kOptionalLimit = 6;

// The identity's key=value fields in their order.
std::vector<std::pair<std::string, std::string>> identity_fields(const SweepIdentity& id) {
    // Both the writer and parse_identity take the keys from here, so a change of order or name
    // changes what is written and what is accepted together.
    std::vector<std::pair<std::string, std::string>> fields;
    for (std::size_t f = 0; f < id.fields.size(); ++f) {
        // The + 2 drops the first two characters of the option's text, so the key stands without
        // its leading dashes.
        fields.emplace_back(FORM_FIELDS[f + SWEEP_FIRST_FIELD].option + 2, id.fields[f]);
    }
    fields.emplace_back(LENGTH_TOL_FIELD.option + 2, id.length_tol);
    fields.emplace_back(ANGLE_TOL_FIELD.option + 2, id.angle_tol);
    for (std::size_t l = 0; l < kLimitKeys.size(); ++l) {
        if (l != kOptionalLimit || !id.limits[l].empty()) fields.emplace_back(kLimitKeys[l], id.limits[l]);
    }
    fields.emplace_back("statika", id.structure);
    fields.emplace_back("dizajna", std::to_string(id.designs));
    fields.emplace_back("deo", id.shard);
    fields.emplace_back("potpuno", id.complete ? "da" : "ne");
    return fields;
}

// Reads the identity from the first record's fields; throws SweepError naming
// the field that does not read.
SweepIdentity parse_identity(const std::vector<std::string>& record, const std::string& source) {
    // Works in two passes: an identity with the right optional limit yields the expected keys,
    // then the record's values are matched to those keys and stored in the same order.
    SweepIdentity id;
    // The optional limit is there when its key follows min-lambda.
    const std::size_t optional_at = 1 + id.fields.size() + 2 + kOptionalLimit;
    if (record.size() > optional_at && record[optional_at].starts_with(std::string(kLimitKeys[kOptionalLimit]) + "=")) {
        // A placeholder: any text that is not empty makes identity_fields list the key, and the
        // value read below replaces it.
        id.limits[kOptionalLimit] = "?";
    }
    // Only the keys are used from this list; its values come from an identity that is still
    // unfilled.
    const auto keys = identity_fields(id);
    // Checked before the loop below, which reads record[k + 1] for each key without a bounds test
    // of its own.
    if (record.size() != keys.size() + 1) {
        throw SweepError("'" + source + "': prvi red opisa istraživanja ima " + std::to_string(record.size()) +
                         " polja umesto " + std::to_string(keys.size() + 1));
    }
    std::vector<std::string> values;
    for (std::size_t k = 0; k < keys.size(); ++k) {
        const std::string& field = record[k + 1];
        const std::string prefix = keys[k].first + "=";
        if (!field.starts_with(prefix)) {
            throw SweepError("'" + source + "': u opisu istraživanja očekuje se " + prefix + ", a ne '" + field + "'");
        }
        // Just the known prefix is cut off, so a value may itself contain "=".
        values.push_back(field.substr(prefix.size()));
    }
    // at walks the values in the order identity_fields listed them; the reads below must keep that
    // order.
    std::size_t at = 0;
    for (std::string& f : id.fields) f = values[at++];
    id.length_tol = values[at++];
    id.angle_tol = values[at++];
    for (std::size_t l = 0; l < id.limits.size(); ++l) {
        // This test has to match the one in identity_fields. If it took a value for an absent
        // optional limit, everything after it would shift by one.
        if (l != kOptionalLimit || !id.limits[l].empty()) id.limits[l] = values[at++];
    }
    id.structure = values[at++];
    try {
        const std::int64_t designs = parse_int(values[at]);
        // The sign is tested while the number is still signed; converted first, -1 would become
        // the largest unsigned value.
        if (designs < 0) throw NumberError("broj dizajna je negativan");
        id.designs = static_cast<std::uint64_t>(designs);
    } catch (const NumberError& e) {
        throw SweepError("'" + source + "': u opisu istraživanja, dizajna: " + e.what());
    }
    // at still points at the design count, so it is moved on before the read, unlike in the reads
    // above.
    id.shard = values[++at];
    const std::string& complete = values[++at];
    if (complete != "da" && complete != "ne") {
        throw SweepError("'" + source + "': u opisu istraživanja potpuno mora biti da ili ne, a ne '" + complete + "'");
    }
    id.complete = complete == "da";
    return id;
}

// Both emptiness tests come first because records[0][0] exists only when there is a record with a
// field.
bool is_identity(const std::vector<std::vector<std::string>>& records) {
    return !records.empty() && !records[0].empty() && records[0][0] == kIdentityMark;
}

// The form whose fields hold the identity's ranges, for the sweep's plan.
SweepPlan identity_plan(const SweepIdentity& id, const std::string& source) {
    // Starts from the default form, so the texts the identity does not carry have their default
    // values in the plan.
    FormSnapshot form = default_form();
    for (std::size_t f = 0; f < id.fields.size(); ++f) form.texts[f + SWEEP_FIRST_FIELD] = id.fields[f];
    form.extras.length_tol = id.length_tol;
    form.extras.angle_tol = id.angle_tol;
    try {
        return sweep_plan(form);
    } catch (const SweepError& e) {
        throw SweepError("'" + source + "': u opisu istraživanja " + e.what());
    }
}

// Throws SweepError for a line longer than MAX_TABLE_LINE or a text that does
// not end with a line end.
void check_lines(std::string_view text, const std::string& source) {
    // This also guarantees that the search below finds a line end for each start, so end is never
    // npos.
    if (text.empty() || text.back() != '\n') {
        throw SweepError("'" + source + "': tabela se ne završava krajem reda (nepotpun poslednji red)");
    }
    // Counts raw "\n" characters, including those inside quoted fields, so this number can exceed
    // the record number given in other messages.
    std::size_t line = 1;
    for (std::size_t start = 0; start < text.size(); ++line) {
        const std::size_t end = text.find('\n', start);
        if (end - start > MAX_TABLE_LINE) {
            throw SweepError("'" + source + "': red " + std::to_string(line) + " je duži od " +
                             std::to_string(MAX_TABLE_LINE) + " znakova");
        }
        start = end + 1;
    }
}

// The first numbers of the designs missing from present (sorted design
// indices of a sweep of designs designs), named as a failure text says them.
std::string missing_designs(const std::vector<std::uint64_t>& present, std::uint64_t designs) {
    // Relies on present holding distinct indices below designs; otherwise the unsigned subtraction
    // could wrap or give a wrong count.
    const std::uint64_t missing = designs - present.size();
    if (missing == 0) return {};
    std::string names;
    std::size_t named = 0;
    std::uint64_t next = 0;
    // Walks the gaps between present indices, with one extra step for the gap after the last. For
    // present 0, 1, 3, 4 of 6 designs, the gap before 3 names design 3, and the extra step up to 6
    // names design 6.
    for (std::size_t p = 0; p <= present.size() && named < 10; ++p) {
        const std::uint64_t until = p < present.size() ? present[p] : designs;
        for (; next < until && named < 10; ++next, ++named) names += (named ? ", " : "") + std::to_string(next + 1);
        next = until + 1;
    }
    // At most ten numbers are listed, and the mark shows that more are missing; the count after it
    // covers them all.
    if (missing > named) names += ", …";
    return "nedostaju dizajni " + names + " (" + std::to_string(missing) + " od " + std::to_string(designs) + ")";
}

}  // namespace

// Goes through append_row like the other rows, so a value with a comma is quoted together with its
// key and csv_records gives it back whole.
std::string sweep_identity_line(const SweepIdentity& identity) {
    std::vector<std::string> fields{kIdentityMark};
    for (const auto& [key, value] : identity_fields(identity)) fields.push_back(key + "=" + value);
    std::string out;
    append_row(out, fields);
    return out;
}

// With this line in front the header is the second record, which parse_sweep_table and
// read_sweep_table allow for.
std::string sweep_table_csv(const RankedTable& table, const SweepIdentity& identity) {
    return sweep_identity_line(identity) + sweep_table_csv(table);
}

// Besides naming the columns on output, this list is compared cell by cell with a header that is
// read, so renaming or moving a column makes older tables unreadable.
std::vector<std::string> sweep_table_columns(bool stability) {
    std::vector<std::string> columns{"rang", "dizajn"};
    for (std::size_t f = SWEEP_FIRST_FIELD; f < FORM_FIELD_COUNT; ++f) columns.push_back(FORM_FIELDS[f].option + 2);
    columns.push_back(LENGTH_TOL_FIELD.option + 2);
    columns.push_back(ANGLE_TOL_FIELD.option + 2);
    for (std::size_t f = 0; f < FIGURE_COUNT; ++f) {
        if (stability || !is_stability(static_cast<Figure>(f))) columns.push_back(FIGURE_COLUMNS[f]);
    }
    columns.push_back("pareto");
    columns.push_back("ogranicenje");
    columns.push_back("prekoracenje");
    columns.push_back("greska");
    return columns;
}

std::vector<std::vector<std::string>> sweep_table_rows(const RankedTable& table) {
    return sweep_table_rows(table, table.stability);
}

// Row order is ranked, dropped, failed. The caller's stability flag applies to the cells only, so
// it should be the same as the one given to sweep_table_columns.
std::vector<std::vector<std::string>> sweep_table_rows(const RankedTable& table, bool stability) {
    std::vector<std::vector<std::string>> rows;
    for (std::size_t r = 0; r < table.ranked.size(); ++r) {
        // front may be shorter than ranked, for example empty when no front was marked; rows past
        // its end count as not on it.
        const bool front = r < table.front.size() && table.front[r];
        rows.push_back(row_fields(table.ranked[r], std::to_string(r + 1), front, "", "", stability));
    }
    for (const DesignRow& row : table.dropped) {
        rows.push_back(row_fields(row, "", false, broken_constraint(row.outcome.figures, table.constraints),
                                  limit_excess(row.outcome.figures, table.constraints), stability));
    }
    for (const DesignRow& row : table.failed) rows.push_back(row_fields(row, "", false, "", "", stability));
    return rows;
}

std::string sweep_table_csv(const RankedTable& table) {
    std::string out;
    append_row(out, sweep_table_columns(table.stability));
    for (const std::vector<std::string>& row : sweep_table_rows(table)) append_row(out, row);
    return out;
}

namespace {

// Reads the design rows of records from first on (the header at first - 1,
// with or without the stability column; stability says which, when given).
std::vector<DesignRow> design_rows(const std::vector<std::vector<std::string>>& records, std::size_t first,
                                   const std::string& source, bool* stability = nullptr) {
    // The header alone decides: the full one with the stability column is tried first, and
    // anything else must then equal the one without it. first is at least 1, so first - 1 is a
    // valid position once the size is checked.
    const bool with_stability = records.size() >= first && records[first - 1] == sweep_table_columns(true);
    const std::vector<std::string> columns = sweep_table_columns(with_stability);
    if (records.size() < first || records[first - 1] != columns) {
        throw SweepError("'" + source + "': " + (first == 1 ? "prvi" : "drugi") +
                         " red nije zaglavlje tabele istraživanja");
    }
    if (stability) *stability = with_stability;
    std::vector<DesignRow> rows;
    for (std::size_t r = first; r < records.size(); ++r) {
        const std::vector<std::string>& fields = records[r];
        const std::string where = "'" + source + "': red " + std::to_string(r + 1);
        // The exact count makes the positional reads below, and fields.back(), stay within the
        // row.
        if (fields.size() != columns.size()) {
            throw SweepError(where + ": " + std::to_string(fields.size()) + " polja umesto " +
                             std::to_string(columns.size()));
        }
        DesignRow row;
        // Starts past the rank, which is not read back. at stays on the cell being parsed, so that
        // the handler below can name its column.
        std::size_t at = 1;
        try {
            const std::int64_t number = parse_int(fields[at]);
            if (number < 1) throw NumberError("broj dizajna mora biti bar 1");
            row.index = static_cast<std::uint64_t>(number - 1);
            ++at;
            for (std::size_t v = 0; v < kValueCount; ++v) row.values[v] = fields[at++];
            const std::string& failure = fields.back();
            // The last cell is read ahead of the figures, because it decides whether they are
            // parsed at all.
            row.outcome.ok = failure.empty();
            row.outcome.failure = failure;
            for (std::size_t f = 0; f < FIGURE_COUNT; ++f, ++at) {
                double& value = row.outcome.figures.values[f];
                const bool column = with_stability || !is_stability(static_cast<Figure>(f));
                // An absent column uses up no cell, so this step back cancels the loop's ++at and
                // the next figure reads the same position.
                if (!column) --at;
                // Figures of a failed design keep their initial values, while the loop still moves
                // at past their cells.
                if (!row.outcome.ok) continue;
                if (!column) {
                    value = std::numeric_limits<double>::quiet_NaN();
                    continue;
                }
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

}  // namespace

// The header is record 0 in a plain table and record 1 after an identity line, so the rows start
// at 1 or 2. Nothing is checked against the plan here; read_sweep_table does that.
std::vector<DesignRow> parse_sweep_table(std::string_view text, const std::string& source, bool* stability) {
    const std::vector<std::vector<std::string>> records = csv_records(text, source);
    return design_rows(records, is_identity(records) ? 2 : 1, source, stability);
}

// The checks run from cheap to costly: raw lines, splitting, identity, cells, and last the
// comparison with the plan.
SweepTable read_sweep_table(std::string_view text, const std::string& source) {
    check_lines(text, source);
    const std::vector<std::vector<std::string>> records = csv_records(text, source);
    if (!is_identity(records)) {
        throw SweepError("'" + source + "': prvi red nije opis istraživanja (" + kIdentityMark + ",...)");
    }
    SweepTable table;
    table.identity = parse_identity(records[0], source);
    table.rows = design_rows(records, 2, source, &table.stability);
    // Every row must be a design of the sweep the table names, with its values.
    const SweepPlan plan = identity_plan(table.identity, source);
    // The list without the stability column serves both kinds of table, as only names up to the
    // last value are used and the figures come after those.
    const std::vector<std::string> columns = sweep_table_columns();
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        const DesignRow& row = table.rows[r];
        // The identity and the header come before the rows, so the row at r = 0 is number 3 in the
        // table.
        const std::string where = "'" + source + "': red " + std::to_string(r + 3) + ", kolona ";
        // Tested before design_row is asked for the design, so no index past the stated count
        // reaches the plan.
        if (row.index >= table.identity.designs) {
            throw SweepError(where + "dizajn: istraživanje ima " + std::to_string(table.identity.designs) +
                             " dizajna, a ne " + std::to_string(row.index + 1));
        }
        const DesignRow expected = design_row(plan, row.index);
        for (std::size_t v = 0; v < kValueCount; ++v) {
            // The comparison is of texts, not numbers, so a value must be spelled as the plan
            // spells it: "0.50" does not match "0.5".
            if (row.values[v] != expected.values[v]) {
                throw SweepError(where + columns[v + 2] + ": '" + row.values[v] + "' nije vrednost dizajna " +
                                 std::to_string(row.index + 1) + " ('" + expected.values[v] + "')");
            }
        }
    }
    return table;
}

// Rows keep the order of the tables and of the rows within them; nothing is sorted here.
std::vector<DesignRow> merge_design_rows(const std::vector<std::vector<DesignRow>>& tables) {
    std::vector<DesignRow> rows;
    std::set<std::uint64_t> seen;
    for (const auto& table : tables) {
        for (const DesignRow& row : table) {
            // insert reports false for an index already there, so a design repeated within one
            // table is caught as well as one shared by two.
            if (!seen.insert(row.index).second) {
                throw SweepError("dizajn " + std::to_string(row.index + 1) + " se javlja u više tabela");
            }
            rows.push_back(row);
        }
    }
    return rows;
}

}  // namespace sarvel

namespace sarvel {

// sources runs parallel to tables and needs a name for each. Tables are compared with the first
// one, so it is the reference in the messages.
MergedTables merge_sweep_tables(const std::vector<SweepTable>& tables, const std::vector<std::string>& sources,
                                bool allow_partial) {
    MergedTables merged;
    // Leaves before tables[0] is read; the result is then an empty merge with a default identity.
    if (tables.empty()) return merged;
    const SweepIdentity& first = tables[0].identity;
    std::vector<std::vector<DesignRow>> rows;
    bool complete = true;
    for (std::size_t t = 0; t < tables.size(); ++t) {
        const SweepIdentity& id = tables[t].identity;
        // These are compared as texts, so the same range typed in another way counts as another
        // sweep.
        if (id.fields != first.fields || id.designs != first.designs) {
            throw SweepError("'" + sources[t] + "' je tabela drugog istraživanja od '" + sources[0] + "'");
        }
        if (id.structure != first.structure || tables[t].stability != tables[0].stability) {
            throw SweepError("'" + sources[t] + "' je tabela drugog istraživanja od '" + sources[0] +
                             "' (druga statička provera)");
        }
        if (id.length_tol != first.length_tol || id.angle_tol != first.angle_tol) {
            throw SweepError("'" + sources[t] + "' je tabela drugog istraživanja od '" + sources[0] +
                             "' (druge tolerancije)");
        }
        // Judged per table by its own flag, before it is known whether other tables fill the gap.
        if (!id.complete && !allow_partial) {
            throw SweepError("'" + sources[t] + "' je tabela prekinutog istraživanja (dozvoli opcijom --allow-partial)");
        }
        complete = complete && id.complete;
        rows.push_back(tables[t].rows);
    }
    merged.rows = merge_design_rows(rows);
    merged.stability = tables[0].stability;
    std::vector<std::uint64_t> present;
    for (const DesignRow& row : merged.rows) present.push_back(row.index);
    // missing_designs walks gaps in ascending order, while the joined rows follow the order of the
    // tables.
    std::sort(present.begin(), present.end());
    // Counted against the whole sweep, so merging complete shards 1/3 and 2/3 still reports the
    // designs of the third.
    merged.missing = missing_designs(present, first.designs);
    if (!merged.missing.empty() && !allow_partial) {
        throw SweepError(merged.missing + " (dozvoli opcijom --allow-partial)");
    }
    // The limits are not among the things compared, so the merged identity carries those of the
    // first table.
    merged.identity = first;
    merged.identity.shard.clear();
    // Both parts are needed: a table marked as interrupted keeps the merge incomplete even when no
    // design is missing.
    merged.identity.complete = complete && merged.missing.empty();
    return merged;
}

}  // namespace sarvel
