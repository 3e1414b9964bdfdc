/*
 * Answers one element check over a block with Eigen array expressions. eigenCheck turns the class
 * id into an element type and passes the block to check, or to logicalCheck for logical, and both
 * view the caller's memory through a const Map. A check with no case for the class answers false.
 * The block needs at least one element wherever minCoeff or maxCoeff decides, as Eigen has no
 * extreme of an empty array.
 */
#include "eigen_peer.h"

#include <Eigen/Core>
#include <cstdint>
#include <type_traits>

namespace bench {

namespace {

template <class T> using Elements = Eigen::Map<const Eigen::Array<T, Eigen::Dynamic, 1>>;

template <class T> bool check(PeerCheck c, const T* block, std::size_t n) {
    const Elements<T> x(block, static_cast<Eigen::Index>(n));
    if constexpr (std::is_floating_point_v<T>) {
        switch (c) {
            // Infinity and NaN fail here: their difference from their own floor is NaN, which
            // equals nothing.
            case PeerCheck::Integer: return ((x - x.floor()) == T(0)).all();
            case PeerCheck::Finite: return x.allFinite();
            case PeerCheck::NonNaN: return !x.hasNaN();
            case PeerCheck::Nonnegative: return x.minCoeff() >= T(0);
            case PeerCheck::Positive: return x.minCoeff() > T(0);
            case PeerCheck::Nonzero: return (x != T(0)).any();
            // The remainder after halving and flooring is 0 for even and 1 for odd, below zero
            // too: -3 gives -3 - 2 * floor(-1.5) = 1. A fraction such as 2.5 leaves 0.5 and fails
            // both checks.
            case PeerCheck::Even: return ((x - T(2) * (x * T(0.5)).floor()) == T(0)).all();
            case PeerCheck::Odd: return ((x - T(2) * (x * T(0.5)).floor()) == T(1)).all();
        }
    } else {
        switch (c) {
            case PeerCheck::Nonnegative: return x.minCoeff() >= T(0);
            case PeerCheck::Positive: return x.minCoeff() > T(0);
            case PeerCheck::Nonzero: return (x != T(0)).any();
            // The low bit gives parity for negative values as well. The cast back to T is needed
            // because narrow types are promoted to int by the &.
            case PeerCheck::Even: return (x.unaryExpr([](T v) { return T(v & T(1)); }) == T(0)).all();
            case PeerCheck::Odd: return (x.unaryExpr([](T v) { return T(v & T(1)); }) == T(1)).all();
            default: return false;
        }
    }
    return false;
}

// Logical elements are 0 or 1 bytes: positive and odd mean all ones,
// nonzero any one, even all zeros.
bool logicalCheck(PeerCheck c, const std::uint8_t* block, std::size_t n) {
    const Elements<std::uint8_t> x(block, static_cast<Eigen::Index>(n));
    switch (c) {
        case PeerCheck::Positive:
        case PeerCheck::Odd: return x.minCoeff() > 0;
        case PeerCheck::Nonzero: return x.maxCoeff() > 0;
        case PeerCheck::Even: return x.maxCoeff() == 0;
        default: return false;
    }
}

}  // namespace

bool eigenCheck(PeerCheck c, hxClassID id, const void* block, std::size_t n) {
    switch (id) {
        // Logical shares uint8_t with the uint8 class, so the id, not the type, must choose its
        // rules.
        case hxLOGICAL_CLASS: return logicalCheck(c, static_cast<const std::uint8_t*>(block), n);
        case hxDOUBLE_CLASS: return check(c, static_cast<const double*>(block), n);
        case hxSINGLE_CLASS: return check(c, static_cast<const float*>(block), n);
        case hxINT8_CLASS: return check(c, static_cast<const std::int8_t*>(block), n);
        case hxUINT8_CLASS: return check(c, static_cast<const std::uint8_t*>(block), n);
        case hxINT16_CLASS: return check(c, static_cast<const std::int16_t*>(block), n);
        case hxUINT16_CLASS: return check(c, static_cast<const std::uint16_t*>(block), n);
        case hxINT32_CLASS: return check(c, static_cast<const std::int32_t*>(block), n);
        case hxUINT32_CLASS: return check(c, static_cast<const std::uint32_t*>(block), n);
        case hxINT64_CLASS: return check(c, static_cast<const std::int64_t*>(block), n);
        case hxUINT64_CLASS: return check(c, static_cast<const std::uint64_t*>(block), n);
        default: return false;
    }
}

}  // namespace bench
