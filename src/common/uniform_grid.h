#pragma once
// A uniform grid over 3-D points for exact neighbourhood searches.
//
// Cell coordinates come from one monotone function of a coordinate, so a
// query that covers [v - reach, v + reach] (plus slack for rounding) on each
// axis finds every point whose coordinates lie in that range. The searches of
// the dome and the surface build on it and fall back to plain comparisons
// where its bounds do not hold (non-finite values, cells that do not fit).

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "common/point3.h"

namespace sarvel {

// True when all three coordinates are finite.
inline bool is_finite(const Point3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// True when the rounding bounds of the grid searches hold for tol: tol is
// positive and finite and its square is a finite normal number. Below that
// (zero, negative, not a number, subnormal squares) or above it the searches
// fall back to the exhaustive passes.
inline bool grid_tolerance(double tol) {
    const double tol2 = tol * tol;
    return tol > 0.0 && std::isfinite(tol2) && tol2 >= std::numeric_limits<double>::min();
}

// Integer cell coordinates of a uniform grid.
struct Cell {
    std::int64_t x = 0, y = 0, z = 0;
    bool operator==(const Cell&) const = default;
};

// A well-mixed hash of a cell, for a table indexed by its low bits.
inline std::uint64_t cell_hash(const Cell& c) {
    std::uint64_t h = static_cast<std::uint64_t>(c.x) * 0x9E3779B97F4A7C15ull +
                      static_cast<std::uint64_t>(c.y) * 0xC2B2AE3D27D4EB4Full +
                      static_cast<std::uint64_t>(c.z) * 0x165667B19E3779F9ull;
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 32;
    return h;
}

// Cell coordinate of v along one axis: (v - origin) * inverse_size, with
// inverse_size = 1 / cell size, truncated towards zero. Every step rounds
// monotonically, so v <= w gives a cell of v <= the cell of w; that is all a
// neighbourhood query needs to be exact, as long as the grid and the queries
// use this one function (the cell around the origin is twice as wide as the
// others, which costs nothing). Returns false when the coordinate is not a
// number or does not fit comfortably in 64 bits.
inline bool cell_coordinate(double v, double origin, double inverse_size, std::int64_t& out) {
    const double q = (v - origin) * inverse_size;
    if (!(std::fabs(q) < 4.0e15)) return false;
    out = static_cast<std::int64_t>(q);
    return true;
}

// The cell of point p on all three axes; false when p is not finite or its
// cell does not fit.
inline bool point_cell(const Point3& p, const Point3& origin, double inverse_size, Cell& c) {
    return cell_coordinate(p.x, origin.x, inverse_size, c.x) && cell_coordinate(p.y, origin.y, inverse_size, c.y) &&
           cell_coordinate(p.z, origin.z, inverse_size, c.z);
}

// The cells a query around v covers: on each axis from the cell of
// v - slack to the cell of v + slack (slack given per axis by the caller, who
// knows its rounding bounds). False when one of those cells does not fit; lo
// and hi are then partly set and must not be used.
inline bool query_cells(const Point3& v, const Point3& slack, const Point3& origin, double inverse_size, Cell& lo,
                        Cell& hi) {
    return cell_coordinate(v.x - slack.x, origin.x, inverse_size, lo.x) &&
           cell_coordinate(v.x + slack.x, origin.x, inverse_size, hi.x) &&
           cell_coordinate(v.y - slack.y, origin.y, inverse_size, lo.y) &&
           cell_coordinate(v.y + slack.y, origin.y, inverse_size, hi.y) &&
           cell_coordinate(v.z - slack.z, origin.z, inverse_size, lo.z) &&
           cell_coordinate(v.z + slack.z, origin.z, inverse_size, hi.z);
}

// True when the cell range from lo to hi is at most span + 1 cells wide on
// every axis.
inline bool spans_at_most(const Cell& lo, const Cell& hi, std::int64_t span) {
    return (hi.x - lo.x) <= span && (hi.y - lo.y) <= span && (hi.z - lo.z) <= span;
}

// Calls visit(cell) for every cell from lo to hi, inclusive on each axis, x
// outermost and z innermost; nothing when lo exceeds hi on an axis.
template <typename Visit>
void for_each_cell(const Cell& lo, const Cell& hi, Visit&& visit) {
    for (std::int64_t cx = lo.x; cx <= hi.x; ++cx) {
        for (std::int64_t cy = lo.y; cy <= hi.y; ++cy) {
            for (std::int64_t cz = lo.z; cz <= hi.z; ++cz) visit(Cell{cx, cy, cz});
        }
    }
}

// The occupied cells of a uniform grid in an open-addressing table (linear
// probing, at most half full), each slot with two positions whose meaning is
// the user's.
struct CellTable {
    struct Slot {
        Cell cell{0, 0, 0};
        std::size_t first = 0;
        std::size_t last = 0;
        bool used = false;
    };
    std::vector<Slot> slots;  // a power of two of them, or none
    std::size_t used = 0;
};

// The position of cell c's slot, or of the free slot where c belongs.
inline std::size_t slot_position(const CellTable& table, const Cell& c) {
    const std::size_t mask = table.slots.size() - 1;
    std::size_t k = cell_hash(c) & mask;
    while (table.slots[k].used && !(table.slots[k].cell == c)) k = (k + 1) & mask;
    return k;
}

// The slot of cell c, or nullptr when c is not in the table.
inline const CellTable::Slot* find_cell(const CellTable& table, const Cell& c) {
    if (table.slots.empty()) return nullptr;
    const CellTable::Slot& slot = table.slots[slot_position(table, c)];
    return slot.used ? &slot : nullptr;
}

// The slot of cell c, added with first and last set to init when missing; the
// table doubles when half full.
inline CellTable::Slot& add_cell(CellTable& table, const Cell& c, std::size_t init) {
    if (2 * (table.used + 1) > table.slots.size()) {
        std::vector<CellTable::Slot> old(std::max<std::size_t>(16, 2 * table.slots.size()));
        old.swap(table.slots);
        for (const CellTable::Slot& slot : old) {
            if (slot.used) table.slots[slot_position(table, slot.cell)] = slot;
        }
    }
    CellTable::Slot& slot = table.slots[slot_position(table, c)];
    if (!slot.used) {
        slot = {c, init, init, true};
        ++table.used;
    }
    return slot;
}

// A uniform grid whose cells list items (edge positions) in ascending order,
// stored contiguously: the slot of cell c holds members[first, last).
struct CellLists {
    CellTable table;
    std::vector<std::size_t> members;
};

// Builds the cell lists from (cell, item) pairs given in ascending item order.
inline CellLists build_cell_lists(const std::vector<std::pair<Cell, std::size_t>>& entries) {
    CellLists grid;
    // Count the members of each cell in last, then turn the counts into spans.
    for (const auto& [c, item] : entries) ++add_cell(grid.table, c, 0).last;
    std::size_t start = 0;
    for (CellTable::Slot& slot : grid.table.slots) {
        if (!slot.used) continue;
        slot.first = start;
        start += slot.last;
        slot.last = slot.first;
    }
    grid.members.resize(entries.size());
    for (const auto& [c, item] : entries) {
        CellTable::Slot& slot = grid.table.slots[slot_position(grid.table, c)];
        grid.members[slot.last++] = item;
    }
    return grid;
}

}  // namespace sarvel
