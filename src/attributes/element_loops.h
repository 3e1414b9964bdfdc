// The element-loop families of the value and parity checks: each family is
// one template over the element type, read in place, one forward pass that
// stops at the first element that decides. Logical elements come in as
// std::byte, so they never share a member with uint8.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "host/hx_array.h"

namespace element_loops {

template <class T>
constexpr bool kIsFloating = std::is_same_v<T, double> || std::is_same_v<T, float>;
template <class T>
constexpr bool kIsLogical = std::is_same_v<T, std::byte>;
template <class T>
constexpr bool kIsInteger = std::is_integral_v<T> && !std::is_same_v<T, bool>;

}  // namespace element_loops

// ---- Families defined on floating-point elements only -------------------

// True when every element is finite and integer-valued.
template <class T>
bool allIntegerValued(const T* block, std::size_t n) {
    static_assert(element_loops::kIsFloating<T>);
    if (block == nullptr) return true;
    for (std::size_t i = 0; i < n; ++i) {
        const double wide = block[i];  // widening a single is exact
        if (!utFinite(wide)) return false;
        // floor of a finite single converts back to single exactly.
        if (static_cast<T>(std::floor(wide)) != block[i]) return false;
    }
    return true;
}

// True when no element is infinite or NaN.
template <class T>
bool allFinite(const T* block, std::size_t n) {
    static_assert(element_loops::kIsFloating<T>);
    if (block == nullptr) return true;
    for (std::size_t i = 0; i < n; ++i)
        if (!utFinite(block[i])) return false;
    return true;
}

// True when no element is NaN.
template <class T>
bool noneNaN(const T* block, std::size_t n) {
    static_assert(element_loops::kIsFloating<T>);
    if (block == nullptr) return true;
    for (std::size_t i = 0; i < n; ++i)
        if (hxIsNaN(block[i])) return false;
    return true;
}

// ---- Families over floating-point, integer and logical elements ---------

// True when no element is below zero. A NaN is not below zero, so it passes;
// unsigned elements have no member, their class settles the answer.
template <class T>
bool allNonnegative(const T* block, std::size_t n) {
    static_assert(element_loops::kIsFloating<T> ||
                  (element_loops::kIsInteger<T> && std::is_signed_v<T>));
    if (block == nullptr) return true;
    for (std::size_t i = 0; i < n; ++i)
        if (block[i] < T{0}) return false;
    return true;
}

// True when every element is above zero (true, for logical elements). A NaN
// compares false with everything, so it passes; negative zero fails.
template <class T>
bool allPositive(const T* block, std::size_t n) {
    static_assert(element_loops::kIsFloating<T> || element_loops::kIsInteger<T> ||
                  element_loops::kIsLogical<T>);
    if (block == nullptr) return true;
    for (std::size_t i = 0; i < n; ++i) {
        if constexpr (element_loops::kIsLogical<T>) {
            if (block[i] == std::byte{0}) return false;
        } else {
            if (block[i] <= T{0}) return false;
        }
    }
    return true;
}

// True when at least one element is nonzero: a NaN counts as nonzero, a
// negative zero as zero. No elements, or no block, is false.
template <class T>
bool anyNonzero(const T* block, std::size_t n) {
    static_assert(element_loops::kIsFloating<T> || element_loops::kIsInteger<T> ||
                  element_loops::kIsLogical<T>);
    if (block == nullptr) return false;
    for (std::size_t i = 0; i < n; ++i)
        if (block[i] != T{0}) return true;
    return false;
}

// True when every element has parity f: 1 for odd, 0 for even, in the
// element's own type (for logical elements, std::byte{1} or std::byte{0}).
// Floating-point elements must be finite and integer-valued, and their
// remainder modulo 2 is computed exactly, so 2^53 is even and not odd.
template <class T>
bool allOfParity(const T* block, std::size_t n, T f) {
    static_assert(element_loops::kIsFloating<T> || element_loops::kIsInteger<T> ||
                  element_loops::kIsLogical<T>);
    if (block == nullptr) return true;
    for (std::size_t i = 0; i < n; ++i) {
        const T v = block[i];
        if constexpr (element_loops::kIsLogical<T>) {
            if ((v != std::byte{0}) != (f != std::byte{0})) return false;
        } else if constexpr (element_loops::kIsFloating<T>) {
            const double wide = v;  // exact for single
            if (!hxIsFinite(wide) || std::floor(wide) != wide) return false;
            // For an integer-valued double, halving, flooring and doubling
            // are exact, and the remainder is 0 or 1 (also for negatives).
            const double remainder = wide - 2.0 * std::floor(wide * 0.5);
            if (std::fabs(remainder) != static_cast<double>(f)) return false;
        } else {
            // Two's complement: the lowest bit is the parity of negatives too.
            if (static_cast<T>(v & T{1}) != f) return false;
        }
    }
    return true;
}
