/*
 * Estimates a run's peak memory from its spiral point count and refuses the run when that exceeds
 * the memory given by the caller.
 */
#include "app/lattice_limits.h"

#include <unistd.h>

#include <stdexcept>
#include <string>

#include "dome/spirals.h"

namespace sarvel {

std::int64_t physical_memory_bytes() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long page_size = sysconf(_SC_PAGE_SIZE);
    // sysconf gives -1 when it has no answer; the resulting 0 makes check_lattice_fits skip its
    // memory comparison.
    if (pages <= 0 || page_size <= 0) return 0;
    return static_cast<std::int64_t>(pages) * static_cast<std::int64_t>(page_size);
}

void check_lattice_fits(std::int64_t n, std::int64_t segs, std::int64_t memory_bytes) {
    const std::int64_t per_family = family_point_count(n, segs);
    const std::string lattice = std::to_string(n) + " spirala sa " + std::to_string(segs) + " segmenata";
    std::int64_t needed = 0;
    // The factor 2 covers both spiral families: 1000 points per family need 1000 * 8192 = 8192000
    // bytes. The checked product keeps a huge lattice from wrapping to a small figure that would
    // pass.
    if (__builtin_mul_overflow(per_family, 2 * RUN_BYTES_PER_POINT, &needed)) {
        throw std::runtime_error("rešetka je prevelika: " + lattice + " ima previše tačaka");
    }
    if (memory_bytes > 0 && needed > memory_bytes) {
        const auto mib = [](std::int64_t bytes) { return std::to_string(bytes / (1 << 20)); };
        throw std::runtime_error("rešetka je prevelika za memoriju ovog računara: " + lattice + " traži oko " +
                                 mib(needed) + " MiB, a računar ima " + mib(memory_bytes) + " MiB");
    }
}

}  // namespace sarvel
