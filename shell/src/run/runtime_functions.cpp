// The runtime's functions. Messages with arguments go through the format
// engine of sprintf; a message given alone is taken as written.
#include "run/runtime_functions.h"

#include <stdlib.h>

#include <cctype>
#include <utility>

#include "library/builders.h"
#include "library/format.h"
#include "run/argument_checks.h"
#include "run/input_parser.h"
#include "run/evaluator.h"
#include "run/executor.h"
#include "run/machine.h"
#include "values/display.h"
#include "values/handle.h"

namespace hxshell {

namespace {

// The runtime's functions run inside the machine, which is their Runtime.
Machine& machineOf(FunctionCall& c) { return static_cast<Machine&>(c.runtime); }

// "component:mnemonic", as message identifiers are written: parts of
// letters, digits, '_' and '-', joined by ':'.
bool isMessageIdentifier(const std::string& s) {
    // front() and back() are reached only once a ':' was found, so an empty text never gets to
    // them. "a:b" passes; "a", ":b" and "a:" do not.
    if (s.find(':') == std::string::npos || s.front() == ':' || s.back() == ':') return false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        // Reading s[i + 1] stays inside the text, because the check above has ruled out a ':' at
        // the end.
        if (c == ':' && s[i + 1] == ':') return false;
        // The cast matters: isalnum is undefined for a negative value, which a plain char above
        // 127 can be.
        if (c != ':' && c != '_' && c != '-' && std::isalnum(static_cast<unsigned char>(c)) == 0) return false;
    }
    return true;
}

// error(...) and warning(...)'s identifier and message: (msg), (id, fmt,
// args...) or (fmt, args...).
void idAndMessage(FunctionCall& c, std::size_t first, std::string* id, std::string* message) {
    // The first text is read before its role is known: it may be the whole message, the identifier
    // or the format.
    const std::string head = formatArgument(c.args[first], c.argPos[first], c.name + "(...)");
    // With nothing after it, the text never reaches formatText, so error('50% done') keeps its
    // percent sign. Even 'a:b' alone is the message, not an identifier, and *id stays as the
    // caller set it.
    if (c.args.size() == first + 1) {
        *message = head;
        return;
    }
    std::size_t format = first;
    // For ('a:b', 'x %d', 3) format becomes first + 1 and the values start one later. For ('Size:
    // %d', 3) the blank and the '%' fail the identifier test, so head itself is the format and *id
    // is left untouched.
    if (isMessageIdentifier(head)) {
        *id = head;
        format = first + 1;
    }
    const std::string fmt = formatArgument(c.args[format], c.argPos[format], c.name + "(...)");
    *message = formatText(fmt, c.args, format + 1, c.budget, c.pos, c.name + "(...)");
}

void callError(FunctionCall& c) {
    const Array& first = *std::as_const(c.args[0].array);
    if (first.storedClassId() != hxCHAR_CLASS) {
        RunError e = errorFromObject(first, c.argPos[0], c.budget);
        if (e.message.empty()) return;
        e.stack = machineOf(c).stack();
        throw e;
    }
    RunError e;
    idAndMessage(c, 0, &e.identifier, &e.message);
    if (e.message.empty()) return;  // error('') raises nothing, as the host does
    e.stack = machineOf(c).stack();
    throw e;
}

// The state form is tried before the message form, so a first text 'on' or 'off' with at most one
// more argument never shows up as a warning.
void callWarning(FunctionCall& c) {
    const std::string head = formatArgument(c.args[0], c.argPos[0], "warning(...)");
    const char* const states[] = {"on", "off", "error"};
    for (std::size_t k = 0; k < 3; ++k) {
        // 'error' needs an identifier to count as a state, so warning('error') warns with that
        // word, while warning('off') alone switches all warnings off. With three or more arguments
        // the text is a message again.
        if (head != states[k] || c.args.size() > 2 || (k == 2 && c.args.size() == 1)) continue;
        // warning('off', ID): the same states --warning sets.
        const std::string id = c.args.size() == 2 ? formatArgument(c.args[1], c.argPos[1], "the warning's identifier") : "all";
        standin::setWarningState(id, k == 0 ? standin::WarningState::On
                                     : k == 1 ? standin::WarningState::Off
                                              : standin::WarningState::Error);
        return;
    }
    std::string id, message;
    idAndMessage(c, 0, &id, &message);
    if (message.empty()) return;
    // The machine gets the warning rather than printing happening here; an empty message has
    // returned before this.
    machineOf(c).warn(id, message, c.pos);
}

void callAssert(FunctionCall& c) {
    if (conditionHolds(*std::as_const(c.args[0].array), c.argPos[0])) return;
    RunError e{"hxhost:assertionFailed", "Assertion failed.", machineOf(c).stack(), false};
    if (c.args.size() > 1) {
        e.identifier.clear();
        idAndMessage(c, 1, &e.identifier, &e.message);
    }
    throw e;
}

void callRethrow(FunctionCall& c) {
    RunError e = errorFromObject(*std::as_const(c.args[0].array), c.argPos[0], c.budget);
    // throw starts the stack afresh here; rethrow keeps where it was raised.
    if (c.name == "throw" || e.stack.empty()) e.stack = machineOf(c).stack();
    throw e;
}

// Builds the error object and returns it without raising it. The table asks for at least two
// arguments, which is what makes reading args[1] sound.
void callMException(FunctionCall& c) {
    RunError e;
    e.identifier = formatArgument(c.args[0], c.argPos[0], "the identifier");
    const std::string fmt = formatArgument(c.args[1], c.argPos[1], "MException(...)");
    // Unlike a lone message given to error, this text goes through the format engine even when no
    // values follow it.
    e.message = formatText(fmt, c.args, 2, c.budget, c.pos, "MException(...)");
    c.out.push_back(valueOf(errorObject(e, c.pos, c.budget)));
}

void callLasterr(FunctionCall& c) { c.out.push_back(textValue(machineOf(c).lastError, c.pos, c.budget)); }

void callLastwarn(FunctionCall& c) {
    c.out.push_back(textValue(machineOf(c).lastWarning.message, c.pos, c.budget));
    // The identifier is pushed only when the caller asks for a second output, so the outputs never
    // outnumber the request here.
    if (c.nargout > 1) c.out.push_back(textValue(machineOf(c).lastWarning.identifier, c.pos, c.budget));
}

// nargin and nargout share this body. Both read the current frame, so they must be answered while
// the caller's frame is still the machine's top one.
void callNargs(FunctionCall& c) {
    const Frame& f = machineOf(c).frame();
    if (!f.isFunction) refuse(c.pos, c.name + " holds only inside a function");
    c.out.push_back(numberValue(static_cast<double>(c.name == "nargin" ? f.nargin : f.nargout), c.pos, c.budget));
}

void callMfilename(FunctionCall& c) {
    // A frame may have no file; the name is then the empty text rather than a failure.
    const FunctionFile* file = machineOf(c).frame().file;
    c.out.push_back(textValue(file == nullptr ? "" : file->name, c.pos, c.budget));
}

void callDisp(FunctionCall& c) { machineOf(c).print(displayValue("", *std::as_const(c.args[0].array))); }

// 1 a variable, 2 a function of the user's (a file), 3 the plug-in (as for
// any loaded plug-in function), 5 a builtin, 0 none;
// a second argument 'var', 'file' or 'builtin' asks for that kind alone.
void callExist(FunctionCall& c) {
    Machine& m = machineOf(c);
    const std::string name = formatArgument(c.args[0], c.argPos[0], "exist(...)");
    const std::string kind = c.args.size() > 1 ? formatArgument(c.args[1], c.argPos[1], "exist(...)") : "";
    if (!kind.empty() && kind != "var" && kind != "file" && kind != "builtin")
        refuse(c.argPos[1], "exist(NAME, KIND) takes KIND 'var', 'file' or 'builtin', not '" + excerpt(kind) + "'");
    double found = 0;
    if ((kind.empty() || kind == "var") && m.variable(name) != nullptr)
        found = 1;
    else if ((kind.empty() || kind == "file") && m.isUserFunction(name))
        found = 2;
    else if ((kind.empty() || kind == "file") && name == "argvet")
        found = 3;
    else if ((kind.empty() || kind == "builtin") &&
             (findRuntimeFunction(name) != nullptr || findBuilder(name) != nullptr || findFunction(name) != nullptr))
        found = 5;
    c.out.push_back(numberValue(found, c.pos, c.budget));
}

void callFunc2str(FunctionCall& c) {
    if (!isHandle(*std::as_const(c.args[0].array)))
        refuse(c.argPos[0], "func2str(...) takes a function handle, not a " + std::as_const(c.args[0].array)->className());
    c.out.push_back(textValue(handleText(*std::as_const(c.args[0].array)), c.pos, c.budget));
}

void callStr2func(FunctionCall& c) {
    const std::string text = formatArgument(c.args[0], c.argPos[0], "str2func(...)");
    // The refusal also guards the next step, which reads text[0].
    if (text.empty()) refuse(c.argPos[0], "str2func(...) takes a function's name or an anonymous function's text");
    // An anonymous function made from text captures nothing.
    if (text[0] == '@') machineOf(c).lambdaTree(text, c.argPos[0]);
    // A plain name is not looked up in this function. The handle's cost goes to the budget before
    // the handle is made.
    c.budget.reserve(3, c.pos, "the function handle");
    c.out.push_back(valueOf(makeHandle(text, {}, c.pos)));
}

// which NAME: where the name comes from, in the order a call looks: a
// variable, a function of the running file or a function file (by its
// path), the plug-in (its file), a builtin. With an output, the text alone: the path, 'variable'
// or 'built-in'.
void callWhich(FunctionCall& c) {
    Machine& m = machineOf(c);
    const std::string name = formatArgument(c.args[0], c.argPos[0], "which(...)");
    std::string said, given;
    bool local = false;
    if (m.variable(name) != nullptr) {
        said = name + " is a variable.";
        given = "variable";
    } else if (const FunctionFile* file = m.userFunctionFile(name, &local)) {
        char resolved[4096];
        given = file->path == "-" || ::realpath(file->path.c_str(), resolved) == nullptr ? file->path : resolved;
        said = local ? name + " is a local function in " + given : given;
        // Calls read from standard input or given as an argument have no file.
        if (file->path.empty() || file->path == "-") said = name + " is a local function of the calls running";
    } else if (name == "argvet") {
        // The plug-in's file, as loaded.
        given = m.pluginFile().empty() ? "argvet" : m.pluginFile();
        said = given;
    } else if (findRuntimeFunction(name) != nullptr || findBuilder(name) != nullptr || findFunction(name) != nullptr) {
        said = name + " is a built-in function.";
        given = "built-in";
    } else {
        said = "'" + name + "' not found.";
    }
    if (c.nargout > 0) {
        c.out.push_back(textValue(given, c.pos, c.budget));
        return;
    }
    m.print(said + "\n");
}

// The runtime's own; a function of the user's of the same name comes first.
const FunctionEntry kRuntimeFunctions[] = {
    {"error",      1, kAnyCount, 0, "a message, or an identifier, a format and its values", callError},
    {"warning",    1, kAnyCount, 0, "a message, an identifier and a format, or a state and an identifier",
     callWarning},
    {"assert",     1, kAnyCount, 0, "a condition, then an optional message",                callAssert},
    {"rethrow",    1, 1,         0, "one error object",                                     callRethrow},
    {"throw",      1, 1,         0, "one error object",                                     callRethrow},
    {"MException", 2, kAnyCount, 1, "an identifier, a format and its values",               callMException},
    {"lasterr",    0, 0,         1, "no arguments",                                         callLasterr},
    {"lastwarn",   0, 0,         2, "no arguments",                                         callLastwarn},
    {"nargin",     0, 0,         1, "no arguments",                                         callNargs},
    {"nargout",    0, 0,         1, "no arguments",                                         callNargs},
    {"mfilename",  0, 0,         1, "no arguments",                                         callMfilename},
    {"disp",       1, 1,         0, "one value",                                            callDisp},
    {"exist",      1, 2,         1, "a name, then optionally 'var', 'file' or 'builtin'",  callExist},
    {"func2str",   1, 1,         1, "one function handle",                                  callFunc2str},
    {"str2func",   1, 1,         1, "one text",                                             callStr2func},
    {"which",      1, 1,         1, "one name",                                             callWhich},
};

}  // namespace

std::vector<FunctionTable> runtimeTables() {
    return {{kRuntimeFunctions, sizeof kRuntimeFunctions / sizeof kRuntimeFunctions[0]}, kArgumentCheckFunctions,
            kInputParserFunctions, kPromptFunctions};
}

const FunctionEntry* findRuntimeFunction(const std::string& name) {
    for (const FunctionTable& t : runtimeTables())
        for (std::size_t i = 0; i < t.count; ++i)
            if (name == t.entries[i].name) return &t.entries[i];
    return nullptr;
}

}  // namespace hxshell
