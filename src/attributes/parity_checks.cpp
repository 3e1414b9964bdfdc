// The parity checks: "even" and "odd" share checkParity, which screens A's
// storage and hands its elements to the allOfParity member for its class.
#include <cstddef>
#include <type_traits>

#include "attributes/checks.h"
#include "attributes/element_loops.h"

namespace {

// The flag reaches each loop as 1 or 0 in the loop's own element type.
bool checkParity(const hxArray* a, bool odd) {
    const std::size_t n = hxGetNumberOfElements(a);
    const Screening screening = screenValues(a);
    if (screening != Screening::ByClass) return screening == Screening::Holds;
    return byElementType(a, n, [odd](const auto* block, std::size_t count) {
        using T = std::remove_const_t<std::remove_pointer_t<decltype(block)>>;
        return allOfParity(block, count, odd ? T{1} : T{0});
    });
}

}  // namespace

bool isEven(const hxArray* a) { return checkParity(a, false); }

bool isOdd(const hxArray* a) { return checkParity(a, true); }
