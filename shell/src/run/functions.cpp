// Calls the machine makes: functions of the running file, function files
// found on the path (read and parsed once), handles, anonymous functions,
// and the tables below them. Each call runs in a frame of its own.
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <utility>

#include "language/parser.h"
#include "library/format.h"
#include "run/evaluator.h"
#include "run/executor.h"
#include "run/machine.h"
#include "run/runtime_functions.h"
#include "values/handle.h"

namespace hxshell {

// Pops the frame a call pushed, however the call ends.
class CallGuard {
public:
    CallGuard(Machine& m, std::unique_ptr<Frame> frame) : m_(m) {
        for (const auto& v : frame->variables) m_.hold(v.second.get());
        m_.frames_.push_back(std::move(frame));
    }
    ~CallGuard() {
        for (const auto& v : m_.frame().variables) m_.drop(v.second.get(), Machine::elementsOf(v.second.get()));
        m_.frames_.pop_back();
    }
    CallGuard(const CallGuard&) = delete;
    CallGuard& operator=(const CallGuard&) = delete;
    // Takes a variable out of the frame as an output.
    ArrayPtr take(ArrayPtr& slot) {
        m_.drop(slot.get(), Machine::elementsOf(slot.get()));
        return std::move(slot);
    }

private:
    Machine& m_;
};

namespace {

// functionFile joins the name into a path, so names such as "a/b" or "../f" must fail here. The
// casts are needed because isalpha and isalnum are undefined for negative char values.
bool isIdentifier(const std::string& s) {
    if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s[0])) != 0)) return false;
    for (char c : s)
        if (std::isalnum(static_cast<unsigned char>(c)) == 0 && c != '_') return false;
    return true;
}

bool isFile(const std::string& path) {
    struct stat st = {};
    // A folder that happens to be called f.m does not count, so the search goes on to the next
    // place.
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::vector<std::string> readLines(const std::string& path, Pos pos) {
    std::ifstream in(path, std::ios::binary);
    if (!in) refuse(pos, "cannot read the function file " + excerpt(path));
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        // The file is opened in binary, so a line ending in CR LF still carries its CR after
        // getline.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // A UTF-8 byte order mark is dropped from the first line, the one read while lines is
        // still empty. A line shorter than three bytes just compares unequal.
        if (lines.empty() && line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);
        lines.push_back(std::move(line));
    }
    return lines;
}

}  // namespace

std::shared_ptr<FunctionFile> makeFunctionFile(Tree tree, const std::string& name) {
    auto file = std::make_shared<FunctionFile>();
    file->name = name;
    // The tree is moved to its final place before any pointer is taken, because functions and main
    // point into it. Pointers into the parameter would dangle after the return.
    file->tree = std::make_shared<const Tree>(std::move(tree));
    // emplace does not overwrite, so of two functions with the same name the first is kept.
    for (const Function& f : file->tree->functions) file->functions.emplace(f.name, &f);
    if (!file->tree->functions.empty()) file->main = &file->tree->functions.front();
    return file;
}

const FunctionFile* Machine::functionFile(const std::string& name) {
    const auto cached = files_.find(name);
    if (cached != files_.end()) return cached->second.get();
    std::shared_ptr<FunctionFile>& slot = files_[name];
    if (!isIdentifier(name)) return nullptr;
    for (const std::string& folder : functionFolders()) {
        const std::string path = folder + "/" + name + ".m";
        if (!isFile(path)) continue;
        const Pos at{static_cast<std::uint32_t>(frame().line), 1};
        Tree tree;
        try {
            tree = parseLines(readLines(path, at), 1, limits_.maxElements);
        } catch (const Refusal& r) {
            files_.erase(name);
            refuse(at, path + ", line " + std::to_string(r.pos.line) + ", column " + std::to_string(r.pos.column) +
                           ": " + r.reason);
        }
        if (tree.functions.empty() || !tree.top.empty()) {
            files_.erase(name);
            refuse(at, path + " is a script, not a function file; hxhost calls only function files");
        }
        slot = makeFunctionFile(std::move(tree), name);
        slot->path = path;
        return slot.get();
    }
    return nullptr;
}

// Functions of the running file come first, whichever place they have in it. Of a file found by
// name only main is handed out, so its other functions cannot be called from outside.
bool Machine::findUser(const std::string& name, UserFunction* out) {
    const FunctionFile* file = frame().file;
    if (file != nullptr) {
        const auto it = file->functions.find(name);
        if (it != file->functions.end()) {
            *out = UserFunction{file, it->second};
            return true;
        }
    }
    const FunctionFile* found = functionFile(name);
    if (found == nullptr) return false;
    *out = UserFunction{found, found->main};
    return true;
}

std::vector<std::string> Machine::functionFolders() const {
    std::vector<std::string> folders;
    if (!folder_.empty()) folders.push_back(folder_);
    folders.push_back(".");
    folders.insert(folders.end(), limits_.path.begin(), limits_.path.end());
    return folders;
}

