// Writes the entry fuzzer's seed corpus: calls that reach every stage and
// every attribute, the malformed calls, and the awkward names and values.
// Run as `entry_seeds DIR` from the fuzz build; the output is committed in
// fuzz/corpus/entry_fuzzer, beside the found-* inputs that longer fuzzing
// runs added (merged to the ones that reach code no other input reaches).
#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include "entry_input.h"

namespace {

using namespace entry_fuzz;

// One corpus file in the making. The name becomes a file name under DIR, so it must be unique and
// free of slashes: a second seed of the same name would overwrite the first.
struct Seed {
    std::string name;
    Writer bytes;
};

// A deque, so the writers handed out stay valid as seeds are added.
std::deque<Seed> seeds;

// Starts a seed with its header and input count, and leaves the caller to write the values in call
// order. The default count of six is A plus the five that tail writes; nothing here compares it
// with what follows. The headers used below, 1, 3 << 1, 7 << 3 and 3 << 6, share no bit and
// together fill the byte (1 + 6 + 56 + 192 = 255).
Writer& add(const std::string& name, std::uint8_t header = 0, std::uint8_t count = 6) {
    seeds.push_back(Seed{name, Writer()});
    return seeds.back().bytes.header(header).count(count);
}

// The five inputs after A for a call; position given as a special value, or
// none for an empty one.
void tail(Writer& w, const std::vector<const char*>& classes, const std::vector<const char*>& attributes,
          const char* fn = "myfilter", const char* var = "H", int position = kTwo) {
    // The order is that of the call, and A must already be written: class list, attribute list,
    // function name, variable name, then position. A null entry in either list stands for an empty
    // slot.
    w.wordCell(classes).wordCell(attributes).word(fn).word(var);
    // The sign tested is that of the code, not of the value it stands for: kMinusOne goes through
    // special() as a position, while a plain -1 asks for the empty double.
    if (position < 0)
        w.emptyDouble();
    else
        w.special(static_cast<std::uint8_t>(position));
}

// A value for A with the class name that lets it through the class check. The writer appends just
// that one value, after the header and count; the lambdas capture nothing, so they convert to
// plain function pointers.
struct Sample {
    const char* name;
    const char* cls;
    void (*write)(Writer&);
};

// Values of A that make the checks answer both ways.
const Sample kSamples[] = {
    {"row123", "double", [](Writer& w) { w.numeric(kDouble, {1, 3}, 0, {kOne, kTwo, kThree}); }},
    {"col_neg", "double", [](Writer& w) { w.numeric(kDouble, {3, 1}, 0, {kMinusOne, kZero, kHalf}); }},
    {"nan", "double", [](Writer& w) { w.special(kNaN); }},
    {"neginf_negzero", "double", [](Writer& w) { w.numeric(kDouble, {1, 2}, 0, {kNegInf, kNegZero}); }},
    {"single_complex", "single",
     [](Writer& w) { w.numeric(kSingle, {2, 2}, 1, {kOne, kTwo, kThree, kFour, kZero, kZero, kZero, kZero}); }},
    {"int8_3d", "int8",
     [](Writer& w) { w.numeric(kInt8, {3, 2, 2, 2}, 0, {1, 2, 3, 4, 5, 6, 10, 14}); }},
    {"uint64_max", "uint64", [](Writer& w) { w.numeric(kUint64, {1, 2}, 0, {6, 8}); }},
    {"int64_min", "int64", [](Writer& w) { w.numeric(kInt64, {1, 1}, 0, {5}); }},
    {"int32_odd", "int32", [](Writer& w) { w.numeric(kInt32, {1, 3}, 0, {1, 4, 10}); }},
    {"uint16_even", "uint16", [](Writer& w) { w.numeric(kUint16, {2, 1}, 0, {3, 15}); }},
    {"empty", "double", [](Writer& w) { w.emptyDouble(); }},
    {"empty_0x3", "double", [](Writer& w) { w.numeric(kDouble, {2, 0, 3}, 0, {}); }},
    {"logical", "logical", [](Writer& w) { w.put(kLogical).dims({1, 3}).put(0).put(1).put(0).put(0xFF); }},
    {"char", "char", [](Writer& w) { w.word("myfilter"); }},
    {"sparse", "double",
     // 4-by-3 sparse double: column 0 holds rows 1 and 3, column 2 row 0.
     [](Writer& w) {
         w.put(kSparse).put(0).put(4).put(3);
         // Each column gives its stored count, its first row and one step per stored element. A
         // step of s moves s + 1 rows on, so first row 1 and step 1 reach row 3; the last step has
         // no element left to place.
         w.put(2).put(1).put(1).put(0);  // stored, first row, steps
         w.put(0).put(0);
         w.put(1).put(0).put(0);
         // One value per stored element, column by column: two for column 0, one for column 2.
         w.put(kTwo).put(kMinusOne).put(kHalf);
     }},
    {"sparse_logical_huge", "logical",
     [](Writer& w) {
         // The large row count costs the seed nothing, because only stored elements are written:
         // one in column 0, at row 3, and none in column 1.
         w.put(kSparse).put(1).put(static_cast<std::uint8_t>(kLargeDimFrom + 13)).put(2);
         w.put(1).put(3).put(0);
         w.put(0).put(0);
         w.put(1);
     }},
    {"double_frac_big", "double",
     [](Writer& w) { w.numeric(kDouble, {1, 4}, 0, {kOneAndHalf, kTwoTo53Plus2, kHuge, kDenormMin}); }},
    {"raw_double", "double",
     [](Writer& w) {
         w.numeric(kDouble, {1, 1}, 0, {kRawValueFrom});
         const double v = -7.0;
         // The bytes are copied as they lie in memory, so this seed depends on the byte order of
         // the machine that writes it. They must directly follow the kRawValueFrom code.
         w.raw(&v, sizeof v);
     }},
};

void writeSeeds() {
    // Every attribute on every sample, so each check answers both ways.
    const char* const attributes[] = {"real",        "vector",   "row",    "column", "scalar", "twod",
                                      "2d",          "nonsparse", "nonempty", "integer", "nonnegative",
                                      "positive",    "nonnan",   "finite", "nonzero", "even",   "odd"};
    // One attribute per seed, so that no earlier failure hides the check under test: 17 attributes
    // on 18 samples make 306 seeds.
    for (const char* attr : attributes)
        for (const Sample& s : kSamples) {
            Writer& w = add(std::string("attr_") + attr + "_" + s.name);
            s.write(w);
            // The sample's own class stands beside "numeric" because that keyword covers neither
            // logical nor char; without it those samples would stop before the attribute.
            tail(w, {"numeric", s.cls}, {attr});
        }

    // The typical call, and the same call without a position.
    {
        Writer& w = add("typical");
        // The fifth of the nine values is minus one, so "real" holds and "nonnegative" fails.
        w.numeric(kDouble, {3, 3}, 0, {kOne, kTwo, kThree, kFour, kMinusOne, kSeven, kTwo, kThree, kOne});
        tail(w, {"double", "single"}, {"real", "nonnegative"});
        Writer& v = add("typical_no_position");
        v.numeric(kDouble, {3, 3}, 0, {kOne, kTwo, kThree, kFour, kMinusOne, kSeven, kTwo, kThree, kOne});
        // The count stays at six: a missing position is an empty sixth input, not a shorter call.
        tail(v, {"double", "single"}, {"real", "nonnegative"}, "myfilter", "H", -1);
    }

    // Class stage: mismatches, the keyword, the list filling up.
    struct ClassCase {
        const char* name;
        std::vector<const char*> classes;
    };
    // The 63-letter name, "H" and "2d" are no classes, and "Numeric" and "numeric " miss the
    // keyword by case and by a trailing blank.
    const ClassCase classCases[] = {
        {"class_two", {"double", "single"}},
        {"class_numeric_logical", {"numeric", "logical"}},
        {"class_numeric_thrice", {"numeric", "numeric", "numeric"}},
        {"class_fill", {"numeric", "numeric", "abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefghijk", "H", "2d"}},
        {"class_empty", {}},
        {"class_Numeric", {"Numeric", "numeric "}},
        {"class_int64_after", {"numeric", "int64"}},
        {"class_empty_slot", {nullptr, "char"}},
        {"class_percent", {"my%sfilter%n", "100%"}},
    };
    for (const ClassCase& c : classCases) {
        Writer& w = add(c.name);
        // A is char text, so the lists fail the class check except class_empty_slot, which names
        // "char" and goes on to "real".
        w.word("myfilter");
        tail(w, c.classes, {"real"});
        Writer& p = add(std::string(c.name) + "_poison", 1);
        p.word("myfilter");
        tail(p, c.classes, {"real"}, "myfilter", "H", -1);
    }

    // Positions the reports must spell or refuse.
    const Special positions[] = {kZero,   kNegZero, kMinusOne,     kNineTenths, kMinusHalf, kNaN,   kInf,
                                 kNegInf, kOneAndNineTenths, kTwentyAndHalf, kTwentyOneSeven, kTwentyFive,
                                 kHundredOne, kInt32Max, kTwoTo31, kInt32MaxAndHalf, kBelowInt32Min, kHuge};
    // Each position is tried in two reports: char text failing the class list, and minus one
    // failing "nonnegative". The file names carry the enumerator's number, so renumbering Special
    // renames these seeds and leaves the old files in DIR.
    for (Special p : positions) {
        Writer& w = add("position_" + std::to_string(static_cast<int>(p)));
        w.word("char");
        tail(w, {"double"}, {}, "myfilter", "H", p);
        Writer& v = add("position_attr_" + std::to_string(static_cast<int>(p)));
        v.special(kMinusOne);
        tail(v, {"double"}, {"nonnegative"}, "myfilter", "H", p);
    }
    {
        // Integer positions of the widest classes.
        Writer& w = add("position_int64_min");
        w.word("char");
        // Written out by hand because tail can only give a double position. Value code 5 is the
        // one the int64_min sample uses, as 6 below is from uint64_max.
        w.wordCell({"double"}).wordCell({}).word("f").word("x").numeric(kInt64, {1, 1}, 0, {5});
        Writer& v = add("position_uint64_max");
        v.special(kMinusOne);
        v.wordCell({"double"}).wordCell({"positive"}).word("f").word("x").numeric(kUint64, {1, 1}, 0, {6});
    }

    // Names: long, with "%", with bytes beyond ASCII, empty, several rows.
    {
        const std::string seventy(70, 'f');
        const std::string threeHundred(300, 'v');
        Writer& w = add("names_long_class");
        w.word("char");
        w.wordCell({"double"}).wordCell({}).rawText(seventy).rawText(threeHundred).special(kThree);
        Writer& v = add("names_long_attr");
        v.special(kNaN);
        // NaN passes the class list and fails "nonnan", so the same long names reach a report from
        // the attribute stage too.
        v.wordCell({"double"}).wordCell({"nonnan"}).rawText(seventy).rawText(threeHundred).special(kThree);
        Writer& x = add("names_percent");
        x.special(kMinusOne);
        x.wordCell({"double"}).wordCell({"positive"}).word("my%sfilter%n").word("100%").emptyDouble();
        Writer& y = add("names_non_ascii");
        y.word("char");
        // The first name is valid UTF-8; the second holds bytes 0xFF and 0x80, which are not. A
        // hex escape runs on through any hex digit, so a letter from a to f right after one would
        // change the byte.
        y.wordCell({"double"}).wordCell({}).word("\xc3\xa9t\xc3\xa9").word("x\xff\x80y").special(kOne);
        Writer& z = add("names_rows_and_empty");
        z.special(kHalf);
        z.wordCell({"double"}).wordCell({"integer"}).rawText("abcdef", kRowsShape, 1).rawText("", kEmptyWithRows, 3)
            .special(kOne);
        Writer& n = add("names_embedded_nul");
        n.word("char");
        // The lengths are given because a string built from a bare literal ends at the first NUL:
        // "ab\0cd" would shrink to "ab", and "\0" to nothing.
        n.wordCell({"double"}).wordCell({}).rawText(std::string("ab\0cd", 5)).rawText(std::string("\0", 1))
            .special(kOne);
    }

    // Attribute lists: unknown names, empty slots, non-text entries, repeats.
    {
        Writer& w = add("attrs_unknown");
        w.special(kOne);
        tail(w, {"double"}, {"Real", "real ", nullptr, "2D", "nonnegativennonnegativennonnegativennonnegativennonnegativennonnegative"});
        Writer& v = add("attrs_non_text", 1);
        v.special(kOne);
        // Built slot by slot, since wordCell writes only words. The 1-by-3 header must be followed
        // by three slots: a number, a struct and an empty cell.
        v.wordCell({"double"}).cellHeader({1, 3}).slotFull().special(kOne).slotFull().put(kStruct).slotFull()
            .cellHeader({0, 0});
        v.word("f").word("x").special(kOne);
        Writer& e = add("attrs_warning_error", 3 << 1);
        e.special(kOne);
        tail(e, {"double"}, {"bogus", "real"});
        Writer& o = add("attrs_warning_off", 2 << 1);
        o.special(kMinusOne);
        tail(o, {"double"}, {"bogus", "bogus", "positive"});
        Writer& r = add("attrs_repeat");
        r.special(kOne);
        tail(r, {"double"}, {"bogus", "bogus", "bogus", "real", "real"});
        Writer& n = add("attrs_nonempty_then_scalar");
        n.emptyDouble();
        // A 0-by-0 double is neither nonempty nor scalar, so the order of the list decides which
        // failure comes first.
        tail(n, {"double"}, {"nonempty", "scalar"});
    }

    // Objects: a stored identifier above 16 that resolves to another class.
    {
        Writer& w = add("object_named_double");
        // An object is its kind, its class name and then the whole value it wraps. Here name and
        // wrapped class agree on "double", though the stored identifier does not.
        w.put(kObject).wordBody("double").special(kOne);
        tail(w, {"double"}, {"real", "positive"});
        Writer& v = add("object_long_name");
        v.put(kObject).rawTextBody(std::string(80, 'o')).special(kOne);
        tail(v, {"numeric"}, {"real"});
        Writer& c = add("object_as_classes");
        // The object takes the place of the class list and wraps a real cell, so the list is
        // reachable only through the resolved class.
        c.special(kOne).put(kObject).wordBody("cell").wordCell({"double"});
        c.wordCell({}).word("f").word("x").special(kOne);
        Writer& p = add("object_as_position");
        p.special(kOne).wordCell({"double"}).wordCell({}).word("f").word("x").put(kObject).wordBody("double")
            .special(kOne);
    }

    // Malformed calls: each test of the form, and wrong counts.
    {
        // Counts on both sides of the valid six, each with as many values as it announces. The
        // casts give the braced list a single element type.
        for (std::uint8_t n : {std::uint8_t{0}, std::uint8_t{1}, std::uint8_t{5}, std::uint8_t{7}, std::uint8_t{8}}) {
            Writer& w = add("count_" + std::to_string(n), 0, n);
            for (std::uint8_t i = 0; i < n; ++i) w.special(kOne);
        }
        Writer& a = add("bad_classes");
        // Two faults in one call: the classes are bare text instead of a cell, and the position
        // has four elements.
        a.special(kOne).word("double").wordCell({}).word("f").word("x").numeric(kDouble, {2, 2}, 0, {0, 0, 0, 0});
        Writer& b = add("bad_attributes");
        b.special(kOne).wordCell({}).put(kStruct).word("f").word("x").special(kOne);
        Writer& c = add("bad_function_name");
        c.special(kOne).wordCell({}).wordCell({}).wordCell({"f"}).word("x").special(kOne);
        Writer& d = add("bad_variable_name");
        d.special(kOne).wordCell({}).wordCell({}).word("f").put(kObject).wordBody("char").word("x").special(kOne);
        Writer& e = add("bad_position_logical");
        // A logical true would read as position 1, but its class is not numeric.
        e.special(kOne).wordCell({}).wordCell({}).word("f").word("x").put(kLogical).dims({1, 1}).put(0).put(1);
        Writer& f = add("bad_position_two");
        f.special(kOne).wordCell({}).wordCell({}).word("f").word("x").numeric(kDouble, {1, 2}, 0, {kOne, kTwo});
        Writer& g = add("notice_error", 7 << 3);
        // The call itself is well formed and passes its checks, so only the header sets this seed
        // apart; the same holds for the next one.
        g.special(kOne);
        tail(g, {"double"}, {"real"});
        Writer& h = add("outputs_asked", 3 << 6);
        h.special(kOne);
        tail(h, {"double"}, {"real"});
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: entry_seeds DIR\n");
        return 2;
    }
    writeSeeds();
    for (const Seed& s : seeds) {
        const std::string path = std::string(argv[1]) + "/" + s.name;
        // DIR must exist, as fopen creates no folders. Files with other names are left alone,
        // which keeps the found-* inputs, and binary mode stops a platform from translating
        // newline bytes.
        std::FILE* f = std::fopen(path.c_str(), "wb");
        if (f == nullptr) {
            // The first file that cannot be opened ends the run with status 1; those written
            // before it stay.
            std::perror(path.c_str());
            return 1;
        }
        std::fwrite(s.bytes.bytes().data(), 1, s.bytes.bytes().size(), f);
        std::fclose(f);
    }
    std::printf("%zu seeds written to %s\n", seeds.size(), argv[1]);
    return 0;
}
