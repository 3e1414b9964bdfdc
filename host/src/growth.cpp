// Growth where an array lies: the room kept behind its block makes n
// appends of one element copy O(n) elements in all.
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

#include "record.h"

namespace standin {

using Record = Array::Record;

bool Array::grow(ArrayPtr& a, Dims dims) {
    Record* r = &Record::of(*a.p_);  // read only, until written below
    const hxClassID cls = r->storedClass();
    const bool plain = r->is(Record::Numeric) || cls == hxLOGICAL_CLASS || cls == hxCHAR_CLASS;
    if ((!plain && cls != hxCELL_CLASS) || r->is(Record::Sparse) || r->is(Record::Complex)) return false;
    dims = normalised(std::move(dims));
    const std::size_t count = checkedProduct(dims);
    const std::size_t old = r->count();
    if (count < old) return false;
    const std::size_t size = cls == hxCELL_CLASS ? sizeof(Array*) : r->elementSize();
    const std::size_t bytes = checkedBytes(count, size);
    // Storage another holder sees is copied first, once; then it is ours to move.
    r = &Record::of(*a.write());
    const std::size_t have = r->extra != nullptr && r->extra->room != 0 ? r->extra->room : old * size;
    if (r->extra == nullptr) r->extra = new ArrayExtra();
    if (bytes > have) {
        // Half as much again, so that n appends copy O(n) elements in all.
        std::size_t want = bytes + bytes / 2;
        if (want < bytes || want > largestAllocation() - sizeof(Array)) want = bytes;
        if (sizeof(Array) + want > largestAllocation()) throw std::bad_alloc();
        // The record and its blocks are plain bytes; they move as they are.
        void* memory = std::realloc(static_cast<void*>(a.p_), sizeof(Array) + want);
        if (memory == nullptr) throw std::bad_alloc();
        a.p_ = std::launder(static_cast<Array*>(memory));
        r = &Record::of(*a.p_);
        r->extra->room = want;
    }
    std::memset(r->blocks() + old * size, 0, bytes - old * size);
    const bool longCount = dims.size() != 2 || count > std::numeric_limits<std::uint32_t>::max();
    r->flags = static_cast<std::uint8_t>(r->flags & ~(Record::LongCount | Record::Wide | Record::HasReal));
    if (plain && count != 0 && size != 0) r->flags |= Record::HasReal;
    if (longCount) {
        r->flags |= Record::LongCount;
        r->extra->count = count;
    } else {
        r->shortCount = static_cast<std::uint32_t>(count);
    }
    if (dims.size() == 2) {
        r->dims2[0] = dims[0];
        r->dims2[1] = dims[1];
        r->extra->dims.clear();
    } else {
        r->flags |= Record::Wide;
        r->extra->dims = std::move(dims);
    }
    return true;
}

}  // namespace standin
