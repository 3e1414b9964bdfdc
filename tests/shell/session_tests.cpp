// The driver's rules for each kind of event, fed to a session as the
// interpreter feeds them: where each goes in both forms, and which ones end
// the rest of their line.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>

#include "driver/session.h"
#include "standin/array.h"

namespace {

using hxshell::Event;

// Feeds hand-built events to a session's handle and compares what it leaves in two string streams
// and in status(). The static helpers build one event apiece, and session() builds the object
// under test over the fixture's own options, plug-in and streams, so it needs the plug-in that
// SetUp opens. The streams outlive a session: text from an earlier one stays in them until a test
// clears it.
class SessionEvents : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        plugin_ = standin::Plugin::open(ARGVET_PLUGIN_PATH, &why);
        ASSERT_NE(plugin_, nullptr) << why;
        // Calls would otherwise carry the plug-in's removal notice, which the expected texts leave
        // out.
        standin::setWarningState("all", standin::WarningState::Off);
    }
    // The states are set through free functions, not on the plug-in object, so they are put back
    // for the tests that follow.
    void TearDown() override { standin::resetWarningStates(); }

    std::unique_ptr<hxshell::Session> session(bool json, bool quiet = false) {
        options_.json = json;
        options_.quiet = quiet;
        return std::make_unique<hxshell::Session>(options_, *plugin_, out_, err_, true);
    }

    static Event shown(std::size_t line) {
        Event e;
        e.kind = Event::Kind::Show;
        e.line = line;
        e.name = "x";
        e.text = "x = 5\n";
        return e;
    }

    // argvet(5, {'double'}, {ATTRIBUTE}, 'f', 'x', 1)
    static Event call(std::size_t line, const std::string& attribute) {
        Event e;
        e.kind = Event::Kind::Call;
        e.line = line;
        e.arguments.push_back(standin::scalar(5));
        e.arguments.push_back(standin::textCell({"double"}));
        // The value checked is the scalar 5, so "odd" passes and "even" raises an error.
        e.arguments.push_back(standin::textCell({attribute}));
        e.arguments.push_back(standin::text("f"));
        e.arguments.push_back(standin::text("x"));
        e.arguments.push_back(standin::scalar(1));
        return e;
    }

    static Event refused(std::size_t line) {
        Event e;
        e.kind = Event::Kind::Refused;
        e.line = line;
        e.refusedLine = line + 1;
        e.column = 3;
        e.reason = "ranges need numbers on both sides";
        return e;
    }

    std::unique_ptr<standin::Plugin> plugin_;
    hxshell::Options options_;
    std::ostringstream out_, err_;
};

TEST_F(SessionEvents, HumanForm) {
    auto s = session(false);
    EXPECT_TRUE(s->handle(shown(1)));
    EXPECT_TRUE(s->handle(call(2, "odd")));
    // The interpreter ends the group at an error; the sink stops the run
    // only with --stop-on-error.
    EXPECT_TRUE(s->handle(call(3, "even")));
    EXPECT_TRUE(s->handle(refused(4)));
    EXPECT_EQ(out_.str(), "x = 5\n");
    EXPECT_EQ(err_.str(),
              "Error: Function F expected its first input, x, to be even.\n  [tarvex:f:expectedEven]\n"
              "hxhost: line 5, column 3: ranges need numbers on both sides\n");
    // The refusal outranks the error before it; without one, JsonForm ends with kExitError.
    EXPECT_EQ(s->status(), hxshell::kExitInvalid);
}

TEST_F(SessionEvents, JsonForm) {
    auto s = session(true);
    EXPECT_TRUE(s->handle(shown(1)));
    EXPECT_TRUE(s->handle(call(2, "odd")));
    EXPECT_TRUE(s->handle(call(3, "even")));
    EXPECT_EQ(s->status(), hxshell::kExitError);
    // In this form the passing call gets a record too, and the error goes to the same stream.
    EXPECT_EQ(out_.str(),
              "{\"status\":\"shown\",\"version\":1,\"line\":1,\"name\":\"x\",\"text\":\"x = 5\\n\"}\n"
              "{\"status\":\"returned\",\"version\":1,\"line\":2,\"warnings\":[]}\n"
              "{\"status\":\"error\",\"version\":1,\"line\":3,\"error\":{\"identifier\":\"tarvex:f:expectedEven\","
              "\"message\":\"Function F expected its first input, x, to be even.\"},\"warnings\":[],\"stack\":[]}\n");
    EXPECT_EQ(err_.str(), "");
}

TEST_F(SessionEvents, QuietShowsOnlyErrorsAndRefusals) {
    for (bool json : {false, true}) {
        out_.str("");
        err_.str("");
        auto s = session(json, true);
        EXPECT_TRUE(s->handle(shown(1)));
        EXPECT_TRUE(s->handle(call(2, "odd")));
        EXPECT_TRUE(s->handle(call(3, "even")));
        EXPECT_TRUE(s->handle(refused(4)));
        EXPECT_TRUE(s->summarize());
        // The reference keeps the temporary string alive to the end of the loop body.
        const std::string& shownOutput = json ? out_.str() : err_.str();
        EXPECT_EQ(shownOutput.find("x = 5"), std::string::npos);
        // Two JSON records, or three human lines: the error takes one for its message and one for
        // its identifier, the refusal one.
        EXPECT_EQ(std::count(shownOutput.begin(), shownOutput.end(), '\n'), json ? 2 : 3) << shownOutput;
        EXPECT_EQ(shownOutput.find("calls:"), std::string::npos);
    }
}

}  // namespace
