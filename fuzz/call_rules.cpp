// What every argvet call must keep, whatever its inputs: checked by both
// fuzzers on the outcome of each call they make.
#include "call_rules.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace fuzz_rules {

namespace {

using standin::Array;
using standin::Message;
using standin::Outcome;

// Depending on the warning state callAndCheck sets under this identifier, it comes back as a
// recorded warning or as the error that ended the call. checkOutcome tests the first case and
// checkError the second, both against the same text.
const char* const kNotFoundId = "tarvex:argvet:attributeNotFound";
const char* const kNotFoundText = "Failed to find attribute in list.";
const char* const kPositionId = "tarvex:argvet:positionLessThanOne";
const char* const kPositionText = "Argument position must be positive.";

// The mnemonic closes the error identifier and the description closes the message: for a function
// named f, expectedOdd gives "tarvex:f:expectedOdd" and a message ending " to be odd."
struct AttributeError {
    const char* mnemonic;
    const char* description;
};
// checkError accepts an attribute error only if its mnemonic is listed here, so a new attribute
// stage needs an entry or its reports abort the fuzzer.
const AttributeError kAttributeErrors[] = {
    {"expectedReal", "real"},
    {"expectedVector", "a vector"},
    {"expectedRow", "a row vector"},
    {"expectedColumn", "a column vector"},
    {"expectedScalar", "a scalar"},
    {"expected2D", "two-dimensional"},
    {"expectedNonsparse", "nonsparse"},
    {"expectedNonempty", "nonempty"},
    {"expectedInteger", "integer-valued"},
    {"expectedNonnegative", "nonnegative"},
    {"expectedPositive", "positive"},
    {"expectedNonNaN", "non-NaN"},
    {"expectedFinite", "finite"},
    {"expectedNonZero", "nonzero"},
    {"expectedEven", "even"},
    {"expectedOdd", "odd"},
};

// Borrowed pointers that let violated print the call without every check passing it along. They
// refer to objects owned by callAndCheck and its caller, so callAndCheck clears both once the
// checks are done.
const std::vector<const Array*>* gInputsForReport = nullptr;
const Outcome* gOutcomeForReport = nullptr;

// Sizes 2 and 3 print as the class name followed by [2x3]. Cells recurse, and a null entry prints
// as <empty slot>.
std::string describeArray(const Array* a, int depth) {
    if (a == nullptr) return "<empty slot>";
    std::string s = a->className() + "[";
    for (std::size_t i = 0; i < a->dims().size(); ++i) s += (i ? "x" : "") + std::to_string(a->dims()[i]);
    s += "]";
    // The argument rules test the stored class, so a difference from the reported class can
    // explain why a rule applied.
    if (a->storedClassId() != a->classId()) s += " stored=" + std::to_string(a->storedClassId());
    if (a->isSparse()) s += " sparse";
    if (a->isComplex()) s += " complex";
    if (a->classId() == hxCHAR_CLASS && hxGetRealValues(a->get()) != nullptr) {
        s += " '";
        const auto* p = static_cast<const char*>(hxGetRealValues(a->get()));
        s.append(p, a->numberOfElements());
        s += "'";
    }
    // Cells at depths 0 to 3 list their entries; one at depth 4 shows just its class and size,
    // which bounds the recursion.
    if (a->classId() == hxCELL_CLASS && depth < 4) {
        s += " {";
        for (std::size_t i = 0; i < a->numberOfElements(); ++i)
            s += (i ? ", " : "") + describeArray(a->cellEntry(i), depth + 1);
        s += "}";
    }
    return s;
}

// Works with either pointer still null, printing what is known. Inputs are numbered from 1, so the
// position, in[5], appears as 6.
[[noreturn]] void violated(const std::string& what) {
    const std::size_t count = gInputsForReport != nullptr ? gInputsForReport->size() : 0;
    std::fprintf(stderr, "\nrule broken: %s\ninputs (%zu):\n", what.c_str(), count);
    for (std::size_t i = 0; i < count; ++i)
        std::fprintf(stderr, "  %zu: %s\n", i + 1, describeArray((*gInputsForReport)[i], 0).c_str());
    if (gOutcomeForReport != nullptr) {
        const Outcome& o = *gOutcomeForReport;
        if (o.status == Outcome::Status::Error)
            std::fprintf(stderr, "error %s: %s\n", o.error.identifier.c_str(), o.error.message.c_str());
        else
            std::fprintf(stderr, "returned\n");
        for (const auto& w : o.warnings)
            std::fprintf(stderr, "warning %s: %s\n", w.identifier.c_str(), w.message.c_str());
    }
    std::abort();
}

// The text is built before ok is tested, so the expression passed as what must be valid even when
// the rule holds.
void require(bool ok, const std::string& what) {
    if (!ok) violated(what);
}

// A name as the host's copy gives it at this capacity: storage order, cut
// to capacity - 1, ending at an embedded NUL.
std::string copiedName(const Array& a, std::size_t capacity) {
    const auto* p = static_cast<const char*>(hxGetRealValues(a.get()));
    if (a.storedClassId() != hxCHAR_CLASS || p == nullptr) return std::string();
    // A 64-character name gives 63 characters at capacity 64 and all 64 at capacity 65. Without a
    // NUL, find returns npos and the substr below keeps everything.
    std::string s(p, std::min(a.numberOfElements(), capacity - 1));
    return s.substr(0, s.find('\0'));
}

std::string upper(std::string s) {
    // The cast matters because toupper is undefined for negative values other than EOF, and names
    // can hold bytes above 0x7F.
    for (char& ch : s) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return s;
}

bool startsWith(const std::string& s, const std::string& prefix) {
    return s.size() >= prefix.size() && s.compare(0, prefix.size(), prefix) == 0;
}

bool endsWith(const std::string& s, const std::string& suffix) {
    // The size test comes first because the subtraction would otherwise wrap for a short message
    // and compare would throw. A message cut before its suffix simply yields false.
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

struct ArgumentError {
    const char* identifier;
    const char* text;
};

// The first test of the six-input form that these inputs fail, or null.
const ArgumentError* firstArgumentError(const std::vector<const Array*>& in) {
    static const ArgumentError errors[] = {
        {"tarvex:argvet:numInputs", "ARGVET requires six input arguments."},
        {"tarvex:argvet:badClassList", "CLASSES must be a cell array."},
        {"tarvex:argvet:badAttributeList", "ATTRIBUTES must be a cell array."},
        {"tarvex:argvet:badFunctionName", "FUNCTION_NAME must be a string."},
        {"tarvex:argvet:badVariableName", "VARIABLE_NAME must be a string."},
        {"tarvex:argvet:badArgPosition", "ARGUMENT_POSITION must be a numeric scalar or empty."},
    };
    // The count comes first because the later tests index up to in[5]. The order is part of the
    // rule: when both CLASSES and FUNCTION_NAME are wrong, badClassList is the error expected.
    if (in.size() != 6) return &errors[0];
    if (in[1]->storedClassId() != hxCELL_CLASS) return &errors[1];
    if (in[2]->storedClassId() != hxCELL_CLASS) return &errors[2];
    if (in[3]->storedClassId() != hxCHAR_CLASS) return &errors[3];
    if (in[4]->storedClassId() != hxCHAR_CLASS) return &errors[4];
    // An array without elements passes, since an empty position is allowed; two or more elements
    // fail.
    if (!hxHasNumericClass(in[5]->get()) || in[5]->numberOfElements() > 1) return &errors[5];
    return nullptr;
}

// A report about A may be raised only when the position would spell.
void requirePositionSpells(const Array& position) {
    // Emptiness is tested first, so the scalar is read just from a position that has one. 0.5 and
    // NaN both fail the comparison and count as below one.
    require(hxIsEmpty(position.get()) || hxGetScalar(position.get()) >= 1.0,
            "a report was raised where the position is below one");
}

// Runs after firstArgumentError has returned null, so there are six inputs and in[3] stores text.
// The two fixed identifiers are tried first, then those built from the function name.
void checkError(const CallSetup& setup, const std::vector<const Array*>& in, const Outcome& o) {
    const Message& e = o.error;
    require(!e.message.empty(), "the error message is empty");
    if (e.identifier == kPositionId) {
        require(e.message == kPositionText, "the position error's text differs");
        // Written as a negated >= so that NaN, which fails every ordered comparison, also
        // justifies the position error.
        require(!hxIsEmpty(in[5]->get()) && !(hxGetScalar(in[5]->get()) >= 1.0),
                "the position error was raised for a position of one or more");
        return;
    }
    if (e.identifier == kNotFoundId) {
        require(setup.attributeWarning == standin::WarningState::Error,
                "attributeNotFound raised as an error while the warning was not made one");
        require(e.message == kNotFoundText, "the unrecognised-attribute text differs");
        return;
    }
    // Class-mismatch reports carry at most 63 characters of the function name and attribute
    // reports at most 64, so a 64-character name appears in two lengths.
    const std::string fn63 = copiedName(*in[3], 64);
    const std::string fn64 = copiedName(*in[3], 65);
    if (e.identifier == "tarvex:" + fn63 + ":invalidType") {
        requirePositionSpells(*in[5]);
        require(startsWith(e.message, "Function " + upper(fn63) + " expected its "),
                "the class-mismatch message does not start with the upper-cased function name");
        std::string cls = in[0]->className();
        // The class name is expected up to its first NUL or 64 characters, whichever comes first.
        // With no NUL, npos is the larger value and 64 applies; substr clamps shorter names.
        cls = cls.substr(0, std::min<std::size_t>(cls.find('\0'), 64));
        // This is the last part of the message, so finding it whole shows that nothing was cut off
        // the end.
        require(endsWith(e.message, "\n\nInstead its type was " + cls + "."),
                "the class-mismatch message is cut or does not end with A's class");
        return;
    }
    for (const AttributeError& a : kAttributeErrors) {
        // The whole identifier is compared and the mnemonics differ, so at most one entry matches;
        // falling out of the loop means the identifier is unknown.
        if (e.identifier != "tarvex:" + fn64 + ":" + a.mnemonic) continue;
        requirePositionSpells(*in[5]);
        require(startsWith(e.message, "Function " + upper(fn64) + " expected "),
                "the attribute message does not start with the upper-cased function name");
        require(endsWith(e.message, std::string(" to be ") + a.description + "."),
                "the attribute message is cut or names another attribute");
        return;
    }
    violated("the error identifier is none of the allowed forms");
}

// Rules that hold for any outcome come first, then the notice, then malformed arguments, and last
// the attribute warnings and A's error. Each stage relies on the earlier ones having passed.
void checkOutcome(const CallSetup& setup, const std::vector<const Array*>& in, const Outcome& o) {
    // Set before the first rule so that a report of any breach includes the outcome.
    gOutcomeForReport = &o;
    require(!o.outputsSet, "an output slot was set");
    require(!o.inputsChanged, "an input changed");
    require(o.status == Outcome::Status::Returned || o.status == Outcome::Status::Error, "unknown status");

    // Checked ahead of the arguments because the notice must end even a malformed call, leaving no
    // argument error to expect.
    if (setup.noticeIsError) {
        require(o.status == Outcome::Status::Error && o.error.identifier == standin::kRemovalNoticeId,
                "the removal notice made an error did not end the call");
        require(o.warnings.empty(), "a warning was recorded although the notice ended the call");
        return;
    }
    require(!o.warnings.empty() && o.warnings.front().identifier == standin::kRemovalNoticeId,
            "the removal notice is not the first warning");
    require(!o.warnings.front().message.empty(), "the removal notice is empty");

    const ArgumentError* argumentError = firstArgumentError(in);
    // Cannot wrap, because an empty warning list has already aborted above. Three recorded
    // warnings give 2 here.
    const std::size_t later = o.warnings.size() - 1;
    // Argument errors must come before any attribute is looked up, hence no second warning.
    if (argumentError != nullptr) {
        require(later == 0, "a warning after the notice on a malformed call");
        require(o.status == Outcome::Status::Error && o.error.identifier == argumentError->identifier,
                std::string("expected ") + argumentError->identifier);
        require(o.error.message == argumentError->text, "the argument error's text differs");
        return;
    }
    for (std::size_t i = 1; i < o.warnings.size(); ++i) {
        require(o.warnings[i].identifier == kNotFoundId, "a warning other than attributeNotFound");
        require(o.warnings[i].message == kNotFoundText, "the unrecognised-attribute text differs");
    }
    require(setup.attributeWarning == standin::WarningState::On || later == 0,
            "attributeNotFound recorded while it was off or an error");
    // Each entry may warn at most once, so a cell of three attributes allows up to three warnings
    // after the notice.
    require(later <= in[2]->numberOfElements(), "more attributeNotFound warnings than ATTRIBUTES entries");
    // A call that returned needs nothing more: whether A ought to have passed is not judged here.
    if (o.status == Outcome::Status::Error) checkError(setup, in, o);
}

}  // namespace

const char* pluginPath() {
    // ARGVET_FUZZ_PLUGIN points the fuzzers at another build of the plug-in.
    const char* path = std::getenv("ARGVET_FUZZ_PLUGIN");
    return path != nullptr ? path : ARGVET_PLUGIN_PATH;
}

// The static is initialised on the first call and kept until exit. A failed load aborts, so the
// dereference below has a plug-in to refer to.
const standin::Plugin& plugin() {
    static std::unique_ptr<standin::Plugin> loaded = [] {
        std::string error;
        auto p = standin::Plugin::open(pluginPath(), &error);
        if (!p) {
            std::fprintf(stderr, "fuzzer: %s\n", error.c_str());
            std::abort();
        }
        return p;
    }();
    return *loaded;
}

Outcome callAndCheck(const CallSetup& setup, const std::vector<const Array*>& inputs) {
    // Starts from the default states so that nothing set for an earlier input affects this call.
    standin::resetWarningStates();
    standin::setStringCopyMode(setup.poison ? standin::StringCopyMode::Poison : standin::StringCopyMode::Standard);
    standin::setWarningState(kNotFoundId, setup.attributeWarning);
    if (setup.noticeIsError) standin::setWarningState(standin::kRemovalNoticeId, standin::WarningState::Error);

    standin::CallOptions options;
    options.outputCount = setup.outputCount;
    Outcome outcome = plugin().call(inputs, options);

    // The host is restored before the rules run, and the outcome is already a separate value, so
    // the checks do not depend on the setup.
    standin::resetWarningStates();
    standin::setStringCopyMode(standin::StringCopyMode::Standard);
    gInputsForReport = &inputs;
    checkOutcome(setup, inputs, outcome);
    gInputsForReport = nullptr;
    gOutcomeForReport = nullptr;
    return outcome;
}

}  // namespace fuzz_rules
