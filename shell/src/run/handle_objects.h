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
    // The number the next parser gets: those numbered from it on are made later.
    std::uint64_t mark() const { return next_; }
    // Frees the parsers numbered from mark on that nothing reaches: not
    // roots (and what they hold), nor an older parser, nor a parser those
    // reach. A function's call sweeps as it returns, with its outputs and
    // the persistent variables as roots: its callers' variables are older
    // than anything it made, so a parser made in a call and not handed out
    // goes with it.
    void sweep(std::uint64_t mark, const std::vector<const Array*>& roots);

private:
    // The parsers a (held inside cells and structs) names, onto found.
    void namedIn(const Array& a, std::vector<std::uint64_t>* found) const;
    void namedBy(const InputParserState& p, std::vector<std::uint64_t>* found) const;

    std::map<std::uint64_t, std::unique_ptr<InputParserState>> parsers_;
    std::uint64_t next_ = 1;
};

}  // namespace hxshell
