// What the shell tells users about the plug-in: its attribute names, the
// classes, the warnings it can issue, and the nearest name to a misspelt one.
// A test holds these tables against the loaded plug-in.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace hxshell {

struct AttributeInfo {
    const char* name;
    const char* phrase;    // the end of the error message: "... to be PHRASE."
    const char* mnemonic;  // the identifier's last field
    const char* holds;     // when the attribute holds, surprises included
    const char* reads;     // the classes whose elements it reads, or "none"
    const char* fails;     // a value, in the shell's language, that fails it
};

struct ClassInfo {
    const char* name;
    bool numeric;         // covered by the keyword "numeric"
    const char* example;  // a value of the class, in the shell's language
};

extern const std::vector<AttributeInfo> kAttributes;
extern const std::vector<ClassInfo> kClasses;
// The warnings the plug-in can issue.
extern const std::vector<std::string> kWarningIdentifiers;

extern const char kAttributeNotFoundId[];

// The name among names closest to text, or "" when none is close enough to
// be what was meant.
std::string nearestName(std::string_view text, const std::vector<std::string>& names);
std::vector<std::string> attributeNames();

// --list in the human form or as JSON records.
void writeAttributeList(std::ostream& out, bool json);
void writeClassList(std::ostream& out, bool json);
// Every function a statement can call (function_list.cpp).
void writeFunctionList(std::ostream& out, bool json);

}  // namespace hxshell
