// The shell's lists and hints held against the loaded plug-in, so that
// neither can drift from what the plug-in does.
#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "run/interpreter.h"
#include "driver/lists.h"
#include "standin/host.h"

namespace {

using standin::Outcome;

// Feeds argvet calls written in the shell's language through an interpreter into the loaded
// plug-in, then holds the outcome against the shell's tables of attributes, classes and warning
// identifiers. The plug-in is opened once before the fixture's tests and shared by them through a
// static pointer, while each call gets an interpreter of its own. The two tests outside the
// fixture need no plug-in: they check the spelling hints and the printed function list.
class AgainstPlugin : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string why;
        // release() takes the plug-in out of its smart pointer, so the static raw pointer owns it
        // until TearDownTestSuite deletes it.
        plugin_ = standin::Plugin::open(ARGVET_PLUGIN_PATH, &why).release();
        ASSERT_NE(plugin_, nullptr) << why;
    }
    static void TearDownTestSuite() { delete plugin_; }

    // Runs one argvet call written in the shell's language.
    static Outcome run(const std::string& call) {
        hxshell::Interpreter interpreter{hxshell::Limits{}};
        Outcome outcome;
        bool called = false;
        // The sink hands the plug-in borrowed pointers to the event's arguments, so they are used
        // within the callback and only the outcome leaves it.
        interpreter.feedLine(call, 1, [&](const hxshell::Event& e) {
            EXPECT_EQ(e.kind, hxshell::Event::Kind::Call) << call << ": " << e.reason;
            std::vector<const standin::Array*> inputs;
            for (const auto& a : e.arguments) inputs.push_back(a.get());
            outcome = plugin_->call(inputs);
            called = true;
            return true;
        });
        interpreter.finish([](const hxshell::Event&) { return true; });
        // Without this check a text that never reached the plug-in would return a default Outcome,
        // whose empty warnings notFound would count as 0.
        EXPECT_TRUE(called) << call;
        return outcome;
    }

    static std::size_t notFound(const Outcome& o) {
        std::size_t n = 0;
        for (const standin::Message& m : o.warnings) n += m.identifier == hxshell::kAttributeNotFoundId;
        return n;
    }

    static standin::Plugin* plugin_;
};

standin::Plugin* AgainstPlugin::plugin_ = nullptr;

TEST_F(AgainstPlugin, EveryListedAttributeIsKnownAndFailsAsListed) {
    // The loop below can test only what is listed, so the fixed count is what notices an entry
    // dropped from the list or added to it.
    ASSERT_EQ(hxshell::kAttributes.size(), 17u);
    for (const hxshell::AttributeInfo& a : hxshell::kAttributes) {
        const std::string name = a.name;
        EXPECT_EQ(notFound(run("argvet(1, {'double'}, {'" + name + "'}, 'f', 'x', 1)")), 0u) << name;
        // Near names are other entries: case, a letter more, a blank.
        std::string shouted = name;
        // Only the last character changes, so 2d becomes 2D; the cast to unsigned char is needed
        // because toupper is undefined for negative char values.
        shouted.back() = static_cast<char>(std::toupper(static_cast<unsigned char>(shouted.back())));
        for (const std::string& near : {shouted, name + "s", " " + name}) {
            EXPECT_EQ(notFound(run("argvet(1, {'double'}, {'" + near + "'}, 'f', 'x', 1)")), 1u) << near;
            EXPECT_EQ(hxshell::nearestName(near, hxshell::attributeNames()), name) << near;
        }
        // The listed failing value is pasted into the call as source text. The 'f' of the call
        // supplies both the identifier's middle part and the F of the message, while 'x' and 1
        // give "first input, x".
        const Outcome failed = run("argvet(" + std::string(a.fails) + ", {'double'}, {'" + name + "'}, 'f', 'x', 1)");
        ASSERT_EQ(failed.status, Outcome::Status::Error) << name;
        EXPECT_EQ(failed.error.identifier, std::string("tarvex:f:") + a.mnemonic);
        EXPECT_EQ(failed.error.message, "Function F expected its first input, x, to be " + std::string(a.phrase) + ".");
    }
}

