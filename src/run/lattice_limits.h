#pragma once
// Guards that refuse a run too large for this machine before anything is
// allocated or written: a lattice beyond its memory, files beyond the free
// space of the target folder.

#include <cstdint>
#include <optional>
#include <string>

#include "run/form.h"

namespace sarvel {

// Peak memory of a whole run: a fixed part and a part per spiral point (both
// families). Measured with /usr/bin/time -v at z_cut 0 (highest of four runs,
// as the stages side by side meet differently from run to run), n = segs =
// 200, 300 and 400 peak at 81, 100 and 141 MiB: some 50 MiB that every run
// holds (the block buffers of two files written side by side, the program)
// and 0.3 KiB per point more. The estimate, 64 MiB and 0.5 KiB per point,
// gives 103, 152 and 221 MiB: a margin of at least 1.25x, growing with the
// lattice, where the guard starts to matter.
inline constexpr std::int64_t RUN_FIXED_BYTES = std::int64_t{64} << 20;
inline constexpr std::int64_t RUN_BYTES_PER_POINT = 512;

// What the extra outputs add per point. The glTF model (its JSON grows with
// the number of types) measured 2.2 and 1.3 KiB at n = segs = 200 and 300; the
// fabrication pack 0.25 and 0.10 KiB.
inline constexpr std::int64_t GLTF_BYTES_PER_POINT = 3072;
inline constexpr std::int64_t FABRICATION_BYTES_PER_POINT = 512;

// Takes which extra outputs a run writes; gives its peak bytes per point.
std::int64_t run_bytes_per_point(bool fabrication, bool gltf);

// Bytes of physical memory of this machine (0 when unknown).
std::int64_t physical_memory_bytes();

// Throws std::runtime_error when n spirals of segs segments in each family, at
// RUN_FIXED_BYTES and bytes_per_point, would need more than memory_bytes (a
// count that overflows fails too). memory_bytes of 0 or less skips the memory
// comparison.
void check_lattice_fits(std::int64_t n, std::int64_t segs, std::int64_t memory_bytes,
                        std::int64_t bytes_per_point = RUN_BYTES_PER_POINT);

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

// Takes a parsed form; gives its estimated bytes when they exceed
// LARGE_RUN_BYTES (a run the user confirms first), otherwise nothing.
std::optional<std::int64_t> large_run_estimate(const RunParameters& params);

// The question or refusal for a run that would write more than
// LARGE_RUN_BYTES: names the estimated size.
std::string large_run_text(std::int64_t bytes);

}  // namespace sarvel
