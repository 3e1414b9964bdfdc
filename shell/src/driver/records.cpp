// Record shapes and the human form. Every JSON record starts with its status
// so a reader may dispatch on the first field.
#include "driver/records.h"

#include "driver/json.h"
#include "driver/lists.h"

namespace hxshell {

namespace {

// As the plug-in copies a name: 63 characters, ending at a NUL.
constexpr std::size_t kAttributeNameCapacity = 64;

// The caller passes the 1-based index. An empty slot or an entry that is not a char array returns
// early, with entry and nearest left empty.
Hint hintFor(const standin::Array* entry, std::size_t index) {
    Hint h;
    h.index = index;
    if (entry == nullptr || entry->storedClassId() != hxCHAR_CLASS) {
        h.isText = false;
        return h;
    }
    // The host's own copy, as the plug-in reads the entry.
    char name[kAttributeNameCapacity];
    // The buffer size cuts a longer text, so the hint names and looks up the shortened form, not
    // what the user typed in full.
    hxGetString_730(entry->get(), name, sizeof name);
    h.entry = name;
    h.nearest = nearestName(h.entry, attributeNames());
    return h;
}

// The comparison is exact and case-sensitive, so 'Real' does not match 'real'. An entry that is
// not text counts as unknown and therefore gets a hint.
bool isAttributeName(const Hint& h) {
    if (!h.isText) return false;
    for (const AttributeInfo& a : kAttributes)
        if (h.entry == a.name) return true;
    return false;
}

// Leaves the object open: the caller adds its own fields and must call endObject before taking the
// text.
void beginRecord(JsonWriter& w, const char* status, std::size_t line) {
    w.beginObject();
    w.key("status");
    w.string(status);
    w.key("version");
    w.number(kJsonVersion);
    w.key("line");
    w.number(line);
}

// Writes a bare object, so the caller must first write a key or be inside an array.
void writeMessage(JsonWriter& w, const standin::Message& m) {
    w.beginObject();
    w.key("identifier");
    w.string(m.identifier);
    w.key("message");
    w.string(m.message);
    w.endObject();
}

}  // namespace

// Messages are matched to entries by counting: it counts the attributeNotFound messages, then
// collects that many unknown entries from the front of the list. With two such messages and
// {'real', 'Real', 5}, the hints carry the indexes 2 and 3.
std::vector<Hint> attributeHints(const std::vector<standin::ArrayPtr>& arguments, const standin::Outcome& outcome) {
    std::size_t wanted = 0;
    for (const standin::Message& m : outcome.warnings)
        if (m.identifier == kAttributeNotFoundId) ++wanted;
    if (outcome.status == standin::Outcome::Status::Error && outcome.error.identifier == kAttributeNotFoundId) ++wanted;
    std::vector<Hint> hints;
    // ATTRIBUTES is the third argument. The order of the tests matters: the count guards the
    // access, and the null test guards the class query.
    if (wanted == 0 || arguments.size() < 3 || !arguments[2] || arguments[2]->storedClassId() != hxCELL_CLASS)
        return hints;
    const standin::Array& list = *arguments[2];
    // Stopping at the wanted number matters when an error ends the plug-in's walk: unknown entries
    // after that one drew no message and must get no hint.
    for (std::size_t i = 0; i < list.numberOfElements() && hints.size() < wanted; ++i) {
        Hint h = hintFor(list.cellEntry(i), i + 1);
        if (!isAttributeName(h)) hints.push_back(std::move(h));
    }
    return hints;
}

namespace {

// Writes the key too, unlike writeMessage, and gives an empty array for an empty stack.
void writeStack(JsonWriter& w, const std::vector<StackLine>& stack) {
    w.key("stack");
    w.beginArray();
    for (const StackLine& f : stack) {
        w.beginObject();
        w.key("name");
        w.string(f.name);
        w.key("line");
        w.number(f.line);
        w.endObject();
    }
    w.endArray();
}

}  // namespace

// The warnings array is present even when empty, while hints appears only when there are some. An
// outcome that is not an error ignores both caught and stack.
std::string outcomeJson(const standin::Outcome& outcome, std::size_t line, const std::vector<Hint>& hints,
                        bool caught, const std::vector<StackLine>& stack) {
    JsonWriter w;
    const bool error = outcome.status == standin::Outcome::Status::Error;
    beginRecord(w, error ? "error" : "returned", line);
    if (error) {
        w.key("error");
        writeMessage(w, outcome.error);
    }
    w.key("warnings");
    w.beginArray();
    for (const standin::Message& m : outcome.warnings) writeMessage(w, m);
    w.endArray();
    if (!hints.empty()) {
        w.key("hints");
        w.beginArray();
        for (const Hint& h : hints) {
            w.beginObject();
            w.key("index");
            w.number(h.index);
            w.key("entry");
            // null marks an entry that is not text, which keeps it apart from an empty text,
            // written as "". For nearest, null means that no name was close enough.
            if (h.isText)
                w.string(h.entry);
            else
                w.null();
            w.key("nearest");
            if (h.nearest.empty())
                w.null();
            else
                w.string(h.nearest);
            w.endObject();
        }
        w.endArray();
    }
    // An error record has either caught or stack, never both, and caught is left out rather than
    // written as false.
    if (error && caught) {
        w.key("caught");
        w.boolean(true);
    } else if (error) {
        writeStack(w, stack);
    }
    w.endObject();
    return w.text();
}

std::string invalidJson(const std::string& reason, std::size_t line, std::size_t column,
                        const std::vector<StackLine>& stack) {
    JsonWriter w;
    beginRecord(w, "invalid", line);
    w.key("column");
    w.number(column);
    w.key("reason");
    w.string(reason);
    // Unlike in the error records, an empty stack is left out here.
    if (!stack.empty()) writeStack(w, stack);
    w.endObject();
    return w.text();
}

std::string errorJson(const standin::Message& error, std::size_t line, const std::vector<StackLine>& stack) {
    JsonWriter w;
    beginRecord(w, "error", line);
    w.key("error");
    writeMessage(w, error);
    // Kept, though empty, so that this record has the same fields as an uncaught error from
    // outcomeJson without hints.
    w.key("warnings");
    w.beginArray();
    w.endArray();
    writeStack(w, stack);
    w.endObject();
    return w.text();
}

std::string printedJson(const std::string& text, std::size_t line) {
    JsonWriter w;
    beginRecord(w, "printed", line);
    w.key("text");
    w.string(text);
    w.endObject();
    return w.text();
}

std::string warningJson(const standin::Message& warning, std::size_t line) {
    JsonWriter w;
    beginRecord(w, "warning", line);
    w.key("warning");
    writeMessage(w, warning);
    w.endObject();
    return w.text();
}

std::string stoppedJson(const std::string& reason, std::size_t line) {
    JsonWriter w;
    beginRecord(w, "stopped", line);
    w.key("reason");
    w.string(reason);
    w.endObject();
    return w.text();
}

// A run of identical frames (a recursion) shows once, with its count, as
// Python's traceback shows one; the JSON form keeps every frame.
std::string stackText(const std::vector<StackLine>& stack) {
    std::string s;
    for (std::size_t k = 0; k < stack.size();) {
        const StackLine& f = stack[k];
        std::size_t run = 1;
        while (k + run < stack.size() && stack[k + run].name == f.name && stack[k + run].line == f.line) ++run;
        s += "Error in " + f.name + " (line " + std::to_string(f.line) + ")\n";
        if (run > 1)
            s += "  [the line above repeated " + std::to_string(run - 1) + (run == 2 ? " more time]\n" : " more times]\n");
        k += run;
    }
    return s;
}

std::string shownJson(const Event& shown) {
    JsonWriter w;
    beginRecord(w, "shown", shown.line);
    w.key("name");
    w.string(shown.name);
    // Without a value, the record has only its name and text, and no class or size.
    if (shown.value != nullptr) {
        w.key("class");
        w.string(shown.value->className());
        w.key("size");
        w.beginArray();
        for (std::size_t d : shown.value->dims()) w.number(d);
        w.endArray();
    }
    w.key("text");
    w.string(shown.text);
    w.endObject();
    return w.text();
}

// The text test must come first, because an entry that is not text has an empty name to quote.
std::string hintText(const Hint& h) {
    if (!h.isText)
        return "hxhost: entry " + std::to_string(h.index) +
               " of ATTRIBUTES is not text; see hxhost --list attributes\n";
    if (h.nearest.empty()) return "hxhost: '" + h.entry + "' is not an attribute name; see hxhost --list attributes\n";
    return "hxhost: '" + h.entry + "' is not an attribute name; did you mean '" + h.nearest + "'?\n";
}

// Hints are used up in message order, warnings first and the error last, the order in which
// attributeHints counts them. The removal notice's state lives in the object, so one HumanForm
// must serve the whole run for the count to be right.
std::string HumanForm::outcome(const standin::Outcome& outcome, const std::vector<Hint>& hints, bool caught,
                               const std::vector<StackLine>& stack) {
    std::string s;
    std::size_t hint = 0;
    auto nextHint = [&](const standin::Message& m) {
        // The bound is needed because there can be fewer hints than messages, for instance when
        // the third argument is not a cell.
        if (m.identifier == kAttributeNotFoundId && hint < hints.size()) s += hintText(hints[hint++]);
    };
    if (!quiet_) {
        for (const standin::Message& m : outcome.warnings) {
            // With five notices in a run, the first is shown and noticeHidden_ ends at 4. Under
            // quiet, this loop does not run and nothing is counted.
            if (countNotice_ && m.identifier == standin::kRemovalNoticeId) {
                if (noticeShown_) {
                    ++noticeHidden_;
                    continue;
                }
                noticeShown_ = true;
            }
            s += "Warning: " + m.message + "\n  [" + m.identifier + "]\n";
            nextHint(m);
        }
    } else {
        // The dropped warnings still own the first hints. Skipping those keeps the error below
        // from being shown with a hint that belongs to a warning.
        for (const standin::Message& m : outcome.warnings)
            if (m.identifier == kAttributeNotFoundId) ++hint;
    }
    if (outcome.status == standin::Outcome::Status::Error && !caught) {
        s += "Error: " + outcome.error.message + "\n  [" + outcome.error.identifier + "]\n" + stackText(stack);
        nextHint(outcome.error);
    }
    return s;
}

// Counts only the notices held back, not the one shown, and does not reset the count: after five
// notices it says "4 more times".
std::string HumanForm::noticeCount() const {
    if (noticeHidden_ == 0) return "";
    return "hxhost: the removal notice was issued " + std::to_string(noticeHidden_) + " more " +
           (noticeHidden_ == 1 ? "time" : "times") + " (--warning off:" + standin::kRemovalNoticeId +
           " silences it)\n";
}

}  // namespace hxshell
