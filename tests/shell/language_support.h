// Runs lines of the call language through a fresh interpreter and keeps
// what it reported, for the language's tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "run/interpreter.h"
#include "standin/array.h"

namespace language_test {

struct Report {
    hxshell::Event::Kind kind;
    std::size_t line = 0;
    // Show: the display; Refused: "column C: reason"; Print: the text;
    // Error, Warning: "identifier: message"; Stopped: the reason.
    std::string text;
    std::string name;                              // Show
    standin::ArrayPtr value;                       // Show: a copy of the value
    std::vector<standin::ArrayPtr> arguments;      // Call
    std::size_t refusedLine = 0;
};

inline std::vector<Report> run(const std::vector<std::string>& lines, hxshell::Limits limits = {}) {
    hxshell::Interpreter interpreter(limits);
    std::vector<Report> reports;
    const hxshell::EventSink sink = [&](const hxshell::Event& e) {
        Report r{e.kind, e.line, {}, {}, nullptr, {}, 0};
        if (e.kind == hxshell::Event::Kind::Show) {
            r.text = e.text;
            r.name = e.name;
            if (e.value != nullptr) r.value = e.value->clone();
        } else if (e.kind == hxshell::Event::Kind::Refused) {
            r.text = "column " + std::to_string(e.column) + ": " + e.reason;
            r.refusedLine = e.refusedLine;
        } else if (e.kind == hxshell::Event::Kind::Print || e.kind == hxshell::Event::Kind::Stopped) {
            r.text = e.kind == hxshell::Event::Kind::Print ? e.text : e.reason;
        } else if (e.kind == hxshell::Event::Kind::Error || e.kind == hxshell::Event::Kind::Warning) {
            r.text = e.message.identifier + ": " + e.message.message;
        } else {
            for (const auto& a : e.arguments) r.arguments.push_back(a->clone());
        }
        reports.push_back(std::move(r));
        return true;
    };
    for (std::size_t i = 0; i < lines.size(); ++i) interpreter.feedLine(lines[i], i + 1, sink);
    interpreter.finish(sink);
    return reports;
}

// One line: "accepted" when nothing of it was refused, else "column C: reason".
inline std::string refusalOf(const std::string& line, hxshell::Limits limits = {}) {
    for (const Report& r : run({line}, limits))
        if (r.kind == hxshell::Event::Kind::Refused) return r.text;
    return "accepted";
}

struct Built {
    standin::ArrayPtr array;  // the first argument, when built
    std::string reason;       // else the refusal
};

// argvet(TEXT)'s first argument, as the shell hands it to the plug-in.
inline Built buildArgument(const std::string& text, std::size_t maxElements = hxshell::kDefaultMaxElements) {
    hxshell::Limits limits;
    limits.maxElements = maxElements;
    std::vector<Report> reports = run({"argvet(" + text + ")"}, limits);
    if (reports.size() != 1) return {nullptr, "not one event"};
    Report& r = reports.front();
    if (r.kind == hxshell::Event::Kind::Refused) return {nullptr, r.text};
    if (r.kind != hxshell::Event::Kind::Call || r.arguments.empty()) return {nullptr, "no argument"};
    return {std::move(r.arguments.front()), ""};
}

// The value of one expression, as a bare statement shows it.
inline Built valueOf(const std::vector<std::string>& lines, hxshell::Limits limits = {}) {
    std::vector<Report> reports = run(lines, limits);
    for (Report& r : reports)
        if (r.kind == hxshell::Event::Kind::Refused) return {nullptr, r.text};
    if (reports.empty() || !reports.back().value) return {nullptr, "nothing shown"};
    return {std::move(reports.back().value), ""};
}

template <class T>
std::vector<double> asDoubles(const void* block, std::size_t n) {
    std::vector<double> out;
    for (std::size_t i = 0; i < n; ++i) out.push_back(static_cast<double>(static_cast<const T*>(block)[i]));
    return out;
}

// A block's elements as doubles, in storage order; empty when absent.
inline std::vector<double> blockValues(standin::Array& a, bool imaginary) {
    const void* b = imaginary ? a.imagData() : a.realData();
    const std::size_t n = a.storedCount();
    if (b == nullptr || n == 0) return {};
    switch (a.classId()) {
        case hxDOUBLE_CLASS: return asDoubles<double>(b, n);
        case hxSINGLE_CLASS: return asDoubles<float>(b, n);
        case hxINT8_CLASS: return asDoubles<std::int8_t>(b, n);
        case hxUINT8_CLASS: return asDoubles<std::uint8_t>(b, n);
        case hxINT16_CLASS: return asDoubles<std::int16_t>(b, n);
        case hxUINT16_CLASS: return asDoubles<std::uint16_t>(b, n);
        case hxINT32_CLASS: return asDoubles<std::int32_t>(b, n);
        case hxUINT32_CLASS: return asDoubles<std::uint32_t>(b, n);
        case hxINT64_CLASS: return asDoubles<std::int64_t>(b, n);
        case hxUINT64_CLASS: return asDoubles<std::uint64_t>(b, n);
        case hxLOGICAL_CLASS:
        case hxCHAR_CLASS: return asDoubles<std::uint8_t>(b, n);
        default: return {};
    }
}

}  // namespace language_test
