// Objects of handle classes (inputParser): a value of one holds only the
// object's number, inside an object-like array of the class's name, and
// the object itself lives here, in the machine. So every copy of the value,
// however values are stored, shared or copied on write, names the same
// object, and a change made through one name is seen through all of them.
// Objects live as long as the machine that made them.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "values/value.h"

namespace hxshell {

// One argument an inputParser knows, in the order it was added.
struct ParserArgument {
    enum class Kind { Required, Optional, Parameter };
    Kind kind = Kind::Required;
    std::string name;
    ArrayPtr defaultValue;  // Optional and Parameter
    ArrayPtr validator;     // a function handle, or null
};

struct InputParserState {
    std::string functionName;
    bool caseSensitive = false;
    bool keepUnmatched = false;
    bool partialMatching = true;
    bool structExpand = true;
    std::vector<ParserArgument> arguments;
    // What the last parse found (null before one).
    ArrayPtr results;
    ArrayPtr unmatched;
    std::vector<std::string> usingDefaults;
};

class HandleObjects {
public:
    // A new parser, and the value that names it.
    ArrayPtr newParser(Pos pos);
    // The parser a value names, or null when it names none.
    InputParserState* parser(const Array& value);
    // No parser was ever made: nothing can name one.
    bool none() const { return parsers_.empty(); }

private:
    std::map<std::uint64_t, std::unique_ptr<InputParserState>> parsers_;
    std::uint64_t next_ = 1;
};

}  // namespace hxshell
