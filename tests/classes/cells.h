// Building CLASSES cells with entries of any kind, for the class tests.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "standin/array.h"

namespace class_test {

using standin::Array;
using standin::ArrayPtr;

// A 1-by-n cell; a null entry leaves its slot empty.
template <class... Entries>
ArrayPtr cellOf(Entries&&... entries) {
    std::vector<ArrayPtr> v;
    (v.push_back(std::forward<Entries>(entries)), ...);
    ArrayPtr c = Array::cell(standin::Dims{1, v.size()});
    for (std::size_t i = 0; i < v.size(); ++i) c->setCell(i, std::move(v[i]));
    return c;
}

inline ArrayPtr emptySlot() { return nullptr; }

// Entries that are not character arrays, each with a name for traces.
struct NonText {
    const char* kind;
    std::function<ArrayPtr()> make;
};

inline std::vector<NonText> nonTextEntries() {
    return {
        {"number", [] { return standin::scalar(3); }},
        {"empty slot", [] { return emptySlot(); }},
        {"nested cell", [] { return standin::textCell({"double"}); }},
        {"logical", [] { return standin::boolean(true); }},
        // Stored as an object, so not a character array whatever it wraps.
        {"object wrapping text", [] { return Array::object("char", standin::text("double")); }},
    };
}

}  // namespace class_test
