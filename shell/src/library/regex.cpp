// The functions of one family, regular expressions: regexp, regexpi and
// regexprep, on PCRE2 (8-bit, no JIT). The outputs are the host's: by
// default start, end, tokenExtents, match, tokens, names and split, or those
// the selectors name, in their order; 'once' gives the first match's alone.
// As the host does, '.' matches a line break too, empty matches are
// skipped, and a pattern without groups has its whole match as its token.
// Every match runs under PCRE2's match, depth and heap limits, so that a
// pattern that backtracks without end is an error, not a hang.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <algorithm>
#include <memory>

#include "library/text.h"
#include "values/classes.h"
#include "values/structs.h"

namespace hxshell {

namespace {

// Steps of backtracking, and the nesting and memory of one match.
constexpr std::uint32_t kMatchLimit = 10'000'000;
// Every alternative or repeat that may be retried nests one level further, so this bounds the
// nesting where kMatchLimit bounds the total work.
constexpr std::uint32_t kDepthLimit = 100'000;
// PCRE2 takes the heap limit in KiB, so 64 * 1024 is 64 MiB.
constexpr std::uint32_t kHeapLimitKiB = 64 * 1024;

// Deleters for the unique_ptrs below. Objects made by PCRE2 must go back through its own free
// functions, and an exit by refuse must not leak them.
struct CodeFree {
    void operator()(pcre2_code* p) const { pcre2_code_free(p); }
};
struct DataFree {
    void operator()(pcre2_match_data* p) const { pcre2_match_data_free(p); }
};
struct ContextFree {
    void operator()(pcre2_match_context* p) const { pcre2_match_context_free(p); }
};

// Serves both kinds of PCRE2 code: the positive ones of pcre2_compile and the negative ones of
// pcre2_match. The library ends the text with a zero, cutting it if the buffer is too small.
std::string pcreMessage(int code) {
    PCRE2_UCHAR buffer[256];
    pcre2_get_error_message(code, buffer, sizeof buffer);
    return reinterpret_cast<const char*>(buffer);
}

// A compiled pattern, its groups and their names, and the limits of a match.
struct Pattern {
    std::unique_ptr<pcre2_code, CodeFree> code;
    std::unique_ptr<pcre2_match_context, ContextFree> context;
    // Must stay a uint32_t, as pcre2_pattern_info writes the capture count through its address as
    // one.
    std::uint32_t groups = 0;
    // Indexed by group number, so it has groups + 1 entries and entry 0, the whole match, stays
    // "".
    std::vector<std::string> names;  // of the groups, in their order; "" for unnamed ones
    std::vector<std::size_t> named;  // the numbers (1-based) of the named groups, in order
};

// Turns the pattern text into a Pattern ready for matchesOf. A syntax error is reported at the
// pattern argument, with PCRE2's 0-based offset shown counted from 1.
Pattern compile(FunctionCall& c, const std::string& expr, std::uint32_t flags) {
    int error = 0;
    PCRE2_SIZE offset = 0;
    Pattern p;
    // The length is passed explicitly, so a zero character inside the pattern does not end it.
    p.code.reset(pcre2_compile(reinterpret_cast<PCRE2_SPTR>(expr.data()), expr.size(), flags, &error, &offset, nullptr));
    if (!p.code)
        refuse(c.argPos[1], c.name + "(...)'s pattern is not valid at character " + std::to_string(offset + 1) + ": " +
                                pcreMessage(error));
    // The limits live in this context, not in the code, so each pcre2_match call has to be given
    // it for them to apply.
    p.context.reset(pcre2_match_context_create(nullptr));
    if (!p.context) refuse(c.pos, c.name + "(...): not enough memory for a match");
    pcre2_set_match_limit(p.context.get(), kMatchLimit);
    pcre2_set_depth_limit(p.context.get(), kDepthLimit);
    pcre2_set_heap_limit(p.context.get(), kHeapLimitKiB);
    pcre2_pattern_info(p.code.get(), PCRE2_INFO_CAPTURECOUNT, &p.groups);
    // Sized before the name table is read, because the loop below writes by group number, up to
    // p.groups.
    p.names.assign(p.groups + 1, "");
    std::uint32_t count = 0, size = 0;
    PCRE2_SPTR table = nullptr;
    pcre2_pattern_info(p.code.get(), PCRE2_INFO_NAMECOUNT, &count);
    pcre2_pattern_info(p.code.get(), PCRE2_INFO_NAMEENTRYSIZE, &size);
    // The table belongs to the compiled code and is not freed here; the names are copied out of it
    // as strings.
    pcre2_pattern_info(p.code.get(), PCRE2_INFO_NAMETABLE, &table);
    for (std::uint32_t k = 0; k < count; ++k) {
        const PCRE2_SPTR entry = table + k * size;
        // An entry starts with the group number in two bytes, high byte first, followed by the
        // zero-terminated name. Bytes 1 and 4 give 1 * 256 + 4 = 260.
        const std::size_t group = static_cast<std::size_t>(entry[0] << 8 | entry[1]);
        p.names[group] = reinterpret_cast<const char*>(entry + 2);
    }
    // PCRE2 sorts its name table alphabetically, so the order of the groups is recovered by
    // walking the numbers. For (?<y>a)(?<m>b) the table lists m before y, but named becomes {1,
    // 2}, that is y, then m.
    for (std::size_t g = 1; g <= p.groups; ++g)
        if (!p.names[g].empty()) p.named.push_back(g);
    return p;
}

// One match: the extents (0-based, end past the last) of it and of each group;
// an unset group has start npos.
struct Match {
    // Half-open, so end - start is the length, and end is also where the text after the match
    // begins.
    std::size_t start, end;
    // Group g is at index g - 1. Unset groups keep their place, so the size equals the pattern's
    // group count for every match.
    std::vector<std::pair<std::size_t, std::size_t>> groups;
};

// The nonempty matches of p in s, left to right; the first alone when once.
std::vector<Match> matchesOf(FunctionCall& c, const Pattern& p, const std::string& s, bool once) {
    // Created from the pattern, the match data has room for all its groups, so the offsets read
    // below for g up to p.groups are within the vector.
    std::unique_ptr<pcre2_match_data, DataFree> data(pcre2_match_data_create_from_pattern(p.code.get(), nullptr));
    if (!data) refuse(c.pos, c.name + "(...): not enough memory for a match");
    std::vector<Match> found;
    // Each search gets the whole text and a start offset instead of a shortened copy. Lookbehind
    // and ^ therefore still see what precedes the offset, and the extents need no shifting.
    std::size_t from = 0;
    // An empty text never enters the loop, and reaching the end stops it, since no nonempty match
    // can start there. Pattern a* on "baa" gives the single match [1, 3).
    while (from < s.size()) {
        // Empty matches are not matches (the host skips them): one call finds the next nonempty one.
        const int rc = pcre2_match(p.code.get(), reinterpret_cast<PCRE2_SPTR>(s.data()), s.size(), from, PCRE2_NOTEMPTY,
                                   data.get(), p.context.get());
        // The normal end of the search; the other negative codes are real errors and are refused.
        if (rc == PCRE2_ERROR_NOMATCH) break;
        if (rc == PCRE2_ERROR_MATCHLIMIT || rc == PCRE2_ERROR_DEPTHLIMIT || rc == PCRE2_ERROR_HEAPLIMIT)
            refuse(c.argPos[1], c.name + "(...)'s pattern took too long to match (" + pcreMessage(rc) +
                                    "); it backtracks too much, simplify it");
        if (rc < 0) refuse(c.argPos[1], c.name + "(...) could not match: " + pcreMessage(rc));
        const PCRE2_SIZE* v = pcre2_get_ovector_pointer(data.get());
        if (v[1] <= v[0] || v[1] <= from) break;  // \K can move a start past its end: no progress, stop
        Match m{v[0], v[1], {}};
        for (std::uint32_t g = 1; g <= p.groups; ++g) {
            // rc is one more than the highest group that was set, and a lower group may still be
            // unset. For (a)|(b), the text "a" gives rc 2, so group 2 fails the first test; "b"
            // gives rc 3 with group 1 at PCRE2_UNSET, so it fails the second.
            const bool set = g < static_cast<std::uint32_t>(rc) && v[2 * g] != PCRE2_UNSET;
            m.groups.emplace_back(set ? v[2 * g] : std::string::npos, set ? v[2 * g + 1] : 0);
        }
        found.push_back(std::move(m));
        // Each match is charged to the budget as it is found, so a text with very many matches is
        // accounted for during the search and not after it.
        c.budget.spend(1, c.pos);
        if (once) break;
        // The next search starts where this match ended, so matches do not overlap: aa in "aaaa"
        // gives [0, 2) and [2, 4).
        from = v[1];
    }
    return found;
}

enum Output { Start, End, TokenExtents, MatchText, Tokens, Names, Split };

// What the option arguments ask for: which outputs, in which order, and the flags compile passes
// to PCRE2.
struct Request {
    std::vector<Output> outputs;
    bool once = false;
    // On from the start, so that '.' takes a line break unless dotexceptnewline clears it.
    std::uint32_t flags = PCRE2_DOTALL;
};

// Reads the arguments from index first on. Options act in turn, so of two opposite ones the last
// wins. A selector given twice yields its output twice.
Request requestOf(FunctionCall& c, std::size_t first) {
    Request r;
    // The words that are accepted. An entry with -1 only passes the check for known words; its
    // effect comes from the matching if below, so a new option needs both.
    static const struct {
        const char* name;
        int output;  // -1: an option
    } kWords[] = {
        {"start", Start}, {"end", End}, {"tokenExtents", TokenExtents}, {"match", MatchText}, {"tokens", Tokens},
        {"names", Names}, {"split", Split}, {"once", -1}, {"ignorecase", -1}, {"matchcase", -1},
        {"dotall", -1}, {"dotexceptnewline", -1}, {"lineanchors", -1}, {"stringanchors", -1},
        {"freespacing", -1}, {"literalspacing", -1},
    };
    // Set before the options are read, so that an explicit matchcase can still clear it for
    // regexpi.
    if (c.name == "regexpi") r.flags |= PCRE2_CASELESS;
    for (std::size_t k = first; k < c.args.size(); ++k) {
        const Array& a = *c.args[k].array;
        // An argument that is not char becomes "", which equals none of the words and is refused
        // as an unknown option.
        const std::string w = isChars(a) ? charsOf(a) : std::string();
        bool known = false;
        for (const auto& word : kWords) {
            if (w != word.name) continue;
            known = true;
            if (word.output >= 0) r.outputs.push_back(static_cast<Output>(word.output));
        }
        if (!known) refuse(c.argPos[k], c.name + "(...) does not know the option '" + excerpt(w) + "'");
        if (w == "once") r.once = true;
        if (w == "ignorecase") r.flags |= PCRE2_CASELESS;
        if (w == "matchcase") r.flags &= ~static_cast<std::uint32_t>(PCRE2_CASELESS);
        if (w == "dotexceptnewline") r.flags &= ~static_cast<std::uint32_t>(PCRE2_DOTALL);
        if (w == "dotall") r.flags |= PCRE2_DOTALL;
        if (w == "lineanchors") r.flags |= PCRE2_MULTILINE;
        if (w == "stringanchors") r.flags &= ~static_cast<std::uint32_t>(PCRE2_MULTILINE);
        if (w == "freespacing") r.flags |= PCRE2_EXTENDED;
        if (w == "literalspacing") r.flags &= ~static_cast<std::uint32_t>(PCRE2_EXTENDED);
    }
    if (r.outputs.empty()) r.outputs = {Start, End, TokenExtents, MatchText, Tokens, Names, Split};
    return r;
}

// The piece [from, to) of s as a char row. An unset group, with from npos, and an empty piece both
// give a 1-by-0 text. The npos test must come first, as substr throws for a start past the end.
Value text(const std::string& s, std::size_t from, std::size_t to, FunctionCall& c) {
    const std::string t = from == std::string::npos ? std::string() : s.substr(from, to - from);
    c.budget.reserve(t.size(), c.pos, c.name + "(...)");
    return valueOf(newChars(t.empty() ? Dims{1, 0} : Dims{1, t.size()}, t, c.pos));
}

// A 1-by-n row of doubles; no values give 1-by-0, not 0-by-0.
Value row(const std::vector<double>& x, FunctionCall& c) {
    c.budget.reserve(x.size(), c.pos, c.name + "(...)");
    Value v = valueOf(newNumeric(hxDOUBLE_CLASS, Dims{1, x.size()}, false, c.pos));
    for (std::size_t k = 0; k < x.size(); ++k) v.array->real<double>()[k] = x[k];
    return v;
}

// Takes the parts by value because their arrays are moved into the cell. No parts give a 1-by-0
// cell.
Value cellRow(std::vector<Value> parts, FunctionCall& c) {
    c.budget.reserve(parts.size(), c.pos, c.name + "(...)");
    Value v = valueOf(newCell(Dims{1, parts.size()}, c.pos));
    for (std::size_t k = 0; k < parts.size(); ++k) v.array->setCell(k, std::move(parts[k].array));
    return v;
}

// A match's token extents and texts: its groups, or the whole match when
// the pattern has none.
std::vector<std::pair<std::size_t, std::size_t>> tokensOf(const Match& m) {
    if (m.groups.empty()) return {{m.start, m.end}};
    return m.groups;
}

// One row per token, with start and end as its columns, counted from 1 and inclusive. The
// half-open [2, 5) becomes 3 and 5: only the start is raised by one.
Value extents(const Match& m, FunctionCall& c) {
    const auto t = tokensOf(m);
    c.budget.reserve(2 * t.size(), c.pos, c.name + "(...)");
    Value v = valueOf(newNumeric(hxDOUBLE_CLASS, Dims{t.size(), 2}, false, c.pos));
    for (std::size_t k = 0; k < t.size(); ++k) {
        const bool set = t[k].first != std::string::npos;
        // An unset group is written as 0 and -1, so that end - start + 1 is still its length, 0.
        v.array->real<double>()[k] = set ? static_cast<double>(t[k].first + 1) : 0;
        // Arrays are stored column by column, so the ends follow all the starts: two tokens lie as
        // s1, s2, e1, e2.
        v.array->real<double>()[k + t.size()] = set ? static_cast<double>(t[k].second) : -1;
    }
    return v;
}

Value tokenTexts(const Match& m, const std::string& s, FunctionCall& c) {
    std::vector<Value> parts;
    for (const auto& t : tokensOf(m)) parts.push_back(text(s, t.first, t.second, c));
    return cellRow(std::move(parts), c);
}

// The named groups of the matches: one struct element per match (1-by-1
// for 'once'), fields in the pattern's order.
Value namesOf(const Pattern& p, const std::vector<Match>& ms, const std::string& s, bool once, FunctionCall& c) {
    // Groups may share a name ((?J)): the field takes the first of them that matched.
    std::vector<std::string> fields;
    // Runs parallel to fields: entry f holds the numbers of the groups that share the name
    // fields[f], in rising order.
    std::vector<std::vector<std::size_t>> groupsOfField;
    for (std::size_t g : p.named) {
        const auto at = std::find(fields.begin(), fields.end(), p.names[g]);
        if (at != fields.end()) {
            groupsOfField[static_cast<std::size_t>(at - fields.begin())].push_back(g);
            continue;
        }
        // Checked once per distinct name and before the struct is made; the position passed is
        // that of the pattern, where the name was written.
        checkFieldName(p.names[g], c.argPos[1]);
        fields.push_back(p.names[g]);
        groupsOfField.push_back({g});
    }
    // With 'once', or when the pattern names no groups, there is exactly one element even if
    // nothing matched. Otherwise no match means n is 0 and a 0-by-0 struct that still has its
    // fields.
    const std::size_t n = once || fields.empty() ? 1 : ms.size();
    c.budget.reserve(n * fields.size() + 1, c.pos, c.name + "(...)");
    ArrayPtr st = newStruct(n == 0 ? Dims{0, 0} : Dims{1, n}, fields, c.pos);
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t f = 0; f < fields.size(); ++f) {
            // Starts out as unset, so a field whose groups all failed, or the one element of
            // 'once' without a match, gets an empty text.
            std::pair<std::size_t, std::size_t> t{std::string::npos, 0};
            for (std::size_t g : groupsOfField[f])
                if (i < ms.size() && t.first == std::string::npos) t = ms[i].groups[g - 1];
            st->setField(i, f, text(s, t.first, t.second, c).array);
        }
    return valueOf(std::move(st));
}

// The outputs asked for, of one text.
std::vector<Value> outputsOf(FunctionCall& c, const Pattern& p, const Request& r, const std::string& s) {
    // The text is searched once and all outputs are built from the same list, so they agree with
    // each other in number and order.
    const std::vector<Match> ms = matchesOf(c, p, s, r.once);
    const bool none = ms.empty();
    std::vector<Value> out;
    for (Output o : r.outputs) {
        std::vector<double> xs;
        std::vector<Value> parts;
        switch (o) {
            case Start:
            case End:
                // 1-based and inclusive: the match [2, 5) has start 3 and end 5.
                for (const Match& m : ms) xs.push_back(static_cast<double>(o == Start ? m.start + 1 : m.end));
                // Without a match the shape depends on 'once': 0-by-0 with it, 1-by-0 from row
                // otherwise.
                if (r.once && none) {
                    c.budget.reserve(0, c.pos, c.name + "(...)");
                    out.push_back(valueOf(newNumeric(hxDOUBLE_CLASS, Dims{0, 0}, false, c.pos)));
                } else {
                    out.push_back(row(xs, c));
                }
                break;
            case TokenExtents:
                if (r.once) {
                    // ms[0] exists only if something matched, so none has to be tested first; the
                    // same holds for the match and token cases below.
                    out.push_back(none ? row({}, c) : extents(ms[0], c));
                    break;
                }
                // One cell entry per match, each a matrix of its own.
                for (const Match& m : ms) parts.push_back(extents(m, c));
                out.push_back(cellRow(std::move(parts), c));
                break;
            case MatchText:
                if (r.once) {
                    out.push_back(none ? valueOf(newChars(Dims{0, 0}, "", c.pos)) : text(s, ms[0].start, ms[0].end, c));
                    break;
                }
                for (const Match& m : ms) parts.push_back(text(s, m.start, m.end, c));
                out.push_back(cellRow(std::move(parts), c));
                break;
            case Tokens:
                if (r.once) {
                    out.push_back(none ? cellRow({}, c) : tokenTexts(ms[0], s, c));
                    break;
                }
                for (const Match& m : ms) parts.push_back(tokenTexts(m, s, c));
                out.push_back(cellRow(std::move(parts), c));
                break;
            case Names:
                out.push_back(namesOf(p, ms, s, r.once, c));
                break;
            // The texts between the matches, always one more than there are matches. "a1b22c" with
            // \d+ matches [1, 2) and [3, 5), which leaves "a", "b" and "c". Without a match the
            // whole text is the only piece.
            case Split: {
                std::size_t from = 0;
                for (const Match& m : ms) {
                    parts.push_back(text(s, from, m.start, c));
                    from = m.end;
                }
                // The rest after the last match, kept even when it is empty, so that the count of
                // pieces holds.
                parts.push_back(text(s, from, s.size(), c));
                out.push_back(cellRow(std::move(parts), c));
                break;
            }
        }
    }
    return out;
}

// An array without elements counts as a text whatever its two dimensions, so '' of 0-by-0 is
// accepted as well as 1-by-0.
bool isTextRow(const Array& a) {
    return isChars(a) && a.dims().size() == 2 && (a.dims()[0] == 1 || a.numberOfElements() == 0);
}

// Fetches argument k as a string; what is the word the error message uses for it.
std::string patternArgument(FunctionCall& c, std::size_t k, const char* what) {
    if (!isTextRow(*c.args[k].array)) refuse(c.argPos[k], c.name + "(...)'s " + what + " must be a text (a char row)");
    return charsOf(*c.args[k].array);
}

// The texts of the first argument, and whether it was a cell.
std::vector<std::string> subjects(FunctionCall& c, bool& cell) {
    const Array& a = *c.args[0].array;
    cell = a.storedClassId() == hxCELL_CLASS;
    // A single text becomes a list of one, so callers may use element 0 without a check when cell
    // is false.
    if (!cell) return {patternArgument(c, 0, "text")};
    std::vector<std::string> t;
    for (std::size_t i = 0; i < a.numberOfElements(); ++i) {
        // A null entry is tested before it is used and refused like an entry that is not a text.
        const Array* e = a.cellEntry(i);
        if (e == nullptr || !isTextRow(*e)) refuse(c.argPos[0], c.name + "(...) takes a text or a cell of texts");
        t.push_back(charsOf(*e));
    }
    return t;
}

// Serves regexp and regexpi, which differ only by the c.name test in requestOf. Options are read
// first because compile needs their flags.
void fnRegexp(FunctionCall& c) {
    const Request r = requestOf(c, 2);
    const Pattern p = compile(c, patternArgument(c, 1, "pattern"), r.flags);
    bool cell = false;
    const std::vector<std::string> texts = subjects(c, cell);
    // A call that asks for no output still produces the first one.
    const std::size_t wanted = std::max<std::size_t>(c.nargout, 1);
    if (wanted > r.outputs.size())
        refuse(c.pos, c.name + "(...) gives " + std::to_string(r.outputs.size()) + " outputs here, not " +
                          std::to_string(wanted));
    if (!cell) {
        c.out = outputsOf(c, p, r, texts[0]);
        // Can only shorten the list, as wanted was checked against r.outputs above; the surplus
        // outputs are dropped.
        c.out.resize(wanted);
        return;
    }
    // A cell of texts gives a cell of each output, of its shape.
    std::vector<Value> out;
    for (std::size_t j = 0; j < wanted; ++j) {
        c.budget.reserve(texts.size(), c.pos, c.name + "(...)");
        out.push_back(valueOf(newCell(c.args[0].array->dims(), c.pos)));
    }
    for (std::size_t i = 0; i < texts.size(); ++i) {
        std::vector<Value> one = outputsOf(c, p, r, texts[i]);
        // The same linear index is used for reading the input cell and filling each output, so a
        // result sits at the place of its text.
        for (std::size_t j = 0; j < wanted; ++j) out[j].array->setCell(i, std::move(one[j].array));
    }
    c.out = std::move(out);
}

// The replacement for one match: $0 the match, $N group N, ${N} too, and
// the escapes \n \t \\ \$.
std::string replacement(const std::string& rep, const Match& m, const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < rep.size(); ++i) {
        const char ch = rep[i];
        // The character after a backslash is consumed here, so \$ cannot start a group reference.
        // One other than n, t or r stands for itself, and a backslash at the very end is copied as
        // it is.
        if (ch == '\\' && i + 1 < rep.size()) {
            const char e = rep[++i];
            out += e == 'n' ? '\n' : e == 't' ? '\t' : e == 'r' ? '\r' : e;
            continue;
        }
        // Reads a single digit: $12 is group 1 followed by a literal 2. A group that is unset or
        // does not exist adds nothing.
        if (ch == '$' && i + 1 < rep.size() && std::isdigit(static_cast<unsigned char>(rep[i + 1]))) {
            std::size_t g = static_cast<std::size_t>(rep[++i] - '0');
            if (g == 0) {
                out += s.substr(m.start, m.end - m.start);
            } else if (g <= m.groups.size() && m.groups[g - 1].first != std::string::npos) {
                out += s.substr(m.groups[g - 1].first, m.groups[g - 1].second - m.groups[g - 1].first);
            }
            continue;
        }
        out += ch;
    }
    return out;
}

