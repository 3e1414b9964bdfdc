// The keyword "numeric" and the eight classes it stands for, shared by the
// matcher and the report so both read the keyword the same way.
#pragma once

#include <cstddef>

namespace classes_detail {

constexpr const char* kNumericKeyword = "numeric";

// No 64-bit integers, no logical, no char: the keyword predates them.
constexpr const char* const numericGroup[] = {
    "double", "single", "uint8", "uint16", "uint32", "int8", "int16", "int32",
};
constexpr std::size_t kNumericGroupSize = sizeof numericGroup / sizeof numericGroup[0];

// How the report shows the keyword: the group in its order, joined by ", ".
constexpr const char* kNumericExpansion = "double, single, uint8, uint16, uint32, int8, int16, int32";

// Room for one CLASSES entry: 64 characters and the terminator.
constexpr std::size_t kEntryCapacity = 65;

}  // namespace classes_detail
