// Argument positions as English ordinals, and upper-casing names for messages.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/hx_array.h"

constexpr std::size_t kOrdinalCapacity = 16;

// Writes "first" ... "twentieth", then "21st", "22nd", ... into out. A
// position below one raises "tarvex:argvet:positionLessThanOne" instead.
void ordinalText(std::int32_t position, char (&out)[kOrdinalCapacity]);

// Reads ARGUMENT_POSITION (non-empty, numeric), truncated toward zero, and
// writes its ordinal into out, raising the position error for anything below
// one, NaN included. From 2^31 up, +Inf included, it reads as 2147483647.
void argumentOrdinal(const hxArray* argumentPosition, char (&out)[kOrdinalCapacity]);

// Upper-cases text in place, one byte at a time, in the current locale.
void upperCaseInPlace(char* text);
