// The parity checks: "even" and "odd" share checkParity, which screens A's
// storage and hands its elements to the allOfParity member for its class.
#include <cstddef>
#include <cstdint>

#include "attributes/checks.h"
#include "attributes/element_loops.h"

namespace {

// The flag reaches each loop as 1 or 0 in the loop's own element type.
template <class T>
bool realOfParity(const hxArray* a, std::size_t n, bool odd) {
    return allOfParity(realBlock<T>(a), n, odd ? T{1} : T{0});
}

bool checkParity(const hxArray* a, bool odd) {
    const std::size_t n = hxGetNumberOfElements(a);
    const Screening screening = screenValues(a);
    if (screening != Screening::ByClass) return screening == Screening::Holds;
    switch (hxGetClassIdentifier(a)) {
        case hxLOGICAL_CLASS:
            return allOfParity(logicalBlock(a), n, odd ? std::byte{1} : std::byte{0});
        case hxDOUBLE_CLASS: return realOfParity<double>(a, n, odd);
        case hxSINGLE_CLASS: return realOfParity<float>(a, n, odd);
        case hxINT8_CLASS: return realOfParity<std::int8_t>(a, n, odd);
        case hxUINT8_CLASS: return realOfParity<std::uint8_t>(a, n, odd);
        case hxINT16_CLASS: return realOfParity<std::int16_t>(a, n, odd);
        case hxUINT16_CLASS: return realOfParity<std::uint16_t>(a, n, odd);
        case hxINT32_CLASS: return realOfParity<std::int32_t>(a, n, odd);
        case hxUINT32_CLASS: return realOfParity<std::uint32_t>(a, n, odd);
        case hxINT64_CLASS: return realOfParity<std::int64_t>(a, n, odd);
        case hxUINT64_CLASS: return realOfParity<std::uint64_t>(a, n, odd);
        default: return false;
    }
}

}  // namespace

bool isEven(const hxArray* a) { return checkParity(a, false); }

bool isOdd(const hxArray* a) { return checkParity(a, true); }
