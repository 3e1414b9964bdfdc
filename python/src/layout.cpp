// Element blocks numpy does not keep as the host does: a strided view, and
// the real or imaginary parts of interleaved complex data. A block is laid
// out once, when a check first asks for it, into memory the record owns.
#include <cstring>
#include <new>

#include "pyhost.h"

namespace pyhost {

// Releasing and taking back the GIL costs 50 to 200 ns (measured with
// argvet._host._set_gil_threshold): 10% of a 128 KiB scan, under 3% from
// 512 KiB, 1% at 1 MiB.
std::size_t gilThreshold = std::size_t{1} << 19;

namespace {

// Copies part `part` of each element, walking dimension d of the view.
void gather(const Layout& l, int d, const char* from, std::size_t part, unsigned char*& to) {
    const std::intptr_t n = l.shape[d];
    const std::intptr_t stride = l.strides[d];
    if (d == l.ndim - 1) {
        for (std::intptr_t i = 0; i < n; ++i, from += stride, to += l.itemBytes)
            std::memcpy(to, from + part * l.itemBytes, l.itemBytes);
        return;
    }
    for (std::intptr_t i = 0; i < n; ++i, from += stride) gather(l, d + 1, from, part, to);
}

// The parts of contiguous complex data, in memory order.
void split(const Layout& l, std::size_t count, std::size_t part, unsigned char* to) {
    const char* from = l.base + part * l.itemBytes;
    for (std::size_t i = 0; i < count; ++i, from += 2 * l.itemBytes, to += l.itemBytes)
        std::memcpy(to, from, l.itemBytes);
}

}  // namespace

const void* laidOut(const Record& r, int part) {
    std::unique_ptr<unsigned char[]>& copy = part == 0 ? r.realCopy : r.imagCopy;
    if (copy) return copy.get();
    const Layout& l = r.layout;
    // The element count of the view itself: a sparse matrix's values.
    std::size_t count = 1;
    for (int d = 0; d < l.ndim; ++d) count *= static_cast<std::size_t>(l.shape[d]);
    const std::size_t bytes = count * l.itemBytes;
    aboutToScan(2 * bytes);
    // An empty complex array still hands out a block, so it is not real.
    copy.reset(new unsigned char[bytes != 0 ? bytes : l.itemBytes]);
    unsigned char* to = copy.get();
    if (count != 0) {
        if (l.contiguous)
            split(l, count, static_cast<std::size_t>(part), to);
        else if (l.ndim == 0)
            std::memcpy(to, l.base + static_cast<std::size_t>(part) * l.itemBytes, l.itemBytes);
        else
            gather(l, 0, l.base, static_cast<std::size_t>(part), to);
    }
    return copy.get();
}

void aboutToScan(std::size_t bytes) {
    CallContext* call = currentCall();
    if (bytes >= gilThreshold && call != nullptr && call->released == nullptr) call->released = PyEval_SaveThread();
}

}  // namespace pyhost
