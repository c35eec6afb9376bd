// Scripts that drive the game. A script reaches widgets the way a finger does: a button, slider or
// input field that another panel covers cannot be tapped, dragged or typed into, and the script says
// which object is in the way instead of doing it anyway. A bad line stops the run and says why.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/automation.hpp"
#include "engine/ui/widgets.hpp"
#include "packages/adnet/adnet.hpp"
#include "tests/support/headless_game.hpp"
#include "tests/support/temp_dir.hpp"

namespace kb::app {
namespace {

namespace fs = std::filesystem;

// Runs short scripts through Automation against a game without a window, and checks the returned
// status, the text on the error stream and what the script printed. Status 0 means the script
// passed, or ended early because the game quit; status 2 means a line stopped it. The tests share
// one shape: start a HeadlessGame, put widgets, ads or behaviours into its world where the case
// needs them, hand the script over as a stream with a name, then compare. That name comes back as
// the prefix of each error, followed by the line number. Two small behaviours act from inside the
// running game, one quitting it and one loading a scene, so that a script can be interrupted while
// it waits.
enum class Widget { Button, Slider, Field };

// One row of the table below. The error must point to a string even when none is expected, because
// the test reads its first character to tell the two apart.
struct TapCase {
    const char* name;
    Widget widget;
    const char* command;  // what the script does to Screen/Go
    int panelOrder;       // the panel's order among its siblings; the widget has 0
    bool panelShown;
    int status;
    const char* error;  // part of what the script reports, or empty
};

// Gives each case its own started game, so widgets made for one case are not there for the next.
class ScriptTaps : public testing::TestWithParam<TapCase> {
protected:
    // A fatal failure here makes the test framework skip the test body, so the body can rely on a
    // running game.
    void SetUp() override { ASSERT_TRUE(game_.app->start()); }

