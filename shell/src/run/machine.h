// The running program: the frames of the calls in progress (the top level
// first, each call's workspace on one list), the functions it can reach,
// and what every statement shares: the limits, the generator, the clock,
// the driver's sink. Statements (executor.cpp) and expressions
// (evaluator.cpp) run against it.
#pragma once

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "language/syntax.h"
#include "library/functions.h"
#include "run/errors.h"
#include "run/handle_objects.h"
#include "run/interpreter.h"
#include "values/value.h"

namespace hxshell {

using Variables = std::map<std::string, ArrayPtr>;

// The calls may nest this deep; one more is an error, never a crash.
constexpr std::size_t kMaxCallDepth = 256;
// The error a call past that depth, or past the stack's room, raises.
constexpr const char* kRecursionIdentifier = "hxhost:recursionLimit";

// The functions of one file: a call file's definitions after its
// statements, or a function file's (the first is the file's own function,
// the rest are visible only inside the file).
struct FunctionFile {
    std::string name;  // what mfilename gives: the file's name without its folder and extension
    std::string path;  // where it was read from; "-" for standard input
    std::shared_ptr<const Tree> tree;
    std::map<std::string, const Function*> functions;
    const Function* main = nullptr;  // a function file's own function
};

// A file's parsed functions, looked up by name.
std::shared_ptr<FunctionFile> makeFunctionFile(Tree tree, const std::string& name);

struct Frame {
    Variables variables;
    const FunctionFile* file = nullptr;     // whose functions names reach
    std::string name;                       // as an error's stack names it
    std::size_t line = 0;                   // of the statement running
    std::size_t nargin = 0;
    std::size_t nargout = 0;
    bool isFunction = false;                // nargin and nargout hold
    const Function* function = nullptr;     // the user's function running, if any
    // The persistent variables declared here: they live in the machine's
    // store under persistentKey, and names reach them there.
    std::string persistentKey;
    std::set<std::string> persistent;
};

class Machine : public Runtime {
public:
    explicit Machine(const Limits& limits);
    ~Machine() override;

    // The driver's sink for what happens; set for each fed group.
    void setSink(const EventSink* sink) { sink_ = sink; }
    // Reports e; a sink that asks to stop halts the run.
    void report(const Event& e);
    // The top-level statement running, whose line every record carries.
    void setTopLine(std::size_t line) { topLine_ = line; }
    std::size_t topLine() const { return topLine_; }

    Frame& frame() { return *frames_.back(); }
    std::size_t depth() const { return frames_.size(); }
    // A variable to read: its storage, shared by whatever reads it.
    const ArrayPtr* variable(const std::string& name);
    // A variable to assign into part of; changedVariable must follow.
    ArrayPtr* variableSlot(const std::string& name);
    void setVariable(const std::string& name, ArrayPtr value, Pos pos);
    // A variable assigned into, which held before elements and now holds
    // now: its storage changed in place, or new storage. shared: the storage
    // it held, when that was shared (and kept alive by the caller).
    void changedVariable(const Array* shared, std::size_t before, const Array* now, Pos pos);
    // clear NAMES (none: all) in the running frame; a name of a function
    // also forgets its persistent variables, and "functions" every one's.
    void clearVariables(const std::vector<std::string>& names);
    // persistent NAMES in the running function: each [] until first set.
    void declarePersistent(const std::vector<std::string>& names, Pos pos);
    // Forgets the persistent variables of the function, or of the functions
    // of the file, of that name ("" every function's).
    void clearPersistent(const std::string& fileName);
    // The objects that handle values (inputParser) refer to.
    HandleObjects& handleObjects() { return handles_; }
    // As a user function's call ends: frees what it made and did not hand
    // out (HandleObjects::sweep), out being its outputs. Never throws: what
    // cannot be swept now stays.
    void sweepHandles(std::uint64_t mark, const std::vector<Value>& out) noexcept;
    // The plug-in's file, as `which argvet` names it ("" unknown).
    const std::string& pluginFile() const { return limits_.pluginFile; }
    // Elements held by a value, entries and fields included.
    static std::size_t elementsOf(const Array* a);
    // What a new statement may still build: every frame's variables count,
    // storage that several variables share once.
    std::size_t liveElements() const { return live_; }
    const Limits& limits() const { return limits_; }
    Random& random() { return random_; }

    // The call file's folder (searched first for function files) and its
    // functions; none for a call given as an argument or at the prompt.
    void setCallFile(const std::string& folder, std::shared_ptr<FunctionFile> file);
    FunctionFile& topFile() { return *topFile_; }

