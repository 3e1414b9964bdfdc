// What the benchmark files share: the loaded plug-in, one argvet call's
// inputs, and the facts about each registered benchmark that the closing
// table needs (which check, class and size a name stands for).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "standin/array.h"
#include "standin/host.h"

namespace bench {

const standin::Plugin& plugin();

// The six inputs of one call; CLASSES and ATTRIBUTES given as texts.
struct Call {
    standin::ArrayPtr classes, attributes, functionName, variableName, position;
    std::vector<const standin::Array*> inputs(const standin::Array& a) const;
};
Call makeCall(const std::vector<std::string>& classes, const std::vector<std::string>& attributes);

// The host's per-call work is not what is measured: inputs are not
// compared before and after.
inline standin::CallOptions fastCall() {
    standin::CallOptions o;
    o.verifyInputs = false;
    return o;
}

enum class RowKind {
    Reference,  // streaming read of the same bytes, in one of its forms
    Peer,       // the same check written with Eigen, on the same bytes
    FullScan,   // passing array through the plug-in: every element read
    LoopOnly,   // the element loop called directly, without the call around it
    EarlyExit,  // deciding element at index 0
    PerCall,
    Alloc,
};

struct RowInfo {
    RowKind kind;
    std::string check;      // attribute name, or what the row is (a read's form)
    std::string className;
    std::size_t bytes = 0;  // of the element block
    std::size_t n = 0;      // elements
    std::string member;     // the loop member that ran it (full scans, loops)
};

void describeRow(const std::string& benchmarkName, const RowInfo& info);
const RowInfo* rowInfo(const std::string& benchmarkName);

// --smoke: every benchmark runs a few iterations only, to check outcomes.
bool smokeRun();

// A 1-by-n array of a class with element blocks, every element v.
standin::ArrayPtr makeFilled(hxClassID id, std::size_t n, double v);

// Registration, one file each.
void registerElementBenchmarks();
void registerCallBenchmarks();

// A size in bytes as the table shows it ("32 KiB", "800 MB").
std::string sizeText(std::size_t bytes);

}  // namespace bench