const FunctionFile* Machine::userFunctionFile(const std::string& name, bool* local) {
    UserFunction f{};
    if (!findUser(name, &f)) return nullptr;
    // A call file's functions are all local to it; a function file's, all
    // but its own.
    *local = f.file == topFile_.get() || f.function != f.file->main;
    return f.file;
}

bool Machine::isUserFunction(const std::string& name) {
    UserFunction f{};
    return findUser(name, &f);
}

std::vector<Value> Machine::callNamed(const std::string& name, std::vector<Value> args, std::size_t nargout, Pos pos,
                                      const std::vector<Pos>& argPos, Budget& budget) {
    UserFunction user{};
    if (findUser(name, &user)) return callUser(user, std::move(args), nargout, pos);
    std::vector<Value> out;
    const FunctionEntry* f = findRuntimeFunction(name);
    if (f == nullptr) {
        if (const Builder* b = findBuilder(name)) {
            if (nargout > 1) refuse(pos, name + "(...) gives one output, not " + std::to_string(nargout));
            BuilderCall c{name, pos, args, argPos, budget, random_};
            out.push_back(callBuilder(*b, c));
            return out;
        }
        f = findFunction(name);
    }
    // One that gives no value still runs when a value is asked of it, as
    // in the host: its own error (error(...), argvet's) comes first.
    if (f != nullptr) {
        FunctionCall c{name, pos, args, args, argPos, f->maxOut == 0 ? 0 : nargout, budget, random_, *this, {}};
        hxshell::callFunction(*f, c);
        if (f->maxOut == 0 && nargout > 0) refuse(pos, name + "(...) gives no value; call it as a statement of its own");
        return std::move(c.out);
    }
    if (name == "argvet") {
        std::vector<ArrayPtr> arrays;
        for (Value& v : args) arrays.push_back(std::move(v.array));
        argvet(std::move(arrays), pos);
        if (nargout > 0) refuse(pos, "argvet(...) gives no value; call it as a statement of its own");
        return out;
    }
    if (name == "table" || name == "datetime" || name == "string")
        refuse(pos, "`" + name + "` is a class hxhost does not have: it has no table, datetime or string values");
    refuse(pos, "`" + excerpt(name) + "` is neither a variable nor a function hxhost knows");
}

std::vector<Value> Machine::callValue(const Array& function, std::vector<Value> args, std::size_t nargout, Pos pos,
                                      Budget& budget) {
    // The arguments' positions are taken before the arguments are moved.
    const std::vector<Pos> argPos(args.size(), pos);
    if (isHandle(function)) {
        if (isAnonymous(function)) return callLambda(function, std::move(args), nargout, pos);
        return callNamed(handleText(function), std::move(args), nargout, pos, argPos, budget);
    }
    if (function.storedClassId() == hxCHAR_CLASS) {
        const std::string name = formatArgument(valueOf(function.share()), pos, "the function's name");
        return callNamed(name, std::move(args), nargout, pos, argPos, budget);
    }
    refuse(pos, "a function handle or a function's name was expected, not a " + function.className());
}

namespace {

RunError callError(const char* id, std::string message, std::vector<StackLine> stack) {
    // The last field is recorded: false means nothing has been reported yet, so runTop sends an
    // error event for it.
    return RunError{id, std::move(message), std::move(stack), false};
}

}  // namespace

std::vector<Value> Machine::callUser(const UserFunction& f, std::vector<Value> args, std::size_t nargout, Pos pos) {
    // Once the call's frame is gone, what it made and did not hand out goes too.
    const std::uint64_t mark = handles_.mark();
    std::vector<Value> out;
    try {
        out = runUser(f, std::move(args), nargout, pos);
    } catch (...) {
        sweepHandles(mark, {});
        throw;
    }
    sweepHandles(mark, out);
    return out;
}