    // Declared before app_, which is initialised from it; members are initialised in order of
    // declaration, so swapping the two would read game_ before it exists.
    test::HeadlessGame game_{fs::path(KERBSIDE_SOURCE_DIR) / "tests/scripts/engine-demo"};
    GameApp* app_ = game_.app.get();
};

// Builds a widget and a panel as siblings under one canvas, then lets the script try to reach the
// widget. The outcome depends on the panel's order and on whether it is shown: order 1 against the
// widget's 0 blocks it, while -1, or a hidden panel, does not.
TEST_P(ScriptTaps, AWidgetUnderAPanelCannotBeReached) {
    const TapCase& c = GetParam();
    World& w = app_->world();
    Object* canvas = w.createObject("Screen");
    w.addComponent<UiRect>(canvas);
    Object* button = w.createObject("Go", canvas);
    auto* rect = w.addComponent<UiRect>(button);
    // All four anchors at 0.5 tie the rectangle to one point, and the offsets spread it from -100
    // to 100 and from -40 to 40 around it, which makes it 200 by 80.
    rect->setAnchors({0.5f, 0.5f, 0.5f, 0.5f});
    rect->setOffsets({-100, -40, 100, 40});
    w.addComponent<Image>(button);
    // Both pointers stay null unless the case asks for that widget, and the checks at the end use
    // this to choose what to compare.
    auto* slider = c.widget == Widget::Slider ? w.addComponent<Slider>(button) : nullptr;
    auto* field = c.widget == Widget::Field ? w.addComponent<InputField>(button) : nullptr;
    if (c.widget == Widget::Button) w.addComponent<Button>(button);
    Object* panel = w.createObject("Cover", canvas);
    w.addComponent<UiRect>(panel)->setOrder(c.panelOrder);
    w.addComponent<Image>(panel);
    panel->setActive(c.panelShown);
    // One frame runs with the new objects in place before the script looks for them.
    app_->frame();

    std::istringstream script(std::string(c.command) + "\n");
    std::ostringstream out, err;
    Automation automation(*app_, out, err);
    EXPECT_EQ(automation.run(script, "taps.txt"), c.status) << err.str();
    // An empty string has the terminator as its first character, so passing cases skip the text
    // checks.
    if (*c.error) {
        // The prefix is the name given to run and the number of the script's only line.
        EXPECT_NE(err.str().find("taps.txt:1:"), std::string::npos) << err.str();
        EXPECT_NE(err.str().find(c.error), std::string::npos) << err.str();
    }
    // Nothing reached a covered widget.
    if (slider) {
        // Checks both directions at once: the value must be 0.5 when the script passed and must
        // not be when it was stopped. Comparing floats exactly works because 0.5 has an exact
        // binary form.
        EXPECT_EQ(slider->value() == 0.5f, c.status == 0);
    }
    if (field) {
        // The same two-way check for text: "hi" has arrived exactly when the status is 0.
        EXPECT_EQ(field->text() == "hi", c.status == 0);
    }
}

// Each widget kind has a blocked case and a reachable one. PanelHidden keeps the order of
// PanelOver and changes only the visibility, so it shows that the order alone does not block. The
// lambda turns the row's name into the test's name, so names must be unique and hold only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Covers, ScriptTaps,
    testing::Values(TapCase{"PanelOver", Widget::Button, "press Screen/Go", 1, true, 2,
                            "\"Screen/Go\" is covered by \"Screen/Cover\": a player cannot tap it"},
                    TapCase{"PanelUnder", Widget::Button, "press Screen/Go", -1, true, 0, ""},
                    TapCase{"PanelHidden", Widget::Button, "press Screen/Go", 1, false, 0, ""},
                    TapCase{"SliderUnderPanel", Widget::Slider, "slide Screen/Go 0.5", 1, true, 2,
                            "a player cannot drag it"},
                    TapCase{"SliderOnTop", Widget::Slider, "slide Screen/Go 0.5", -1, true, 0, ""},
                    TapCase{"FieldUnderPanel", Widget::Field, "type Screen/Go hi", 1, true, 2,
                            "a player cannot type into it"},
                    TapCase{"FieldOnTop", Widget::Field, "type Screen/Go hi", -1, true, 0, ""}),
    [](const testing::TestParamInfo<TapCase>& i) { return std::string(i.param.name); });

// A hidden or disabled widget is no error: a player sees nothing to tap, drag or type into, and nothing
// happens, the same for all three commands (docs/automation.md).
TEST(ScriptTapsOnHiddenWidgets, DoNothingAndGoOn) {
    // Every widget kind appears twice, once with its object hidden and once with only the
    // component disabled, as these are two separate ways for a widget to be out of use.
    const struct {
        Widget widget;
        const char* command;
        bool disableInstead;  // the component disabled, the object shown
    } cases[] = {
        {Widget::Button, "press Screen/Go", false},    {Widget::Slider, "slide Screen/Go 0.5", false},
        {Widget::Field, "type Screen/Go hi", false},   {Widget::Button, "press Screen/Go", true},
        {Widget::Slider, "slide Screen/Go 0.5", true}, {Widget::Field, "type Screen/Go hi", true},
    };
    for (const auto& c : cases) {
        // Adds the command and the variant to any failure message, since all six cases run inside
        // one test.
        SCOPED_TRACE(std::string(c.command) + (c.disableInstead ? " (disabled)" : " (hidden)"));
        test::HeadlessGame game(fs::path(KERBSIDE_SOURCE_DIR) / "tests/scripts/engine-demo");
        ASSERT_TRUE(game.app->start());
        World& w = game.app->world();
        Object* canvas = w.createObject("Screen");
        w.addComponent<UiRect>(canvas);
        Object* go = w.createObject("Go", canvas);
        w.addComponent<UiRect>(go)->setOffsets({-100, -40, 100, 40});
        w.addComponent<Image>(go);
        // The common base pointer lets the code below disable whichever widget was made; the typed
        // pointers are kept for reading the value or the text afterwards.
        Component* widget = nullptr;
        Slider* slider = nullptr;
        InputField* field = nullptr;
        if (c.widget == Widget::Button) {
            widget = w.addComponent<Button>(go);
        } else if (c.widget == Widget::Slider) {
            widget = slider = w.addComponent<Slider>(go);
        } else {
            widget = field = w.addComponent<InputField>(go);
        }
        // Disabling the component leaves the object and its image active; hiding switches off the
        // whole object.
        if (c.disableInstead)
            widget->setEnabled(false);
        else
            go->setActive(false);
        game.app->frame();
        // The second line is there only to leave a trace: it prints something if the run got past
        // the first.
        std::istringstream script(std::string(c.command) + "\nprint world\n");
        std::ostringstream out, err;
        Automation automation(*game.app, out, err);
        EXPECT_EQ(automation.run(script, "hidden.txt"), 0) << err.str();
        EXPECT_EQ(err.str(), "");
        EXPECT_NE(out.str(), "") << "the script went on to its next line";
        if (slider) {
            // A slide that had acted would have left 0.5 here.
            EXPECT_EQ(slider->value(), 0.0f);
        }
        if (field) {
            EXPECT_EQ(field->text(), "");
        }
    }
}

// An ad or the consent form over a widget takes the tap a player would make there.
TEST(ScriptTapsUnderAds, AWidgetUnderABannerOrAFullScreenAdCannotBeReached) {
    test::HeadlessGame game(fs::path(KERBSIDE_SOURCE_DIR) / "tests/scripts/engine-demo");
    ASSERT_TRUE(game.app->start());
    World& w = game.app->world();
    Object* canvas = w.createObject("Screen");
    w.addComponent<UiRect>(canvas);
    // Two buttons alike but for x: the one at 0.9 lies where the top-right banner goes, and the
    // one at 0.5 stays clear of it. The second proves that a banner blocks only what it covers.
    for (auto [name, x] : {std::pair{"Corner", 0.9f}, std::pair{"Middle", 0.5f}}) {
        Object* o = w.createObject(name, canvas);
        auto* r = w.addComponent<UiRect>(o);
        r->setAnchors({x, x, 0.95f, 0.95f});
        r->setOffsets({-40, -20, 40, 20});
        w.addComponent<Image>(o);
        w.addComponent<Button>(o);
    }
    // Makes a new Automation for each line but keeps the same game, so ads loaded or shown between
    // calls are still there for the next one.
    auto run = [&](const std::string& line) {
        std::istringstream script(line + "\n");
        std::ostringstream out, err;
        Automation automation(*game.app, out, err);
        const int status = automation.run(script, "ads.txt");
        return std::pair{status, err.str()};
    };
    adnet::BannerView banner("b", adnet::standardBanner(), adnet::Position::TopRight);
    banner.load({});
    // Declared outside the callback, which fills it by reference; it therefore has to outlive the
    // load request, which may finish during the frames run below.
    std::shared_ptr<adnet::InterstitialAd> ad;
    adnet::InterstitialAd::load("i", {}, [&](auto a, auto) { ad = a; });
    // Gives the ads time to arrive. Loading is only asked for above, and at a sixtieth of a second
    // a frame this is 60 frames.
    EXPECT_EQ(run("seconds 1").first, 0);
    // Fatal on failure, because the pointer is used below and the banner has to be up for the
    // first press to mean anything.
    ASSERT_TRUE(ad && banner.visible());

    auto [status, err] = run("press Screen/Corner");
    EXPECT_EQ(status, 2);
    EXPECT_NE(err.find("\"Screen/Corner\" is under a banner ad (top-right): a player cannot tap it"),
              std::string::npos)
        << err;
    // The interstitial is loaded by now but not shown, so it does not block yet; the same press is
    // repeated once it is.
    EXPECT_EQ(run("press Screen/Middle").first, 0);
    ad->show();
    std::tie(status, err) = run("press Screen/Middle");
    EXPECT_EQ(status, 2);
    EXPECT_NE(err.find("is under a full-screen ad (interstitial)"), std::string::npos) << err;
    ad->destroy();
}

// A bad line stops the run with status 2 and says, on the line's number, what is wrong with it; the
// lines after it do not run. Each case is the whole of a script on the engine's own small scene.
struct BadLine {
    std::string script;
    std::string error;  // all of standard error, but for its newline
};

// Builds the full message for a refused frame count, with the argument quoted as written. It
// assumes the bad line is the script's first.
std::string kFrames(const char* n) {
    return std::string("bad.txt:1: frames needs a whole number of frames from 0 to 1000000, not \"") + n +
           "\"";
}
// The upper bound is the frame limit in seconds: 1000000 frames of a sixtieth of a second make
// about 16666.67. So 16666.7, which would need 1000002 frames, is refused.
std::string kSeconds(const char* s) {
    return std::string(
               "bad.txt:1: seconds needs 0 to 16666.666666666668 seconds (1000000 frames of "
               "0.016666666666666666 s), not \"") +
           s + "\"";
}
// The bound is ten years of 365 days: 3650 times 86400 seconds is 315360000. The plus sign is part
// of the syntax, so a bare 5 gets this message too.
std::string kClock(const char* s) {
    return std::string("bad.txt:1: clock needs +SECONDS from 0 to 315360000 (ten years), not \"") + s + "\"";
}

const BadLine badLines[] = {
    {"bogus", "bad.txt:1: unknown command \"bogus\"\n"},
    {"# a note\n\nframes 1\nbogus\nprint world", "bad.txt:4: unknown command \"bogus\"\n"},
    {"print \"a", "bad.txt:1: unclosed quote\n"},
    // Too few or too many arguments: the command's usage.
    {"frames", "bad.txt:1: usage: frames N\n"},
    {"frames 1 2", "bad.txt:1: usage: frames N\n"},
    {"seconds", "bad.txt:1: usage: seconds S\n"},
    {"load", "bad.txt:1: usage: load SCENE\n"},
    {"press", "bad.txt:1: usage: press TARGET\n"},
    {"slide Canvas/Volume", "bad.txt:1: usage: slide TARGET VALUE\n"},
    {"type Canvas/Volume", "bad.txt:1: usage: type TARGET TEXT\n"},
    {"call Activator", "bad.txt:1: usage: call TYPE OPERATION [ARG]\n"},
    {"call Activator Show 1 2", "bad.txt:1: usage: call TYPE OPERATION [ARG]\n"},
    {"set", "bad.txt:1: usage: set TARGET VALUE\n"},
    {"move Mover", "bad.txt:1: usage: move TARGET DESTINATION\n"},
    {"key up", "bad.txt:1: usage: key NAME down|up\n"},
    {"background 1", "bad.txt:1: usage: background\n"},
    {"foreground 1", "bad.txt:1: usage: foreground\n"},
    {"clock", "bad.txt:1: usage: clock +SECONDS\n"},
    {"screenshot", "bad.txt:1: usage: screenshot FILE\n"},
    {"quit 1", "bad.txt:1: usage: quit\n"},
    {"print a b", "bad.txt:1: usage: print TARGET | prefs | world | log | tree | focus\n"},
    // Values.
    // Counts past the bounds would hang the run or wrap around.
    {"frames -1", kFrames("-1")},
    {"frames 1.5", kFrames("1.5")},
    {"frames 1000001", kFrames("1000001")},
    {"frames 4294967296", kFrames("4294967296")},
    {"frames 1e19", kFrames("1e19")},
    {"frames 1e400", kFrames("1e400")},
    {"seconds nan", kSeconds("nan")},
    {"seconds -1", kSeconds("-1") + ": game time only runs forward"},
    {"seconds 16666.7", kSeconds("16666.7")},
    {"seconds 1e12", kSeconds("1e12")},
    {"seconds 1e300", kSeconds("1e300")},
    {"slide Canvas/Volume x", "bad.txt:1: expected a number, not \"x\"\n"},
    {"load Nowhere", "bad.txt:1: no scene \"Nowhere\" in the scene list\n"},
    {"load 5", "bad.txt:1: no scene \"5\" in the scene list\n"},
    {"load 4294967297", "bad.txt:1: no scene \"4294967297\" in the scene list\n"},
    {"load 1.5", "bad.txt:1: a scene index is a whole number, not \"1.5\"\n"},
    {"load -0.5", "bad.txt:1: a scene index is a whole number, not \"-0.5\"\n"},
    {"key f down", "bad.txt:1: unknown key \"f\"\n"},
    {"key f sideways", "bad.txt:1: unknown key \"f\"\n"},
    {"key up sideways", "bad.txt:1: key needs down or up, not \"sideways\"\n"},
    {"clock 5", kClock("5")},
    {"clock +-1", kClock("+-1")},
    {"clock +315360001", kClock("+315360001")},
    {"clock +1e10", kClock("+1e10")},
    {"clock +1e300", kClock("+1e300")},
    {"screenshot a.png", "bad.txt:1: no window: start without --headless\n"},
    // Targets.
    {"press Nowhere", "bad.txt:1: no object \"Nowhere\"\n"},
    {"press \"\"", "bad.txt:1: no object \"\"\n"},
    {"press tag:Nope", "bad.txt:1: no active object tagged \"Nope\"\n"},
    {"press Zone", "bad.txt:1: \"Zone\" has no button\n"},
    {"slide Canvas/Open 1", "bad.txt:1: \"Canvas/Open\" has no slider\n"},
    {"slide Nowhere x", "bad.txt:1: no object \"Nowhere\"\n"},
    {"type Canvas/Volume hi", "bad.txt:1: \"Canvas/Volume\" has no input field\n"},
    {"move Nowhere Mover", "bad.txt:1: no object \"Nowhere\"\n"},
    {"move Mover Nowhere", "bad.txt:1: no object \"Nowhere\"\n"},
    {"press @TriggerCounter.begins", "bad.txt:1: \"@TriggerCounter.begins\" is not an object\n"},
    {"press @TriggerCounter", "bad.txt:1: expected @Type.field, not \"@TriggerCounter\"\n"},
    {"press @.x", "bad.txt:1: expected @Type.field, not \"@.x\"\n"},
    {"print @Nope.x", "bad.txt:1: unknown type \"Nope\"\n"},
    {"print @TriggerCounter.nope", "bad.txt:1: TriggerCounter has no field \"nope\"\n"},
    {"print @TriggerCounter.begins[x]", "bad.txt:1: bad index in \"@TriggerCounter.begins[x]\"\n"},
    {"print @TriggerCounter.begins[1", "bad.txt:1: bad index in \"@TriggerCounter.begins[1\"\n"},
    {"print @Player003.Parking[0]", "bad.txt:1: no live Player003\n"},
    // Operations and fields.
    {"call Nope Show", "bad.txt:1: unknown type \"Nope\"\n"},
    {"call Activator Nope", "bad.txt:1: Activator has no operation \"Nope\"\n"},
    {"call Activator HideIn", "bad.txt:1: Activator.HideIn needs an argument\n"},
    {"call Activator HideIn x", "bad.txt:1: Activator.HideIn needs an argument of type number\n"},
    {"call Activator Show 1", "bad.txt:1: Activator.Show takes no argument\n"},
    {"call Gameplay003 Skip", "bad.txt:1: no live Gameplay003\n"},
    {"set Canvas 1", "bad.txt:1: set needs a field target @Type.field\n"},
    {"set @TriggerCounter.nope 1", "bad.txt:1: TriggerCounter has no field \"nope\"\n"},
    {"set @TriggerCounter.begins[0] 1", "bad.txt:1: \"@TriggerCounter.begins[0]\" is not a plain field\n"},
    {"set @TriggerCounter.begins x", "bad.txt:1: \"@TriggerCounter.begins\": expected integer\n"},
    // A line past the limit is not echoed back.
    {"print " + std::string(5000, 'a'), "bad.txt:1: the line is longer than 4096 characters"},
    {"frames 1\n#" + std::string(4096, 'a'), "bad.txt:2: the line is longer than 4096 characters"},
};

TEST(ScriptErrors, ABadLineStopsTheRunAndSaysWhy) {
    for (const BadLine& c : badLines) {
        SCOPED_TRACE(c.script);
        // A new game for each row keeps an earlier script from changing what a later one finds.
        test::HeadlessGame game(fs::path(KERBSIDE_SOURCE_DIR) / "tests/scripts/engine-demo");
        ASSERT_TRUE(game.app->start());
        std::istringstream script(c.script);
        std::ostringstream out, err;
        Automation automation(*game.app, out, err);
        EXPECT_EQ(automation.run(script, "bad.txt"), 2);
        // Rows may leave out the final newline, as those from the helper functions do; it is added
        // here, so the whole error text is compared exactly either way.
        EXPECT_EQ(err.str(), c.error.back() == '\n' ? c.error : c.error + "\n");
        // No row prints before its bad line, so any output would mean that a later line, such as
        // the "print world" after "bogus", had run.
        EXPECT_EQ(out.str(), "");
    }
}

// Quits the game on its third update, as the game's own quit button would.
struct QuitOnThirdFrame : Behaviour {
    // Compares with equality, so the quit is requested once, even if more updates were to follow.
    void update() override {
        if (++updates == 3) world()->requestQuit();
    }
    int updates = 0;
};

// The longest count a script may ask for still ends when the game quits; the script stops there.
TEST(ScriptFrames, ALongCountEndsWhenTheGameQuits) {
    // Both spellings ask for a count at or just under the bound. If quitting did not end the wait,
    // the test would run about a million frames.
    for (const char* script : {"frames 1000000\nprint world", "seconds 16666.66\nprint world"}) {
        SCOPED_TRACE(script);
        test::HeadlessGame game(fs::path(KERBSIDE_SOURCE_DIR) / "tests/scripts/engine-demo");
        ASSERT_TRUE(game.app->start());
        auto* quitter = game.world().addComponent<QuitOnThirdFrame>(game.world().createObject("Quitter"));
        std::istringstream in(script);
        std::ostringstream out, err;
        Automation automation(*game.app, out, err);
        // Being cut short by the game's own quit counts as a pass, not as an error.
        EXPECT_EQ(automation.run(in, "endless.txt"), 0) << err.str();
        // Exactly three updates: the frame that asked to quit was the last one.
        EXPECT_EQ(quitter->updates, 3);
        // The second line of the script was not reached.
        EXPECT_EQ(out.str(), "");
    }
}

// A script that cannot be read is not a pass: a read error, or a line without end, stops the run.
TEST(ScriptFiles, AnUnreadableScriptStopsTheRun) {
    const test::TempDir folder{"kb-script"};
    struct Case {
        std::string file;
        std::string error;
    };
    // On Linux a directory opens as a stream and fails only at the first read, with the system's
    // own message. /dev/zero opens and reads but gives zero bytes without a newline forever, so
    // only the line limit can end it.
    const Case cases[] = {
        {folder.path().string(), ":1: cannot read the script: Is a directory\n"},
        {"/dev/zero", ":1: the line is longer than 4096 characters\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        test::HeadlessGame game(fs::path(KERBSIDE_SOURCE_DIR) / "tests/scripts/engine-demo");
        ASSERT_TRUE(game.app->start());
        std::ifstream in(c.file);
        // Makes sure the failure checked below comes from reading, not from opening.
        ASSERT_TRUE(in.is_open());
        std::ostringstream out, err;
        Automation automation(*game.app, out, err);
        EXPECT_EQ(automation.run(in, c.file), 2);
        EXPECT_EQ(err.str(), c.file + c.error);
    }
}

// A line at the limit, a last line without newline, and an editor's byte-order mark before the first
// command run as written.
TEST(ScriptFiles, ALineAtTheLimitALastLineWithoutNewlineAndAByteOrderMarkRun) {
    // The first script's comment line is one character and 4095 more, exactly the 4096 allowed.
    // The literals with the byte-order mark are split in two because a hex escape takes every hex
    // digit after it: joined up, the f of "frames" would become part of the last byte.
    for (const std::string& script : {"#" + std::string(4095, 'a') + "\nprint world",
                                      std::string("\xEF\xBB\xBF"
                                                  "frames 1\nprint world\n"),
                                      std::string("\xEF\xBB\xBF"
                                                  "print world")}) {
        // Cuts the label to 20 characters, so the long script does not flood a failure message;
        // shorter scripts are kept whole.
        SCOPED_TRACE(script.substr(0, 20));
        test::HeadlessGame game(fs::path(KERBSIDE_SOURCE_DIR) / "tests/scripts/engine-demo");
        ASSERT_TRUE(game.app->start());
        std::istringstream in(script);
        std::ostringstream out, err;
        Automation automation(*game.app, out, err);
        EXPECT_EQ(automation.run(in, "ok.txt"), 0) << err.str();
        // Each script ends by printing the world, so finding the scene's name shows that the last
        // line ran, with or without a newline.
        EXPECT_NE(out.str().find("\"scene\":\"Demo\""), std::string::npos) << out.str();
    }
}

// `print frame` gives every phase of the frame, in the order the frame runs them, over the frames run.
TEST(ScriptPrints, FrameGivesEachPhaseInTheFramesOrder) {
    test::HeadlessGame game(fs::path(KERBSIDE_SOURCE_DIR) / "tests/scripts/engine-demo");
    ASSERT_TRUE(game.app->start());
    std::istringstream in("frames 5\nprint frame");
    std::ostringstream out, err;
    Automation automation(*game.app, out, err);
    ASSERT_EQ(automation.run(in, "frame.txt"), 0) << err.str();
    const std::string line = out.str();
    EXPECT_NE(line.find("\"frames\":5"), std::string::npos) << line;
    // Each search starts where the previous phase was found, so a phase that is present but out of
    // order is reported as missing.
    std::size_t at = 0;
    for (const char* phase :
         {"input", "start", "physics", "update", "sequences", "lateUpdate", "systems", "endOfFrame"}) {
        const std::size_t next = line.find("\"phase\":\"" + std::string(phase) + "\"", at);
        // Fatal, as the position found is the start of the next search.
        ASSERT_NE(next, std::string::npos) << phase << " in " << line;
        at = next;
    }
    EXPECT_NE(line.find("\"meanMs\":"), std::string::npos) << line;
}

// Loads scene `scene` at its update number `update`, as a splash screen moves on by itself.
struct SceneSwitch : Behaviour {
    // The defaults load the scene with index 1 at the first update. The test's scene file sets
    // only "at" and relies on the default for "scene".
    int at = 1;
    int scene = 1;
    // Not described as a field, so a scene file does not set it and counting starts from 0.
    int updates = 0;
    void update() override {
        if (++updates == at) world()->loadScene(scene);
    }
    // Gives the two settings the names under which a scene file sets them, as in "at": 3.
    static void describe(Describer<SceneSwitch>& d) {
        d.field("at", &SceneSwitch::at);
        d.field("scene", &SceneSwitch::scene);
    }
};

// The expected status is not stored: an empty error means 0 and any other text means 2.
struct LoadCase {
    const char* name;
    int switchAt;  // the start scene's own load of "Second" at this update; 0 for none
    const char* script;
    const char* error;  // all of standard error; empty for a run that passes
};

// Holds no game, unlike the fixture for taps, because the scene files must be written before a
// game can be made from them.
class ScriptLoads : public testing::TestWithParam<LoadCase> {};

// `load` waits for the scene it asked for: another scene loading meanwhile is not a success, nor is
// a scene that was refused for its errors.
TEST_P(ScriptLoads, WaitForTheSceneAskedFor) {
    // The body runs once per case, but a static local is initialised only once in the process, so
    // the type is registered a single time. It has to happen before the game starts, since the
    // start scene may name the type.
    static const bool once = (registerType<SceneSwitch>("TestSceneSwitch"), true);
    (void)once;
    const LoadCase& c = GetParam();
    // Declared before the game, so the folder is removed only after the game using it is gone.
    const test::TempDir assets{"kb-loads"};
    // Creates missing parent folders first. The stream is a temporary that closes at the end of
    // its statement, so the text is on disk when the game reads it.
    auto write = [&](const std::string& rel, const std::string& text) {
        fs::create_directories((assets.path() / rel).parent_path());
        std::ofstream(assets.path() / rel) << text;
    };
    // The order sets the indexes the scripts use: Start is 0, Second is 1 and Broken is 2.
    write("scenes/scene-list.json", R"({"scenes": ["Start", "Second", "Broken"]})");
    // With switchAt 3 the splash object carries the switching behaviour with "at": 3; with 0 it
    // has no components and the start scene stays until the script loads another.
    write("scenes/Start.json",
          c.switchAt
              ? R"({"objects": [{"name": "Splash", "components": [{"type": "TestSceneSwitch", "at": )" +
                    std::to_string(c.switchAt) + "}]}]}"
              : std::string(R"({"objects": [{"name": "Splash"}]})"));
    write("scenes/Second.json", R"({"objects": [{"name": "Here"}]})");
    // The misspelled key "postion" is the error that the refused loads depend on; correcting it
    // would leave this scene with nothing to be refused for.
    write("scenes/Broken.json", R"({"objects": [{"name": "X", "postion": [0, 0, 0]}]})");
    test::HeadlessGame game(assets.path());
    ASSERT_TRUE(game.app->start());
    std::istringstream in(c.script);
    std::ostringstream out, err;
    Automation automation(*game.app, out, err);
    EXPECT_EQ(automation.run(in, "load.txt"), *c.error ? 2 : 0);
    EXPECT_EQ(err.str(), c.error);
}

// The last two rows differ in when the splash moves on. At update 3 the refusal of Broken is still
// what gets reported, while at update 1 Second comes first and the message names it. That row asks
// by index 2, yet the message gives the scene's name.
INSTANTIATE_TEST_SUITE_P(
    Scenes, ScriptLoads,
    testing::Values(
        LoadCase{"Loads", 0, "load Second\nprint Here", ""}, LoadCase{"ByIndex", 0, "load 1\nprint Here", ""},
        LoadCase{"WithErrors", 0, "load Broken",
                 "load.txt:1: scene \"Broken\" did not load: it has errors (see the error log)\n"},
        LoadCase{"WithErrorsWhileTheSplashMovesOn", 3, "load Broken\nprint Here",
                 "load.txt:1: scene \"Broken\" did not load: it has errors (see the error log)\n"},
        LoadCase{"TheGameLoadsAnotherFirst", 1, "load 2",
                 "load.txt:1: scene \"Broken\" did not load: the game loaded \"Second\" instead\n"}),
    [](const testing::TestParamInfo<LoadCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace kb::app
