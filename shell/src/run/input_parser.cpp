// inputParser, the argument parser that functions vet their inputs
// through: the object, its methods in both call forms (addRequired(p, ...)
// here, p.addRequired(...) through the evaluator) and its properties. The
// parser is a handle object (run/handle_objects.h). Its errors carry
// identifiers in hxhost's namespace; a validator's own error stays
// reachable as the cause.
#include "run/input_parser.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <map>
#include <set>
#include <utility>

#include "library/format.h"
#include "run/machine.h"
#include "values/assign.h"
#include "values/classes.h"
#include "values/handle.h"
#include "values/operations.h"
#include "values/structs.h"

namespace hxshell {

namespace {

// Keeps a list of declared arguments per parser and matches the inputs of a parse call against it.
// The add functions append to that list in a fixed order, required then optional then parameters,
// and callParse depends on that order as it walks the inputs from left to right. What it matches
// gathers in a Parsed and becomes the parser's results, unmatched and usingDefaults at the end.
// The state lives in HandleObjects under a number, and the value a program holds carries just that
// number, so copies of it reach the same parser. parserProperty and setParserProperty read and
// change that state, and sweep drops parsers that can no longer be reached.
constexpr const char* kParserClass = "inputParser";

// The cast is not checked at run time: the functions in the table below must be called with a
// Machine as their runtime.
Machine& machineOf(FunctionCall& c) { return static_cast<Machine&>(c.runtime); }

// Throws a RunError, which validate can catch and wrap when parsers nest. The refuse calls in this
// code throw a Refusal instead, which passes through validate untouched.
[[noreturn]] void raise(Machine& m, const std::string& mnemonic, const std::string& message) {
    throw RunError{"hxhost:inputParser:" + mnemonic, message, m.stack(), false};
}

// The length comes from the element count, not from a terminator, so zero characters inside the
// text are kept. An array without data gives an empty string.
std::string charsOf(const Array& a) {
    const char* c = static_cast<const char*>(const_cast<Array&>(a).realData());
    return c == nullptr ? std::string() : std::string(c, a.numberOfElements());
}

// An empty text or a column of characters is not a text row, so neither can name a parameter in
// parse.
bool isTextRow(const Array& a) {
    return a.storedClassId() == hxCHAR_CLASS && a.dims().size() == 2 && a.dims()[0] == 1 && a.numberOfElements() > 0;
}

std::string lower(std::string s) {
    // tolower is undefined for negative values other than EOF, so a char goes through unsigned
    // char first.
    for (char& ch : s) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return s;
}

// The reference stays good while other parsers are made, for instance by a validator, because the
// map holds each state through its own unique_ptr.
InputParserState& parserArgument(FunctionCall& c) {
    InputParserState* p = machineOf(c).handleObjects().parser(*c.args[0].array);
    if (p == nullptr)
        refuse(c.argPos[0], c.name + "(...) takes an inputParser first, not a " + c.args[0].array->className());
    return *p;
}

bool isValidatorValue(const Array& a) { return isHandle(a); }

// ---- adding arguments -------------------------------------------------

void addArgument(FunctionCall& c, ParserArgument::Kind kind) {
    Machine& m = machineOf(c);
    // The parser is changed only by the push_back at the end, so an add that fails on the way
    // leaves its argument list as it was.
    InputParserState& p = parserArgument(c);
    ParserArgument arg;
    arg.kind = kind;
    arg.name = formatArgument(c.args[1], c.argPos[1], "the argument's name");
    if (arg.name.empty()) refuse(c.argPos[1], c.name + "(...) takes a name that is not empty");
    checkFieldName(arg.name, c.argPos[1]);
    // next is the index where a validator would stand, counting the parser as 0 and the name as 1.
    // For addOptional(p, 'n', 5, @f) the default is args[2], next becomes 3, and @f is args[3].
    std::size_t next = 2;
    if (kind != ParserArgument::Kind::Required) {
        if (c.args.size() < 3) refuse(c.pos, c.name + "(...) takes a name and a default value, then a validator");
        arg.defaultValue = std::move(c.args[2].array);
        next = 3;
    }
    if (c.args.size() > next) {
        if (!isValidatorValue(*c.args[next].array))
            refuse(c.argPos[next], c.name + "(...) takes a function handle as the validator, not a " +
                                       c.args[next].array->className());
        arg.validator = std::move(c.args[next].array);
        ++next;
    }
    // By now next counts the arguments that were used, so anything beyond it is left over.
    if (c.args.size() > next) refuse(c.argPos[next], c.name + "(...) takes " + "at most " + std::to_string(next) +
                                                         " arguments here, not " + std::to_string(c.args.size()));
    // Case is ignored here even when the parser is case sensitive. CaseSensitive can be switched
    // at any time, and names differing only in case would become ambiguous once it is off.
    for (const ParserArgument& a : p.arguments)
        if (lower(a.name) == lower(arg.name))
            raise(m, "duplicateName", "The parser already has an argument named '" + a.name + "'.");
    // These two flags keep the list sorted by kind: required, optional, parameter. callParse moves
    // through it with a single index and would miss a required argument placed after an optional
    // one.
    const bool hasOptional = std::any_of(p.arguments.begin(), p.arguments.end(), [](const ParserArgument& a) {
        return a.kind == ParserArgument::Kind::Optional;
    });
    const bool hasParameter = std::any_of(p.arguments.begin(), p.arguments.end(), [](const ParserArgument& a) {
        return a.kind == ParserArgument::Kind::Parameter;
    });
    // Positional arguments come before parameters, required before optional.
    if (kind == ParserArgument::Kind::Required && (hasOptional || hasParameter))
        raise(m, "requiredAfterOptional", "The required argument '" + arg.name +
                                              "' must be added before the optional arguments and parameters.");
    if (kind == ParserArgument::Kind::Optional && hasParameter)
        raise(m, "optionalAfterParameter",
              "The optional argument '" + arg.name + "' must be added before the parameters.");
    p.arguments.push_back(std::move(arg));
}

void callAddRequired(FunctionCall& c) { addArgument(c, ParserArgument::Kind::Required); }
void callAddOptional(FunctionCall& c) { addArgument(c, ParserArgument::Kind::Optional); }
void callAddParameter(FunctionCall& c) { addArgument(c, ParserArgument::Kind::Parameter); }

void callInputParser(FunctionCall& c) {
    // The budget is charged before the parser is made, so a refusal here leaves no new state
    // behind.
    c.budget.reserve(1, c.pos, "the inputParser");
    c.out.push_back(valueOf(machineOf(c).handleObjects().newParser(c.pos)));
}

// ---- parse --------------------------------------------------------------

// What one parse gathers before it becomes the parser's properties.
struct Parsed {
    std::map<std::string, ArrayPtr> given;  // by the argument's own name
    std::map<std::string, ArrayPtr> unmatched;
};

// Runs the validator on value: true when it passes. A validator that
// raises gives the parser's error, with the validator's as its cause.
bool validate(Machine& m, const ParserArgument& arg, const Array& value, Pos pos, Budget& budget, bool raiseFalse) {
    if (!arg.validator) return true;
    std::vector<Value> args;
    // The validator gets a copy, since the caller still has to store the value itself once it has
    // passed.
    args.push_back(copyOf(value, pos, budget));
    std::vector<Value> out;
    try {
        // The validator's own error is the parser's to report: an argvet
        // call failing in it is caught, not shown.
        ++m.tries();
        // The destructor lowers the count both on return and on a throw, and it runs before the
        // catch body, so the count is already restored when the error is wrapped.
        struct Untry {
            Machine& m;
            ~Untry() { --m.tries(); }
        } untry{m};
        out = m.callValue(*arg.validator, std::move(args), 0, pos, budget);
    } catch (RunError& e) {
        if (!raiseFalse) return false;
        // The message is built from e.message before e is moved into the causes; the other order
        // would read a moved-from string.
        RunError wrapped{"hxhost:inputParser:ArgumentFailedValidation",
                         "The value of '" + arg.name + "' is invalid. " + e.message, m.stack(), false};
        wrapped.causes.push_back(std::move(e));
        throw wrapped;
    }
    if (out.empty()) return true;  // a validator that gives nothing passes when it does not raise
    const Array& r = *out.front().array;
    // The answer must be a single plain element: a validator returning [1 1] fails the value even
    // though both elements are true.
    bool passed = isPlainArray(r) && r.numberOfElements() == 1;
    if (passed) passed = toDoubles(r, false)[0] != 0;
    if (passed || !raiseFalse) return passed;
    raise(m, "ArgumentFailedValidation",
          "The value of '" + arg.name + "' is invalid. It must satisfy the function: " + handleText(*arg.validator) +
              ".");
}

// The parameter a given name picks, or null: an exact name first, then,
// with PartialMatching, the one name it begins.
const ParserArgument* findParameter(Machine& m, const InputParserState& p, const std::string& given) {
    auto same = [&](const std::string& a, const std::string& b) {
        return p.caseSensitive ? a == b : lower(a) == lower(b);
    };
    std::vector<const ParserArgument*> prefixed;
    // The loop must run to the end before a prefix counts, because an exact name may come later.
    // With Tolerance and Tol declared and PartialMatching on, 'Tol' first collects Tolerance and
    // then returns Tol, while 'To' collects both and raises.
    for (const ParserArgument& a : p.arguments) {
        if (a.kind != ParserArgument::Kind::Parameter) continue;
        if (same(a.name, given)) return &a;
        // Names of equal length were settled by the exact comparison above, so only a strictly
        // shorter text can be a prefix.
        if (p.partialMatching && given.size() < a.name.size() && same(a.name.substr(0, given.size()), given))
            prefixed.push_back(&a);
    }
    if (prefixed.size() == 1) return prefixed.front();
    if (prefixed.size() > 1) {
        std::string names;
        for (const ParserArgument* a : prefixed) names += (names.empty() ? "'" : ", '") + a->name + "'";
        raise(m, "ambiguousParameter", "'" + given + "' matches more than one parameter: " + names + ".");
    }
    return nullptr;
}

std::string documentationOf(const InputParserState& p) {
    return p.functionName.empty() ? "this function" : p.functionName;
}

// Stores one pair, in given or in unmatched. value may be null only if the name is unknown and
// KeepUnmatched is off, because that path raises before it touches the value.
void setParameter(Machine& m, const InputParserState& p, const std::string& name, ArrayPtr value, Pos pos,
                  Budget& budget, Parsed& parsed) {
    const ParserArgument* a = findParameter(m, p, name);
    if (a == nullptr) {
        if (!p.keepUnmatched)
            raise(m, "unknownParameter", "'" + name +
                                             "' is not a recognized parameter. For a list of valid name-value pair "
                                             "arguments, see the documentation for " +
                                             documentationOf(p) + ".");
        // An unmatched name becomes a field of the Unmatched struct, so it must be a valid field
        // name. Its value goes through no validator.
        checkFieldName(name, pos);
        parsed.unmatched[name] = std::move(value);
        return;
    }
    // The value is stored under the declared name, not the one given, so 'TOL' or a prefix ends up
    // where callParse looks for it.
    validate(m, *a, *value, pos, budget, true);
    // A name given twice: the last value stands, as the host takes it.
    parsed.given[a->name] = std::move(value);
}

// args[k...] as name-value pairs, or structs of them with StructExpand.
void parseParameters(Machine& m, const InputParserState& p, std::vector<Value>& args, std::size_t k, Pos pos,
                     Budget& budget, Parsed& parsed) {
    const bool hasParameters = std::any_of(p.arguments.begin(), p.arguments.end(), [](const ParserArgument& a) {
        return a.kind == ParserArgument::Kind::Parameter;
    });
    while (k < args.size()) {
        const Array& a = *args[k].array;
        // A struct takes one input slot and stands for all its pairs, so k moves by one here and
        // by two for a name and value. Structs and pairs may be mixed in any order.
        if (p.structExpand && isStruct(a) && a.storedClassId() == hxSTRUCT_CLASS) {
            if (a.numberOfElements() != 1)
                raise(m, "structNotScalar", "A struct of parameters must be 1-by-1, not " + dimsText(a.dims()) + ".");
            for (const std::string& f : fieldNamesOf(a))
                setParameter(m, p, f, fieldOf(a, f, pos, budget).array, pos, budget, parsed);
            ++k;
            continue;
        }
        if (!isTextRow(a)) {
            // With no parameters declared and KeepUnmatched off, no name could be right here, so
            // the input is simply one too many. With a single required argument, parse(p, 1, 2)
            // ends here at the 2.
            if (!hasParameters && !p.keepUnmatched) raise(m, "tooManyInputs", "Too many input arguments.");
            raise(m, "parameterName", "Expected a parameter name, a text, as input " + std::to_string(k + 1) +
                                          ", not a " + a.className() + ".");
        }
        const std::string name = charsOf(a);
        if (k + 1 >= args.size()) {
            // Checked first, so that a lone unknown name says it is unknown.
            if (findParameter(m, p, name) == nullptr && !p.keepUnmatched)
                setParameter(m, p, name, nullptr, pos, budget, parsed);
            raise(m, "missingValue", "The parameter '" + name + "' has no value.");
        }
        setParameter(m, p, name, std::move(args[k + 1].array), pos, budget, parsed);
        k += 2;
    }
}

// Fields come in the map's order, by character code, so 'Zeta' stands before 'alpha'. Every value
// must be non-null, since each is dereferenced to be copied.
ArrayPtr structOf(const std::map<std::string, ArrayPtr>& fields, Pos pos, Budget& budget) {
    std::vector<std::string> names;
    for (const auto& f : fields) names.push_back(f.first);
    ArrayPtr s = newStruct(Dims{1, 1}, names, pos);
    for (const auto& f : fields) assignField(s, f.first, copyOf(*f.second, pos, budget), pos, budget);
    return s;
}

// Example: x required, n optional with default 5, Tol a parameter. parse(p, 3, 'Tol', 0.5) gives x
// = 3; 'Tol' names a parameter, so the optional loop stops; Tol becomes 0.5, n keeps 5, and
// UsingDefaults holds just 'n'.
void callParse(FunctionCall& c) {
    Machine& m = machineOf(c);
    InputParserState& p = parserArgument(c);
    // The inputs are moved out, but args[0] of the call, the parser value, stays in place. From
    // here on, index 0 is the first input after the parser.
    std::vector<Value> args(std::make_move_iterator(c.args.begin() + 1), std::make_move_iterator(c.args.end()));
    Parsed parsed;
    std::size_t k = 0;
    std::size_t a = 0;
    // a counts declared arguments and k counts inputs. They advance together here, and a carries
    // on into the optional loop without being reset.
    for (; a < p.arguments.size() && p.arguments[a].kind == ParserArgument::Kind::Required; ++a, ++k) {
        const ParserArgument& arg = p.arguments[a];
        if (k >= args.size())
            raise(m, "notEnoughInputs", "Not enough input arguments: the required input '" + arg.name + "' is missing.");
        validate(m, arg, *args[k].array, c.pos, c.budget, true);
        parsed.given[arg.name] = std::move(args[k].array);
    }
    // An optional input ends where a text names a parameter, or where a
    // value its validator refuses is a text or (with StructExpand) a struct:
    // those start the name-value pairs.
    for (; a < p.arguments.size() && p.arguments[a].kind == ParserArgument::Kind::Optional && k < args.size(); ++a) {
        const ParserArgument& arg = p.arguments[a];
        const Array& v = *args[k].array;
        // This test comes before the validator, so a text that names a parameter is never taken as
        // an optional value, even one the validator would accept. An ambiguous prefix raises from
        // here.
        if (isTextRow(v) && findParameter(m, p, charsOf(v)) != nullptr) break;
        const bool couldStart = isTextRow(v) || (p.structExpand && v.storedClassId() == hxSTRUCT_CLASS);
        // A refused text or struct is left for parseParameters to judge. An optional argument
        // without a validator accepts any text that names no parameter.
        if (couldStart && !validate(m, arg, v, c.pos, c.budget, false)) break;
        // A value that cannot start a pair has nowhere else to go, so its failure is raised at
        // once.
        if (!couldStart) validate(m, arg, v, c.pos, c.budget, true);
        parsed.given[arg.name] = std::move(args[k].array);
        ++k;
    }
    parseParameters(m, p, args, k, c.pos, c.budget, parsed);

    std::map<std::string, ArrayPtr> results;
    std::vector<std::string> defaults;
    // Each declared argument gets a result, given or default. UsingDefaults therefore follows the
    // order in which arguments were added, unlike the sorted fields of Results.
    for (const ParserArgument& arg : p.arguments) {
        auto it = parsed.given.find(arg.name);
        if (it != parsed.given.end()) {
            results[arg.name] = std::move(it->second);
            continue;
        }
        defaults.push_back(arg.name);
        // The default is cloned, not moved, because the parser may run parse again and needs it
        // then.
        results[arg.name] = arg.defaultValue ? arg.defaultValue->clone() : nullptr;
    }
    // structOf cannot take null, so a result still without a value becomes a 0-by-0 double.
    for (auto& r : results)
        if (!r.second) r.second = newNumeric(hxDOUBLE_CLASS, Dims{0, 0}, false, c.pos);
    // The parser's properties change only from here on, so a parse that fails in matching or
    // validation leaves the results of the previous one readable.
    p.results = structOf(results, c.pos, c.budget);
    p.unmatched = structOf(parsed.unmatched, c.pos, c.budget);
    p.usingDefaults = std::move(defaults);
}

// No names give a 1-by-0 cell.
ArrayPtr textCell(const std::vector<std::string>& names, Pos pos, Budget& budget) {
    ArrayPtr cell = newCell(Dims{1, names.size()}, pos);
    for (std::size_t k = 0; k < names.size(); ++k) cell->setCell(k, textValue(names[k], pos, budget).array);
    return cell;
}

Value flag(bool b, Pos pos, Budget& budget) {
    budget.reserve(1, pos, "the property");
    Value v = valueOf(newLogical(Dims{1, 1}, pos));
    v.array->real<hxLogical>()[0] = b ? 1 : 0;
    return v;
}

// Returns a pointer into the parser's state, so that reading and setting share one list of flag
// names. Null means the name is not a flag, and the callers go on to the other properties.
bool* flagProperty(InputParserState& p, const std::string& name) {
    if (name == "CaseSensitive") return &p.caseSensitive;
    if (name == "KeepUnmatched") return &p.keepUnmatched;
    if (name == "PartialMatching") return &p.partialMatching;
    if (name == "StructExpand") return &p.structExpand;
    return nullptr;
}

// The argument counts include the parser itself. addParamValue shares callAddParameter, whose
// refusals still show the name that was called, as they use c.name. isParserMethod searches this
// table, so a function added here also becomes a method.
const FunctionEntry kParserFunctions[] = {
    {"inputParser",   0, 0,         1, "no arguments",                                             callInputParser},
    {"addRequired",   2, 3,         0, "a parser, a name, then a validator",                        callAddRequired},
    {"addOptional",   3, 4,         0, "a parser, a name, a default value, then a validator",       callAddOptional},
    {"addParameter",  3, 4,         0, "a parser, a name, a default value, then a validator",       callAddParameter},
    {"addParamValue", 3, 4,         0, "a parser, a name, a default value, then a validator",       callAddParameter},
    {"parse",         1, kAnyCount, 0, "a parser, then the inputs to parse",                        callParse},
};

}  // namespace

const FunctionTable kInputParserFunctions = {kParserFunctions, sizeof kParserFunctions / sizeof kParserFunctions[0]};

// Numbers only grow, so the newest parser is last in the map; sweep relies on this to tell which
// parsers were made since a mark.
ArrayPtr HandleObjects::newParser(Pos pos) {
    const std::uint64_t id = next_++;
    parsers_[id] = std::make_unique<InputParserState>();
    ArrayPtr inner = newNumeric(hxUINT64_CLASS, Dims{1, 1}, false, pos);
    inner->real<std::uint64_t>()[0] = id;
    return Array::object(kParserClass, std::move(inner));
}

InputParserState* HandleObjects::parser(const Array& value) {
    // object('inputParser', V) can make any value of the class's name: only
    // a uint64 scalar is read as a parser's number.
    if (parsers_.empty() || value.storedClassId() != hxOBJECT_CLASS || value.classId() != hxUINT64_CLASS ||
        value.numberOfElements() != 1 || value.className() != kParserClass)
        return nullptr;
    const auto it = parsers_.find(const_cast<Array&>(value).real<std::uint64_t>()[0]);
    // A number with no entry, such as one whose parser was swept, gives null just as a wrong type
    // does.
    return it == parsers_.end() ? nullptr : it->second.get();
}

// Appends the numbers of the parsers that root names, itself or through nested cells and structs.
// The list may hold duplicates and numbers without a parser; sweep copes with both.
void HandleObjects::namedIn(const Array& root, std::vector<std::uint64_t>* found) const {
    // A worklist, not recursion: cells nest as deep as c = {c} makes them.
    std::vector<const Array*> work{&root};
    while (!work.empty()) {
        const Array& a = *work.back();
        work.pop_back();
        if (a.storedClassId() == hxOBJECT_CLASS && a.className() == kParserClass && a.classId() == hxUINT64_CLASS &&
            a.numberOfElements() == 1) {
            found->push_back(const_cast<Array&>(a).real<std::uint64_t>()[0]);
            continue;
        }
        // classId looks beneath an object's class, as the uint64 test above shows, so an object
        // built on a struct or cell is searched as well.
        const hxClassID c = a.classId();
        for (std::size_t i = 0; c == hxCELL_CLASS && i < a.numberOfElements(); ++i)
            if (const Array* e = a.cellEntry(i)) work.push_back(e);
        for (std::size_t i = 0; c == hxSTRUCT_CLASS && i < a.numberOfElements(); ++i)
            for (std::size_t f = 0; f < a.fieldCount(); ++f)
                if (const Array* e = a.fieldEntry(i, f)) work.push_back(e);
    }
}

// Lists the parsers that p keeps alive. A new member of InputParserState that can hold a value
// must be added here, or sweep may erase a parser still reachable through it.
void HandleObjects::namedBy(const InputParserState& p, std::vector<std::uint64_t>* found) const {
    if (p.results) namedIn(*p.results, found);
    if (p.unmatched) namedIn(*p.unmatched, found);
    for (const ParserArgument& a : p.arguments) {
        if (a.defaultValue) namedIn(*a.defaultValue, found);
        if (a.validator) namedIn(*a.validator, found);  // an anonymous function's captures
    }
}

// Erases the parsers numbered mark or above that neither roots nor an older parser can reach. The
// caller must pass every live value as a root, because a handle to an erased parser no longer
// resolves. With mark 5, parsers 3, 5, 6 and 7, a root naming 6, and 7 held as a default of 6,
// only 5 is erased.
void HandleObjects::sweep(std::uint64_t mark, const std::vector<const Array*>& roots) {
    if (parsers_.empty() || parsers_.rbegin()->first < mark) return;  // none made since mark
    std::vector<std::uint64_t> found;
    for (const Array* r : roots) namedIn(*r, &found);
    // Parsers older than the mark are kept regardless, and may have come to hold newer ones since,
    // so they count as roots too.
    for (auto it = parsers_.begin(); it != parsers_.end() && it->first < mark; ++it) namedBy(*it->second, &found);
    std::set<std::uint64_t> kept;
    while (!found.empty()) {
        const std::uint64_t id = found.back();
        found.pop_back();
        // Older parsers were searched above. The insert fails for a number already seen, which
        // also ends the loop when parsers hold each other or themselves.
        if (id < mark || !kept.insert(id).second) continue;
        const auto it = parsers_.find(id);
        if (it != parsers_.end()) namedBy(*it->second, &found);
    }
    // erase returns the following iterator, so the loop can go on after a removal.
    for (auto it = parsers_.lower_bound(mark); it != parsers_.end();)
        it = kept.count(it->first) != 0 ? std::next(it) : parsers_.erase(it);
}

bool isParserMethod(const std::string& name) {
    // The constructor is left out because it takes no parser and so cannot be called as
    // p.inputParser(...).
    for (const FunctionEntry& e : kParserFunctions)
        if (name == e.name && name != "inputParser") return true;
    return false;
}

Value parserProperty(Machine& m, const Array& object, const std::string& name, Pos pos, Budget& budget) {
    InputParserState& p = *m.handleObjects().parser(object);
    if (bool* f = flagProperty(p, name)) return flag(*f, pos, budget);
    if (name == "FunctionName") return textValue(p.functionName, pos, budget);
    if (name == "Results" || name == "Unmatched") {
        const ArrayPtr& s = name == "Results" ? p.results : p.unmatched;
        // Before the first successful parse there is nothing stored, and the property reads as a
        // 1-by-1 struct without fields.
        if (!s) {
            budget.reserve(1, pos, "the property");
            return valueOf(newStruct(Dims{1, 1}, {}, pos));
        }
        return copyOf(*s, pos, budget);
    }
    if (name == "UsingDefaults") return valueOf(textCell(p.usingDefaults, pos, budget));
    if (name == "Parameters") {
        std::vector<std::string> names;
        for (const ParserArgument& a : p.arguments) names.push_back(a.name);
        // Sorted by character code, not in the order of adding.
        std::sort(names.begin(), names.end());
        return valueOf(textCell(names, pos, budget));
    }
    refuse(pos, "an inputParser has no property " + excerpt(name));
}

void setParserProperty(Machine& m, const Array& object, const std::string& name, const Value& v, Pos pos) {
    InputParserState& p = *m.handleObjects().parser(object);
    if (bool* f = flagProperty(p, name)) {
        const Array& a = *v.array;
        if (!isPlainArray(a) || a.numberOfElements() != 1)
            refuse(pos, "the inputParser's " + name + " takes true or false, not a " + dimsText(a.dims()) + " " +
                            a.className());
        *f = toDoubles(a, false)[0] != 0;
        return;
    }
    if (name == "FunctionName") {
        const Array& a = *v.array;
        // An empty char array of any shape is accepted and clears the name; error messages then
        // say "this function".
        if (a.storedClassId() != hxCHAR_CLASS || (a.numberOfElements() > 0 && !isTextRow(a)))
            refuse(pos, "the inputParser's FunctionName takes a text, not a " + dimsText(a.dims()) + " " + a.className());
        p.functionName = charsOf(a);
        return;
    }
    // These names exist but cannot be set, so they get their own reason instead of the one for an
    // unknown property.
    if (name == "Results" || name == "Unmatched" || name == "UsingDefaults" || name == "Parameters")
        refuse(pos, "the inputParser's " + name + " is set by parse alone");
    refuse(pos, "an inputParser has no property " + excerpt(name));
}

}  // namespace hxshell