std::vector<Value> Machine::runUser(const UserFunction& f, std::vector<Value> args, std::size_t nargout, Pos pos) {
    enter(pos);
    const Function& fn = *f.function;
    const bool varargin = !fn.inputs.empty() && fn.inputs.back() == "varargin";
    const bool varargout = !fn.outputs.empty() && fn.outputs.back() == "varargout";
    const std::size_t fixedIn = fn.inputs.size() - (varargin ? 1 : 0);
    const std::size_t fixedOut = fn.outputs.size() - (varargout ? 1 : 0);
    if (args.size() > fixedIn && !varargin)
        throw callError("hxhost:tooManyInputs",
                        fn.name + " takes at most " + std::to_string(fixedIn) + (fixedIn == 1 ? " input" : " inputs") +
                            ", not " + std::to_string(args.size()),
                        stack());
    // One with no outputs at all runs first, and is refused when it returns.
    if (nargout > fixedOut && !varargout && fixedOut != 0)
        throw callError("hxhost:tooManyOutputs",
                        fn.name + " gives at most " + std::to_string(fixedOut) +
                            (fixedOut == 1 ? " output" : " outputs") + ", not " + std::to_string(nargout),
                        stack());
    auto frame = std::make_unique<Frame>();
    frame->file = f.file;
    frame->name = fn.name;
    frame->line = fn.pos.line;
    frame->nargin = args.size();
    frame->nargout = nargout;
    frame->isFunction = true;
    frame->function = &fn;
    for (std::size_t k = 0; k < args.size() && k < fixedIn; ++k)
        frame->variables[fn.inputs[k]] = std::move(args[k].array);
    if (varargin) {
        const std::size_t rest = args.size() > fixedIn ? args.size() - fixedIn : 0;
        ArrayPtr cell = newCell(Dims{1, rest}, pos);
        for (std::size_t k = 0; k < rest; ++k) cell->setCell(k, std::move(args[fixedIn + k].array));
        frame->variables["varargin"] = std::move(cell);
    }
    CallGuard guard(*this, std::move(frame));
    try {
        runBody(*this, *f.file->tree, fn.body);
    } catch (const Refusal&) {
        if (!refusalStackTaken_) {
            refusalStack_ = stack();
            refusalStackTaken_ = true;
        }
        throw;
    }
    std::vector<Value> out;
    Variables& vars = this->frame().variables;
    const std::size_t wanted = nargout == 0 ? 1 : nargout;
    for (std::size_t k = 0; k < wanted && k < fixedOut; ++k) {
        const auto it = vars.find(fn.outputs[k]);
        if (it != vars.end() && it->second) {
            out.push_back(valueOf(guard.take(it->second)));
            continue;
        }
        if (k < nargout)
            throw callError("hxhost:outputNotAssigned",
                            "the output " + fn.outputs[k] + " of " + fn.name + " was not assigned", stack());
        return out;
    }
    if (varargout && wanted > fixedOut) {
        const auto it = vars.find("varargout");
        const Array* cell = it == vars.end() ? nullptr : it->second.get();
        const std::size_t more = wanted - fixedOut;
        if (cell != nullptr && cell->storedClassId() != hxCELL_CLASS)
            throw callError("hxhost:varargoutNotCell", "varargout of " + fn.name + " must be a cell array", stack());
        const std::size_t have = cell == nullptr ? 0 : cell->numberOfElements();
        if (have < more && nargout > fixedOut)
            throw callError("hxhost:outputNotAssigned",
                            fn.name + " gave " + std::to_string(fixedOut + have) + " outputs, not " +
                                std::to_string(nargout),
                            stack());
        for (std::size_t k = 0; k < more && k < have; ++k) {
            const Array* e = cell->cellEntry(k);
            out.push_back(valueOf(e != nullptr ? e->share() : newNumeric(hxDOUBLE_CLASS, Dims{0, 0}, false, pos)));
        }
    }
    return out;
}

// Trees are cached by the handle's text, so a handle called in a loop is parsed once. A failed
// parse removes its entry again, or the next call would dereference a null slot.
const Tree& Machine::lambdaTree(const std::string& text, Pos pos) {
    std::shared_ptr<const Tree>& slot = lambdas_[text];
    if (!slot) {
        try {
            slot = std::make_shared<const Tree>(parseLines({text}, 1, limits_.maxElements));
        } catch (const Refusal& r) {
            lambdas_.erase(text);
            refuse(pos, "the anonymous function " + excerpt(text) + " cannot be read: " + r.reason);
        }
    }
    return *slot;
}

std::vector<Value> Machine::callLambda(const Array& handle, std::vector<Value> args, std::size_t nargout, Pos pos) {
    enter(pos);
    const std::string text = handleText(handle);
    const Tree& tree = lambdaTree(text, pos);
    const Node& n = tree.node(tree.statements[tree.top.front()].expr);
    const std::size_t params = n.count - 2;
    if (args.size() > params)
        throw callError("hxhost:tooManyInputs",
                        text + " takes at most " + std::to_string(params) + (params == 1 ? " input" : " inputs") +
                            ", not " + std::to_string(args.size()),
                        stack());
    auto frame = std::make_unique<Frame>();
    frame->file = this->frame().file;
    frame->name = text;
    frame->line = this->frame().line;
    for (const auto& c : handleCaptures(handle)) frame->variables[c.first] = c.second->share();
    for (std::size_t k = 0; k < args.size(); ++k)
        frame->variables[tree.text(tree.node(tree.kid(n, k + 1)))] = std::move(args[k].array);
    CallGuard guard(*this, std::move(frame));
    Budget budget(limits_.maxElements);
    budget.spend(live_, pos);
    Evaluator ev(tree, *this, budget);
    try {
        return ev.evalOutputs(tree.kid(n, n.count - 1), nargout);
    } catch (const Refusal&) {
        if (!refusalStackTaken_) {
            refusalStack_ = stack();
            refusalStackTaken_ = true;
        }
        throw;
    }
}

}  // namespace hxshell
