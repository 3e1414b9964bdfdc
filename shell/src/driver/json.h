// A small JSON writer for hxhost's --json lines: objects, arrays and strings,
// with commas placed by the writer and every string escaped. Bytes that are
// not part of valid UTF-8 are written as \u00XX of their byte value.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace hxshell {

// The "version" of every record hxhost writes; docs/json.md defines it.
constexpr unsigned kJsonVersion = 1;

// The JSON string literal for s, quotes included.
std::string jsonString(std::string_view s);

class JsonWriter {
public:
    void beginObject();
    void endObject();
    void beginArray();
    void endArray();
    void key(std::string_view name);  // inside an object, before its value
    void string(std::string_view value);
    void number(std::uint64_t value);
    void boolean(bool value);
    void null();

    const std::string& text() const { return out_; }

private:
    void beforeValue();
    std::string out_;
    std::vector<bool> first_;  // per open container: nothing written in it yet
    bool afterKey_ = false;
};

}  // namespace hxshell