TEST_F(AgainstPlugin, NumericCoversTheListedClasses) {
    for (const hxshell::ClassInfo& c : hxshell::kClasses) {
        const std::string example = c.example;
        const Outcome own = run("argvet(" + example + ", {'" + c.name + "'}, {}, 'f', 'x', 1)");
        EXPECT_EQ(own.status, Outcome::Status::Returned) << c.name << ": " << own.error.message;
        const Outcome numeric = run("argvet(" + example + ", {'numeric'}, {}, 'f', 'x', 1)");
        EXPECT_EQ(numeric.status == Outcome::Status::Returned, c.numeric) << c.name;
        if (!c.numeric) {
            EXPECT_NE(numeric.error.message.find("Instead its type was " + std::string(c.name) + "."),
                      std::string::npos);
        }
    }
}

TEST_F(AgainstPlugin, TheListedWarningsAreTheOnesIssued) {
    const Outcome o = run("argvet(1, {'double'}, {'bogus'}, 'f', 'x', 1)");
    // Equal sizes are asserted first because the loop indexes both lists by position, which also
    // fixes the order of the identifiers.
    ASSERT_EQ(o.warnings.size(), hxshell::kWarningIdentifiers.size());
    for (std::size_t i = 0; i < o.warnings.size(); ++i)
        EXPECT_EQ(o.warnings[i].identifier, hxshell::kWarningIdentifiers[i]);
}

TEST(NearestName, SuggestsOnlyWhatIsNear) {
    const std::vector<std::string> names = hxshell::attributeNames();
    const struct {
        const char* text;
        const char* nearest;
    } cases[] = {
        {"Real", "real"},          {"2D", "2d"},         {"nonNaN", "nonnan"},   {"non-negative", "nonnegative"},
        {"nonneg", "nonnegative"}, {"poistive", "positive"}, {"colum", "column"}, {"nonzeros", "nonzero"},
        {"square", ""},            {"", ""},             {"x", ""},              {"sparse", ""},
        {"banana", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(hxshell::nearestName(c.text, names), c.nearest) << c.text;
    EXPECT_EQ(hxshell::nearestName(std::string(500, 'a'), names), "");
    EXPECT_EQ(hxshell::nearestName("tarvex:removing:functon", hxshell::kWarningIdentifiers), "tarvex:removing:function");
    EXPECT_EQ(hxshell::nearestName("tarvex:argvet:attributenotfound", hxshell::kWarningIdentifiers),
              "tarvex:argvet:attributeNotFound");
    EXPECT_EQ(hxshell::nearestName("my:own:warning", hxshell::kWarningIdentifiers), "");
}

// Each callable name once, with its counts as the reasons word them:
// a range, N or more, and any number of outputs.
TEST(FunctionList, NamesEachFunctionOnceWithItsCounts) {
    std::ostringstream text;
    hxshell::writeFunctionList(text, false);
    std::istringstream lines(text.str());
    std::set<std::string> names;
    std::string line, fft, error, cellfun;
    while (std::getline(lines, line)) {
        const std::string name = line.substr(0, line.find(' '));
        // Rows are told by a blank as their 13th character, after the name's column. The size test
        // comes first so that line[12] is never read past the end; the heading and lines that
        // start with a blank are passed over.
        if (line.size() < 13 || line[12] != ' ' || name.empty() || name == "name") continue;
        EXPECT_TRUE(names.insert(name).second) << name;
        if (name == "fft") fft = line;
        if (name == "error") error = line;
        if (name == "cellfun") cellfun = line;
    }
    EXPECT_EQ(fft, "fft          library  1-3    1     X, then a length N and a dimension "
                   "(discrete Fourier transform along a dimension)");
    // The first 31 characters end inside the outputs column, so the cut pins the counts and leaves
    // the description free to change.
    EXPECT_EQ(error.substr(0, 31), "error        runtime  1+     0 ");
    EXPECT_EQ(cellfun.substr(0, 31), "cellfun      library  2+     an");
    for (const char* name : {"zeros", "linspace", "nargin", "sum", "interp1", "meshgrid", "colon"})
        EXPECT_EQ(names.count(name), 1u) << name;
}

}  // namespace
