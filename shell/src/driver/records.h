// The two output forms of what a statement did: JSON records (docs/json.md)
// and the human form, the host's own way of showing warnings and errors,
// with the shell's hints after them.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "run/interpreter.h"
#include "standin/host.h"

namespace hxshell {

// An ATTRIBUTES entry that drew the attributeNotFound warning (or error).
struct Hint {
    std::size_t index = 0;  // 1-based, in ATTRIBUTES
    bool isText = true;     // false: not a char array, or an empty slot
    std::string entry;      // as the plug-in compared it
    std::string nearest;    // the attribute meant, or "" when none is near
};

// One hint per attributeNotFound message of outcome, in order: the plug-in
// walks ATTRIBUTES in order and warns once for each unknown entry.
std::vector<Hint> attributeHints(const std::vector<standin::ArrayPtr>& arguments, const standin::Outcome& outcome);

// JSON records, without the line break. An error that a try will catch
// says so (caught); one that nothing catches carries its stack.
std::string outcomeJson(const standin::Outcome& outcome, std::size_t line = 1, const std::vector<Hint>& hints = {},
                        bool caught = false, const std::vector<StackLine>& stack = {});
std::string invalidJson(const std::string& reason, std::size_t line = 1, std::size_t column = 0,
                        const std::vector<StackLine>& stack = {});
std::string shownJson(const Event& shown);
// An error of the program's own (error(...), assert) that nothing caught.
std::string errorJson(const standin::Message& error, std::size_t line, const std::vector<StackLine>& stack);
std::string printedJson(const std::string& text, std::size_t line);
std::string warningJson(const standin::Message& warning, std::size_t line);
std::string stoppedJson(const std::string& reason, std::size_t line);

// "Error in NAME (line N)" for each frame, innermost first.
std::string stackText(const std::vector<StackLine>& stack);

// "hxhost: 'Real' is not an attribute name; did you mean 'real'?"
std::string hintText(const Hint& hint);

// The human form of calls. The removal notice may be shown only the first
// time and counted after that.
class HumanForm {
public:
    HumanForm(bool quiet, bool countNotice) : quiet_(quiet), countNotice_(countNotice) {}
    // A caught error is not shown, as the host shows none.
    std::string outcome(const standin::Outcome& outcome, const std::vector<Hint>& hints, bool caught = false,
                        const std::vector<StackLine>& stack = {});
    // The line that tells how often the notice was not shown, or "".
    std::string noticeCount() const;

private:
    bool quiet_;
    bool countNotice_;
    bool noticeShown_ = false;
    std::size_t noticeHidden_ = 0;
};

}  // namespace hxshell
