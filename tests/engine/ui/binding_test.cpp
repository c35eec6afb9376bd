/*
 * Binds operations by name to behaviours in a small world, calls them, and reads what arrived from
 * the call lists the behaviours keep. Bindings come from JSON through bindFromJson(), with
 * TestContext finding the target and collecting errors, or straight from bind(), which reports
 * through a BindProblem. The fixture builds the target object afresh for each test; a test that
 * goes through several cases clears the call lists or errors between them. A bad binding must fail
 * when it is bound, with the place and the reason, and a target destroyed later must turn the call
 * into a warning.
 */
#include "engine/ui/binding.hpp"
#include "engine/core/field_json.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/platform/log.hpp"
#include "tests/engine/ui/probe.hpp"
#include "tests/support/engine_guards.hpp"

namespace kb {
namespace {

using test::Other;
using test::Probe;
using test::TestContext;
using ::testing::AllOf;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;

// "Canvas/Controller" holds an Other, then a Probe: both have Ping, only the Probe has the rest.
class BindingTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::registerProbeTypes();
        controller = w.createObject("Controller", w.createObject("Canvas"));
        // Added before the Probe on purpose: a binding without a type takes the first component
        // that has the operation, and the Ping case relies on that being this one.
        other = w.addComponent<Other>(controller);
        probe = w.addComponent<Probe>(controller);
        // Only a prefix for the error texts here; no such document is loaded. Errors about one key
        // are expected at this text plus "/" and the key.
        ctx.pointer = "/objects/2/components/0/onClick/0";
    }

    test::QuietLog quietLog_;
    World w;
    Object* controller = nullptr;
    Other* other = nullptr;
    Probe* probe = nullptr;
    // Keeps a reference to w, so it must stay declared after it: members are built in this order
    // and destroyed in reverse.
    TestContext ctx{w};
};