// regexprep(S, PATTERN, REPLACEMENT, options): every match (or the first,
// with 'once') replaced; a cell of texts gives a cell.
void fnRegexprep(FunctionCall& c) {
    std::uint32_t flags = PCRE2_DOTALL;
    bool once = false;
    // Reads its own, shorter list of words, with no output selectors, and starts from the same
    // default flags as Request.
    for (std::size_t k = 3; k < c.args.size(); ++k) {
        const std::string w = isChars(*c.args[k].array) ? charsOf(*c.args[k].array) : std::string();
        if (w == "once") once = true;
        else if (w == "ignorecase") flags |= PCRE2_CASELESS;
        else if (w == "matchcase") flags &= ~static_cast<std::uint32_t>(PCRE2_CASELESS);
        else if (w == "lineanchors") flags |= PCRE2_MULTILINE;
        else if (w == "dotexceptnewline") flags &= ~static_cast<std::uint32_t>(PCRE2_DOTALL);
        else refuse(c.argPos[k], "regexprep(...) does not know the option '" + excerpt(w) + "'");
    }
    const Pattern p = compile(c, patternArgument(c, 1, "pattern"), flags);
    const std::string rep = patternArgument(c, 2, "replacement");
    bool cell = false;
    const std::vector<std::string> texts = subjects(c, cell);
    std::vector<Value> results;
    for (const std::string& s : texts) {
        std::string out;
        std::size_t from = 0;
        for (const Match& m : matchesOf(c, p, s, once)) {
            // Copies the text since the previous match, then the replacement. With \d and <$0>,
            // "a1b2" grows to "a<1>" and then "a<1>b<2>".
            out += s.substr(from, m.start - from) + replacement(rep, m, s);
            from = m.end;
            // The length is brought to the budget inside the loop once it passes maxElements, not
            // only after the whole text has been built.
            if (out.size() > c.budget.maxElements()) c.budget.reserve(out.size(), c.pos, "regexprep(...)");
        }
        // The text after the last match; without a match from is still 0 and the whole text is
        // kept unchanged.
        out += s.substr(from);
        results.push_back(textValue(out, c));
    }
    if (!cell) {
        // subjects gave exactly one text in this case, so results has its element 0.
        c.out.push_back(std::move(results[0]));
        return;
    }
    c.budget.reserve(texts.size(), c.pos, "regexprep(...)");
    Value v = valueOf(newCell(c.args[0].array->dims(), c.pos));
    for (std::size_t i = 0; i < results.size(); ++i) v.array->setCell(i, std::move(results[i].array));
    c.out.push_back(std::move(v));
}

// The handlers read their leading arguments without checking the count, two in fnRegexp and three
// in fnRegexprep, so the 2 and 3 here must not be lowered.
const FunctionEntry kRegex[] = {
    {"regexp",    2, kAnyCount, 7, "a text, a pattern and options",                fnRegexp},
    {"regexpi",   2, kAnyCount, 7, "a text, a pattern and options",                fnRegexp},
    {"regexprep", 3, kAnyCount, 1, "a text, a pattern, a replacement and options", fnRegexprep},
};

}  // namespace

// The count is taken from the array itself, so a new row above needs no change here.
const FunctionTable kRegexFunctions{kRegex, sizeof kRegex / sizeof kRegex[0]};

}  // namespace hxshell
