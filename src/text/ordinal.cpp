// Ordinals for argument positions and upper-cased names, shared by both
// error reports.
#include "text/ordinal.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "text/raise.h"

namespace {

const char* const ordinalWords[20] = {
    "first",    "second",   "third",      "fourth",     "fifth",
    "sixth",    "seventh",  "eighth",     "ninth",      "tenth",
    "eleventh", "twelfth",  "thirteenth", "fourteenth", "fifteenth",
    "sixteenth", "seventeenth", "eighteenth", "nineteenth", "twentieth",
};

// By position modulo 100, for the remainders below 20 (11th, 12th, 13th).
const char* const lastTwoDigitsSuffix[20] = {
    "th", "st", "nd", "rd", "th", "th", "th", "th", "th", "th",
    "th", "th", "th", "th", "th", "th", "th", "th", "th", "th",
};

const char* const lastDigitSuffix[10] = {
    "th", "st", "nd", "rd", "th", "th", "th", "th", "th", "th",
};

constexpr double kTwoTo31 = 2147483648.0;

// Truncates toward zero without ever converting a value outside the 32-bit
// range: NaN and everything below one become 0, which ordinalText refuses;
// everything from 2^31 up, +Inf included, saturates to the largest position.
std::int32_t truncatedPosition(double value) {
    if (!(value >= 1.0)) return 0;  // also catches NaN
    if (value >= kTwoTo31) return INT32_MAX;
    return static_cast<std::int32_t>(value);
}

}  // namespace

void ordinalText(std::int32_t position, char (&out)[kOrdinalCapacity]) {
    if (position < 1)
        raiseError("tarvex:argvet:positionLessThanOne", "Argument position must be positive.");
    if (position <= 20) {
        std::memcpy(out, ordinalWords[position - 1], std::strlen(ordinalWords[position - 1]) + 1);
        return;
    }
    const std::int32_t r = position % 100;
    const char* suffix = r < 20 ? lastTwoDigitsSuffix[r] : lastDigitSuffix[position % 10];
    std::snprintf(out, kOrdinalCapacity, "%d%s", static_cast<int>(position), suffix);
}

void argumentOrdinal(const hxArray* argumentPosition, char (&out)[kOrdinalCapacity]) {
    ordinalText(truncatedPosition(hxGetScalar(argumentPosition)), out);
}

void upperCaseInPlace(char* text) {
    for (; *text != '\0'; ++text)
        *text = static_cast<char>(std::toupper(static_cast<unsigned char>(*text)));
}