TEST_F(BindingTest, ConvertsTheArgumentAndCallsTheNamedComponent) {
    struct Case {
        const char* json;
        std::vector<std::string> probeCalls, otherCalls;
    };
    const Case cases[] = {
        {R"({"target": "Canvas/Controller", "type": "Probe", "operation": "Ping"})", {"Ping"}, {}},
        {R"({"target": "Canvas/Controller", "type": "Probe", "operation": "SetCount", "arg": 3})",
         {"SetCount 3"},
         {}},
        {R"({"target": "Canvas/Controller", "operation": "SetCount", "arg": 4.0})", {"SetCount 4"}, {}},
        {R"({"target": "Canvas/Controller", "operation": "SetName", "arg": "Depot"})", {"SetName Depot"}, {}},
        // Without a type the first component that has the operation takes the call.
        {R"({"target": "Canvas/Controller", "operation": "Ping"})", {}, {"Ping"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        probe->calls.clear();
        other->calls.clear();
        // A new binding for each case, so that nothing bound by the case before can answer the
        // call.
        OperationBinding b;
        EXPECT_TRUE(bindFromJson(nlohmann::json::parse(c.json), b, ctx));
        EXPECT_THAT(ctx.errors, IsEmpty());
        b.invoke();
        // Both lists are compared, so a call that reaches the wrong component fails as well as one
        // that is lost.
        EXPECT_EQ(probe->calls, c.probeCalls);
        EXPECT_EQ(other->calls, c.otherCalls);
    }
}

TEST_F(BindingTest, OverrideArgumentReplacesTheBoundOne) {
    OperationBinding b;
    ASSERT_TRUE(b.bind(controller, "Probe", "SetCount", 1));
    b.invoke();
    // The argument given here is used for this call in place of the bound 1.
    b.invoke(7);
    EXPECT_EQ(probe->calls, (std::vector<std::string>{"SetCount 1", "SetCount 7"}));
}

TEST_F(BindingTest, ReportsEachProblemAtItsKey) {
    // Copied, because the reader may move ctx.pointer while it works; the copy is what it must be
    // put back to.
    const std::string at = ctx.pointer;
    struct Case {
        const char* json;
        std::string pointer;
        const char* reason;
    };
    const Case cases[] = {
        {R"({"target": "Canvas/Nope", "operation": "Ping"})", at + "/target", R"(no object "Canvas/Nope")"},
        {R"({"target": "Canvas/Controller", "type": "Gameplay", "operation": "Ping"})", at + "/type",
         R"(object "Canvas/Controller" has no Gameplay)"},
        {R"({"target": "Canvas/Controller", "type": "Probe", "operation": "Pase"})", at + "/operation",
         R"(no operation "Pase" on Probe)"},
        // Other has Ping but not SetName: naming the type must not fall through to the Probe.
        {R"({"target": "Canvas/Controller", "type": "Other", "operation": "SetName", "arg": "x"})",
         at + "/operation", R"(no operation "SetName" on Other)"},
        {R"({"target": "Canvas/Controller", "operation": "Pase"})", at + "/operation",
         R"(no component on "Canvas/Controller" has an operation "Pase")"},
        {R"({"target": "Canvas/Controller", "operation": "SetCount", "arg": "three"})", at + "/arg",
         R"(operation "SetCount" on Probe needs)"},
        {R"({"target": "Canvas/Controller", "operation": "SetCount", "arg": 2.5})", at + "/arg",
         R"(operation "SetCount" on Probe needs)"},
        {R"({"target": "Canvas/Controller", "operation": "SetCount"})", at,
         R"(operation "SetCount" on Probe needs)"},
        {R"({"target": "Canvas/Controller", "operation": "SetName", "arg": 5})", at + "/arg",
         R"(operation "SetName" on Probe needs an argument of type text)"},
        {R"({"target": "Canvas/Controller", "type": "Probe", "operation": "Ping", "arg": 1})", at + "/arg",
         "takes no argument"},
        {R"({"target": "Canvas/Controller", "operation": "Ping", "args": 1})", at + "/args",
         R"(unknown key "args")"},
        {R"({"target": "Canvas/Controller"})", at, R"(missing "operation")"},
        {R"({"target": 3, "operation": "Ping"})", at + "/target", "must be a non-empty text"},
        {R"("Canvas/Controller")", at, "expected a binding object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        ctx.errors.clear();
        OperationBinding b;
        EXPECT_FALSE(bindFromJson(nlohmann::json::parse(c.json), b, ctx));
        // One matcher in ElementsAre means exactly one error per problem. The ": " ends the place,
        // so an error at ".../args" does not pass for one at ".../arg".
        EXPECT_THAT(ctx.errors, ElementsAre(AllOf(StartsWith(c.pointer + ": "), HasSubstr(c.reason))));
        // The place must be restored on failure too, or the next binding read with this context
        // would report under the wrong key.
        EXPECT_EQ(ctx.pointer, at);
    }
}

// A slider passes a number and an input field a text, so the operation must take that or nothing.
// A bound argument is refused, since the widget supplies the value.
TEST_F(BindingTest, WidgetBindingsCheckWhatTheWidgetPasses) {
    struct Case {
        bool slider;  // else an input field
        const char* operation;
        const char* arg;    // JSON, or null for none
        const char* error;  // null when it binds
    };
    const Case cases[] = {
        {true, "SetLevel", nullptr, nullptr},
        {true, "SetCount", nullptr, "must take one number"},
        {true, "Ping", nullptr, nullptr},  // takes nothing: it reads the slider itself
        {true, "SetName", nullptr, "must take one number"},
        {true, "SetLevel", "0.5", "remove \"arg\""},
        {false, "SetName", nullptr, nullptr},
        {false, "Ping", nullptr, nullptr},
        {false, "SetLevel", nullptr, "must take one text"},
        {false, "SetName", "\"x\"", "remove \"arg\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.slider ? "slider " : "input field ") + c.operation);
        ValueBinding value;
        TextBinding text;
        // The cast gives both branches the common base type; two sibling classes have none that
        // the conditional operator would find. The result is a reference, so the binding itself is
        // used and not a sliced copy.
        OperationBinding& b = c.slider ? static_cast<OperationBinding&>(value) : text;
        BindProblem problem;
        // A default-made json is null, which stands for no argument.
        const bool ok = b.bind(controller, "Probe", c.operation,
                               c.arg ? nlohmann::json::parse(c.arg) : nlohmann::json(), &problem);
        if (c.error) {
            EXPECT_FALSE(ok);
            EXPECT_THAT(problem.reason, HasSubstr(c.error));
        } else {
            EXPECT_TRUE(ok) << problem.reason;
        }
    }
}

TEST_F(BindingTest, DestroyedTargetIsANoOpWithOneWarning) {
    OperationBinding b;
    ASSERT_TRUE(b.bind(controller, "Probe", "SetCount", 2));
    w.destroy(controller);
    // Lets the destroy take effect before the call; the cursor is taken after this frame so that
    // only lines logged by invoke() are counted.
    w.frame(1.0 / 60);
    std::size_t cursor = Log::total();
    b.invoke();
    const auto lines = Log::takeSince(cursor);
    // Must stop the test when it fails, as lines[0] is read next.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, LogLevel::Warn);
    EXPECT_THAT(lines[0].text,
                AllOf(HasSubstr("SetCount"), HasSubstr("Canvas/Controller"), HasSubstr("destroyed")));
}

}  // namespace
}  // namespace kb
