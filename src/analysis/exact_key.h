#pragma once
// Exact numeric keys for hash lookups. A key is the bit patterns of its numbers
// with -0.0 folded into 0.0, so that two keys match exactly when every number is
// equal by value. A number that is not-a-number equals nothing, so a key holding
// one has no pattern and is never found.

#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace sarvel::exact_key {

// Takes a number; gives its bit pattern with -0.0 as 0.0, or nothing for a NaN.
inline std::optional<std::uint64_t> bits(double v) {
    if (std::isnan(v)) return std::nullopt;
    return std::bit_cast<std::uint64_t>(v + 0.0);  // -0.0 + 0.0 is +0.0
}
inline std::optional<std::uint64_t> bits(float v) {
    if (std::isnan(v)) return std::nullopt;
    return std::bit_cast<std::uint32_t>(v + 0.0f);
}

// Takes numbers; gives their patterns in order, or nothing when any is a NaN.
template <typename T, std::size_t N>
std::optional<std::array<std::uint64_t, N>> bits(const std::array<T, N>& values) {
    std::array<std::uint64_t, N> out{};
    for (std::size_t i = 0; i < N; ++i) {
        const auto b = bits(values[i]);
        if (!b) return std::nullopt;
        out[i] = *b;
    }
    return out;
}

// Hash of an array of patterns (splitmix64 finaliser over a running combination).
struct Hash {
    template <std::size_t N>
    std::size_t operator()(const std::array<std::uint64_t, N>& key) const {
        std::uint64_t h = 0x9e3779b97f4a7c15ull;
        for (std::uint64_t k : key) {
            h ^= k + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
            h ^= h >> 30;
            h *= 0xbf58476d1ce4e5b9ull;
            h ^= h >> 27;
            h *= 0x94d049bb133111ebull;
            h ^= h >> 31;
        }
        return static_cast<std::size_t>(h);
    }
};

}  // namespace sarvel::exact_key
