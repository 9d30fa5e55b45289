#pragma once
// A guard that refuses a lattice too large for this machine's memory before
// anything is allocated, so a run ends with a clear failure line instead of
// being killed by the operating system.

#include <cstdint>

namespace sarvel {

// Rough peak memory of a whole run per spiral point (both families). A run of
// n = segs = 200 peaks at about 1.5 KiB per point (the surface graph, the
// drawings and the file buffers); the figure leaves room for denser lattices.
inline constexpr std::int64_t RUN_BYTES_PER_POINT = 4096;

// Bytes of physical memory of this machine (0 when unknown).
std::int64_t physical_memory_bytes();

// Throws std::runtime_error when n spirals of segs segments in each family
// would need more than memory_bytes (a count that overflows fails too).
// memory_bytes of 0 or less skips the memory comparison.
void check_lattice_fits(std::int64_t n, std::int64_t segs, std::int64_t memory_bytes);

}  // namespace sarvel
