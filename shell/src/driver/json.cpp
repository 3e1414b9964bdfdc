// JSON string escaping and the writer's comma bookkeeping.
#include "driver/json.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace hxshell {

namespace {

// Length of the valid UTF-8 sequence at s[i], or 0 when the byte there does
// not start one (overlong forms, surrogates and values past U+10FFFF are
// not valid).
std::size_t utf8SequenceLength(std::string_view s, std::size_t i) {
    // Plain char may be signed, which would make bytes from 0x80 up negative and break the range
    // tests below.
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char b0 = byte(i);
    std::size_t n;
    unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    // 0xC0 and 0xC1 are left out because they could only start overlong forms of ASCII characters.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        n = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        n = 3;
        // After 0xE0 a second byte below 0xA0 would be overlong; after 0xED one above 0x9F would
        // encode a surrogate.
        if (b0 == 0xE0) lo = 0xA0;
        if (b0 == 0xED) hi = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        n = 4;
        // The same narrowing for four bytes: below 0x90 after 0xF0 is overlong, above 0x8F after
        // 0xF4 is past U+10FFFF.
        if (b0 == 0xF0) lo = 0x90;
        if (b0 == 0xF4) hi = 0x8F;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is refused before its missing bytes are read.
    if (i + n > s.size()) return 0;
    if (byte(i + 1) < lo || byte(i + 1) > hi) return 0;
    for (std::size_t k = 2; k < n; ++k)
        if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
    return n;
}

void appendEscape(std::string& out, unsigned value) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "\\u%04X", value);
    out += buf;
}

}  // namespace

std::string jsonString(std::string_view s) {
    std::string out;
    out.reserve(s.size() + 2);
    out.push_back('"');
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        if (b >= 0x80) {
            const std::size_t n = utf8SequenceLength(s, i);
            if (n == 0) {
                appendEscape(out, b);
                ++i;
            } else {
                out.append(s.substr(i, n));
                i += n;
            }
            continue;
        }
        switch (b) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (b < 0x20)
                    appendEscape(out, b);
                else
                    out.push_back(static_cast<char>(b));
        }
        ++i;
    }
    out.push_back('"');
    return out;
}

// Runs before each key and value. In {"a":[1,2]} the key finds its object still empty, the array
// follows a key and the 1 is first in its array, so none of them gets a comma; the 2 does.
void JsonWriter::beforeValue() {
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (!first_.empty()) {
        if (!first_.back()) out_.push_back(',');
        first_.back() = false;
    }
}

void JsonWriter::beginObject() {
    beforeValue();
    out_.push_back('{');
    // Pushed after beforeValue(), which has to settle the comma in the enclosing container first.
    first_.push_back(true);
}

void JsonWriter::endObject() {
    out_.push_back('}');
    // Each end call must pair with an earlier begin: pop_back() on an empty vector is undefined,
    // and the kind of container is not checked.
    first_.pop_back();
}

void JsonWriter::beginArray() {
    beforeValue();
    out_.push_back('[');
    first_.push_back(true);
}

void JsonWriter::endArray() {
    out_.push_back(']');
    first_.pop_back();
}

void JsonWriter::key(std::string_view name) {
    beforeValue();
    out_ += jsonString(name);
    out_.push_back(':');
    // Makes the next beforeValue() skip its comma, since the value belongs to this key and is not
    // a new member.
    afterKey_ = true;
}

void JsonWriter::string(std::string_view value) {
    beforeValue();
    out_ += jsonString(value);
}

void JsonWriter::number(std::uint64_t value) {
    beforeValue();
    out_ += std::to_string(value);
}

void JsonWriter::boolean(bool value) {
    beforeValue();
    out_ += value ? "true" : "false";
}

void JsonWriter::null() {
    beforeValue();
    out_ += "null";
}

}  // namespace hxshell
