/*
 * Estimates from the lattice size what a run will need and refuses it when the machine has less.
 * The memory check sets points times bytes per point, plus a fixed part, against physical memory;
 * the disk check sets the estimated output against the free space of the target folder. A probe
 * that fails does not throw: it gives 0 for memory or -1 for disk, which the matching check lets
 * pass. When the point arithmetic overflows, the memory check throws, while the output estimate
 * saturates and so still compares as too large.
 */
#include "run/lattice_limits.h"

#include <sys/statvfs.h>
#include <unistd.h>

#include <cstdio>
#include <limits>

#include <stdexcept>
#include <string>

#include "dome/spirals.h"

namespace sarvel {

std::int64_t physical_memory_bytes() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long page_size = sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || page_size <= 0) return 0;
    return static_cast<std::int64_t>(pages) * static_cast<std::int64_t>(page_size);
}

std::int64_t run_bytes_per_point(bool fabrication, bool gltf) {
    return RUN_BYTES_PER_POINT + (fabrication ? FABRICATION_BYTES_PER_POINT : 0) + (gltf ? GLTF_BYTES_PER_POINT : 0);
}

void check_lattice_fits(std::int64_t n, std::int64_t segs, std::int64_t memory_bytes,
                        std::int64_t bytes_per_point) {
    const std::int64_t per_family = family_point_count(n, segs);
    const std::string lattice = std::to_string(n) + " spirala sa " + std::to_string(segs) + " segmenata";
    std::int64_t needed = 0;
    // A lattice without points is refused later, by the field at fault.
    const std::int64_t fixed = per_family > 0 ? RUN_FIXED_BYTES : 0;
    if (__builtin_mul_overflow(per_family, 2 * bytes_per_point, &needed) ||
        __builtin_add_overflow(needed, fixed, &needed)) {
        throw std::runtime_error("rešetka je prevelika: " + lattice + " ima previše tačaka");
    }
    if (memory_bytes > 0 && needed > memory_bytes) {
        const auto mib = [](std::int64_t bytes) { return std::to_string(bytes / (1 << 20)); };
        throw std::runtime_error("rešetka je prevelika za memoriju ovog računara: " + lattice + " traži oko " +
                                 mib(needed) + " MiB, a računar ima " + mib(memory_bytes) + " MiB");
    }
}

std::int64_t estimate_output_bytes(std::int64_t n, std::int64_t segs) {
    constexpr std::int64_t most = std::numeric_limits<std::int64_t>::max();
    if (n <= 0 || segs < 0) return 0;
    std::int64_t points = 0;
    std::int64_t bytes = 0;
    // Each spiral has segs + 1 points and there are two families: n = segs = 200 gives 40200
    // points per family, then 562,800,000 bytes. The test against most comes first because segs +
    // 1 would itself overflow there.
    if (segs == most || __builtin_mul_overflow(n, segs + 1, &points) ||
        __builtin_mul_overflow(points, 2 * OUTPUT_BYTES_PER_POINT, &bytes)) {
        return most;
    }
    return bytes;
}

std::int64_t free_space_bytes(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    // A slash at index 0 needs its own case: for "/a.obj" substr(0, 0) would give an empty path
    // instead of the root.
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    struct statvfs fs {};
    if (::statvfs(folder.c_str(), &fs) != 0) return -1;
    const auto blocks = static_cast<unsigned long long>(fs.f_bavail);
    const auto size = static_cast<unsigned long long>(fs.f_frsize);
    // Dividing the limit by the block size tests the product without forming it, so it cannot
    // wrap; a size of 0 skips the division and gives 0 bytes.
    if (size != 0 && blocks > static_cast<unsigned long long>(std::numeric_limits<std::int64_t>::max()) / size) {
        return std::numeric_limits<std::int64_t>::max();
    }
    return static_cast<std::int64_t>(blocks * size);
}

std::string human_bytes(std::int64_t bytes) {
    const char* units[] = {"B", "kB", "MB", "GB", "TB", "PB", "EB"};
    double value = static_cast<double>(bytes);
    std::size_t u = 0;
    while (value >= 1000.0 && u + 1 < std::size(units)) {
        value /= 1000.0;
        ++u;
    }
    char text[32];
    // One decimal only below 10 and never for plain bytes: 562,800,000 prints as "563 MB" and
    // 1,264,200,000 as "1.3 GB".
    std::snprintf(text, sizeof text, value < 10.0 && u > 0 ? "%.1f %s" : "%.0f %s", value, units[u]);
    return text;
}

void check_output_fits(std::int64_t needed, std::int64_t free_bytes, const std::string& path) {
    if (free_bytes < 0 || needed <= free_bytes) return;
    throw std::runtime_error("nema dovoljno mesta na disku za '" + path + "' i ostale fajlove: potrebno je oko " +
                             human_bytes(needed) + ", a slobodno je " + human_bytes(free_bytes));
}

std::optional<std::int64_t> large_run_estimate(const RunParameters& params) {
    const std::int64_t bytes = estimate_output_bytes(params.n, params.segs);
    if (bytes > LARGE_RUN_BYTES) return bytes;
    return std::nullopt;
}

std::string large_run_text(std::int64_t bytes) {
    return "ovaj proračun bi napisao oko " + human_bytes(bytes) + " fajlova";
}

}  // namespace sarvel