    // name(args...) for a name that is not a variable: a function of the
    // running file, a function file on the path, a runtime function, a
    // builder, a library function; argvet runs the plug-in.
    std::vector<Value> callNamed(const std::string& name, std::vector<Value> args, std::size_t nargout, Pos pos,
                                 const std::vector<Pos>& argPos, Budget& budget);
    // A function of the running file's or a function file on the path.
    bool isUserFunction(const std::string& name);
    // Where a user's function of that name comes from: the file that
    // defines it (null for none), and whether it is the running file's own.
    const FunctionFile* userFunctionFile(const std::string& name, bool* local);
    // The folders searched for function files, in order.
    std::vector<std::string> functionFolders() const;
    // Statements come from the prompt (clc clears the screen).
    bool atPrompt() const { return limits_.timeoutEachGroup; }
    // A handle or a function's name, called.
    std::vector<Value> callValue(const Array& function, std::vector<Value> args, std::size_t nargout, Pos pos,
                                 Budget& budget);
    // The plug-in, through the driver; an error it raises is thrown.
    void argvet(std::vector<ArrayPtr> arguments, Pos pos);

    // Runtime.
    void print(const std::string& text) override;
    std::vector<Value> callFunction(const Array& function, std::vector<Value> args, std::size_t nargout,
                                    Pos pos) override;

    // Where the C++ stack stands as a group starts to run: calls past the
    // stack's room from here are an error.
    void setStackBase();
    // The timeout counts from now.
    void restartClock();
    // Checked at each loop iteration and call: the timeout and Ctrl-C.
    void tick() {
        if (timed_ || *interrupt_ != 0) checkClock();
    }
    // Before each call: the clock, the depth, the stack's room.
    void enter(Pos pos);
    // The stack of the frames running, innermost first.
    std::vector<StackLine> stack() const;
    // try bodies running, in any frame: an error raised now will be caught.
    std::size_t& tries() { return tries_; }
    // The stack taken where an uncaught refusal left its innermost function.
    std::vector<StackLine>& refusalStack() { return refusalStack_; }
    bool& refusalStackTaken() { return refusalStackTaken_; }

    // What lasterr and lastwarn give.
    std::string lastError;
    standin::Message lastWarning;
    // A warning of the user's program, through the host's warning states.
    void warn(const std::string& identifier, const std::string& message, Pos pos) override;
    // The tree of an anonymous function's text, parsed once.
    const Tree& lambdaTree(const std::string& text, Pos pos);

private:
    friend class CallGuard;
    struct UserFunction {
        const FunctionFile* file;
        const Function* function;
    };
    bool findUser(const std::string& name, UserFunction* out);
    const FunctionFile* functionFile(const std::string& name);
    std::vector<Value> callUser(const UserFunction& f, std::vector<Value> args, std::size_t nargout, Pos pos);
    std::vector<Value> runUser(const UserFunction& f, std::vector<Value> args, std::size_t nargout, Pos pos);
    std::vector<Value> callLambda(const Array& handle, std::vector<Value> args, std::size_t nargout, Pos pos);
    void checkClock();


    Limits limits_;
    Random random_;
    const EventSink* sink_ = nullptr;
    std::size_t topLine_ = 0;
    std::vector<std::unique_ptr<Frame>> frames_;
    // Storage is counted in live_ while a variable of any frame holds it;
    // the storage keeps the count of those variables (Array::names).
    void hold(const Array* a);
    void drop(const Array* a, std::size_t held);
    std::size_t live_ = 0;
    std::size_t liveLimit_;  // what all variables may hold together
    std::string folder_;
    std::shared_ptr<FunctionFile> topFile_;
    std::map<std::string, std::shared_ptr<FunctionFile>> files_;  // null: no such file
    std::map<std::string, std::shared_ptr<const Tree>> lambdas_;
    // Persistent variables by function (file and name), then by name.
    std::map<std::string, Variables> persistents_;
    HandleObjects handles_;
    std::int64_t deadline_ = 0;  // of the coarse monotonic clock, in nanoseconds
    bool timed_ = false;
    const volatile std::sig_atomic_t* interrupt_;
    std::size_t tries_ = 0;
    std::vector<StackLine> refusalStack_;
    bool refusalStackTaken_ = false;
    char* stackBase_ = nullptr;
    std::size_t stackRoom_ = 0;
};

}  // namespace hxshell
