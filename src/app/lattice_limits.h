#pragma once
// Guards that refuse a run too large for this machine before anything is
// allocated or written: a lattice beyond its memory, files beyond the free
// space of the target folder.

#include <cstdint>
#include <string>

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

// Upper bound of the bytes one run writes per spiral point (both families),
// before the cut: n = segs = 50 and 200 with the cut below the dome write about
// 6.6 KiB per point, nine tenths of it the tube PLY.
inline constexpr std::int64_t OUTPUT_BYTES_PER_POINT = 7000;

// Above this many bytes the window asks before it starts a run and the batch
// command wants --yes.
inline constexpr std::int64_t LARGE_RUN_BYTES = 1'000'000'000;

// Estimated bytes of all files of a run of n spirals of segs segments in each
// family (the cut can only make them fewer); saturates at the largest int64.
std::int64_t estimate_output_bytes(std::int64_t n, std::int64_t segs);

// Bytes free to this user in the folder that will hold path (its parent, or
// the working directory for a bare name); -1 when the folder cannot be asked
// (it may not exist: the first write then fails with its own text).
std::int64_t free_space_bytes(const std::string& path);

// A size for people: "850 MB", "8.6 GB" (decimal units, as disks are sold).
std::string human_bytes(std::int64_t bytes);

// Throws std::runtime_error saying how much is needed and how much is free
// when needed exceeds free_bytes; a free_bytes below 0 (unknown) passes.
void check_output_fits(std::int64_t needed, std::int64_t free_bytes, const std::string& path);

// The question or refusal for a run that would write more than
// LARGE_RUN_BYTES: names the estimated size.
std::string large_run_text(std::int64_t bytes);

}  // namespace sarvel
