// The text stack on the machine's own fonts: what tools/setup installs (DejaVu, and Droid Sans
// Fallback for the CJK characters).
#include "engine/render/text_stack.hpp"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/engine_guards.hpp"

#if __has_include(<fontconfig/fontconfig.h>)
#include <fontconfig/fontconfig.h>
// Defined only where the fontconfig header is found; the test that takes all fonts away is
// compiled only then.
#define KB_TEST_FONTCONFIG 1
#endif

namespace kb {
namespace {

// Encodes one code point as UTF-8: the first byte carries the length mark and the top bits, each
// later byte 0x80 plus six more bits. U+4E00 takes the three-byte branch and gives E4 B8 80. The
// value is not checked, so callers must pass a real code point.
std::string utf8(char32_t cp) {
    std::string s;
    if (cp < 0x80) {
        s += static_cast<char>(cp);
    } else if (cp < 0x800) {
        s += static_cast<char>(0xC0 | (cp >> 6));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        s += static_cast<char>(0xE0 | (cp >> 12));
        s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | (cp >> 18));
        s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return s;
}

class TextStackTest : public ::testing::Test {
protected:
    test::QuietLog quiet_;
};

TEST_F(TextStackTest, EveryScriptThePlayersWriteIsDrawnWithRealGlyphs) {
    TextStack stack;
    // With the built-in face in use the checks below would test the wrong fonts, so the test stops
    // here.
    ASSERT_FALSE(stack.usingBuiltinFont());
    EXPECT_NE(stack.uiFontName().find("DejaVuSans"), std::string::npos) << stack.uiFontName();
    struct Case {
        const char* script;
        std::string text;
    };
    const Case cases[] = {
        {"Latin", "Kerbside: the No. 7 to Market Square"},
        {"Polish", "Zażółć gęślą jaźń, Łukasz"},
        {"Cyrillic", "Съешь же ещё этих мягких булок, Жора"},
        {"Greek", "Ξεσκεπάζω την ψυχοφθόρα βδελυγμία"},
        {"CJK", "東京駅 バス停 公交车站"},
        {"mixed", "Łukasz €uro Жора 東京 “ok”"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        const TextStack::Line line = stack.layout(c.text, 30);
        EXPECT_EQ(line.missing, 0) << "a character was drawn as the missing-glyph box";
        EXPECT_GT(line.glyphs.size(), 5u);
        EXPECT_GT(line.width, 50);
        // Callers can place text by measure() alone only if it agrees with the width layout()
        // reaches.
        EXPECT_FLOAT_EQ(line.width, stack.measure(c.text, 30));
        for (const TextStack::Glyph& g : line.glyphs) {
            // A glyph's box may overhang the line's ends a little, hence the slack of 2 and 3
            // pixels.
            EXPECT_GE(g.x, -2);
            EXPECT_LE(g.x + g.w, line.width + 3);
        }
    }
    EXPECT_GE(stack.faceFiles().size(), 2u) << "the CJK characters come from a second face";
    EXPECT_EQ(stack.missingTotal(), 0);
    // And the check above can fail: a character no installed face has is counted.
    EXPECT_EQ(stack.layout("bus " + utf8(0x10FFFD), 30).missing, 1);
    EXPECT_EQ(stack.missingTotal(), 1);
}

TEST_F(TextStackTest, PairsAreKernedAndSizesAreLineHeights) {
    TextStack stack;
    for (const char* pair : {"AV", "To", "Ty"}) {
        SCOPED_TRACE(pair);
        const std::string a(1, pair[0]), b(1, pair[1]);
        // The pair has to be more than a whole pixel narrower than its letters apart, so a
        // rounding difference cannot pass for kerning.
        EXPECT_LT(stack.measure(pair, 40), stack.measure(a, 40) + stack.measure(b, 40) - 1);
    }
    const TextStack::Line line = stack.layout("Kerbside", 30);
    // The size asked for is the full height from descent to ascent, not the font's em size.
    EXPECT_NEAR(line.ascent - line.descent, 30, 0.01);
    EXPECT_GT(line.ascent, 20);
    EXPECT_NEAR(stack.measure("Kerbside", 60), 2 * stack.measure("Kerbside", 30), 1.5);
}

TEST_F(TextStackTest, TheAtlasGrowsWithTheGlyphsUsedAndStartsOverWhenFull) {
    TextStack stack;
    const int first = stack.atlasHeight();
    EXPECT_LE(first, 256);
    stack.layout("Kerbside", 30);
    EXPECT_EQ(stack.atlasHeight(), first) << "a few small glyphs fit the first atlas";
    int resetsSeen = 0;
    stack.onAtlasReset([&] { ++resetsSeen; });
    // Big CJK glyphs, a line of twenty at a time: the atlas doubles to its largest, then starts over.
    for (char32_t block = 0x4E00; block < 0x4E00 + 20 * 24; block += 20) {
        // The 24 lines of 20 characters use 480 different code points with no repeats, so no line
        // can live off glyphs an earlier one put in the atlas.
        std::string text;
        for (char32_t cp = block; cp < block + 20; ++cp) text += utf8(cp);
        const TextStack::Line line = stack.layout(text, 150);
        ASSERT_EQ(line.missing, 0);
        ASSERT_EQ(line.glyphs.size(), 20u) << "every glyph of a line is in the atlas at once";
        for (const TextStack::Glyph& g : line.glyphs) {
            ASSERT_GE(g.atlasX, 0);
            // Width and height are read after layout(), since laying out this very line may have
            // grown the atlas.
            ASSERT_LE(g.atlasX + static_cast<int>(g.w), stack.atlasWidth());
            ASSERT_LE(g.atlasY + static_cast<int>(g.h), stack.atlasHeight());
        }
    }
    EXPECT_EQ(stack.atlasHeight(), TextStack::kMaxAtlasHeight);
    // Without this, the next check would also pass as 0 == 0 when no reset took place.
    EXPECT_GE(stack.atlasResets(), 1);
    EXPECT_EQ(resetsSeen, stack.atlasResets()) << "the renderer hears of each reset before it happens";
}

#ifdef KB_TEST_FONTCONFIG
// fontconfig's own set-up, swapped for one that knows no fonts, and put back.
class NoFontsInstalled : test::Guard {
public:
    // env_ is a member, so it is set before this body runs and fontconfig reads the changed
    // variable.
    NoFontsInstalled() { FcInitReinitialize(); }
    ~NoFontsInstalled() {
        // Members are destroyed only after this body, so the variable is put back by hand first;
        // otherwise fontconfig would start again with no fonts and the later tests would have
        // none.
        env_.restore();
        FcInitReinitialize();
    }

private:
    test::EnvVar env_{"FONTCONFIG_FILE", KERBSIDE_SOURCE_DIR "/tests/engine/render/data/no-fonts.conf"};
};

TEST_F(TextStackTest, WithNoFontInstalledTheBuiltinFaceDrawsAndTheLogSaysWhy) {
    // Taken before the stack is made, so the search below sees only what this test logged.
    const std::size_t before = Log::total();
    // Must come before the stack, which looks for its fonts while this is in force and is gone
    // before they are put back.
    NoFontsInstalled none;
    TextStack stack;
    EXPECT_TRUE(stack.usingBuiltinFont());
    EXPECT_EQ(stack.uiFontName(), "built-in");
    const TextStack::Line line = stack.layout("Zażółć Жора", 30);
    // The built-in face has to cover these Polish and Cyrillic letters itself, as there is no
    // second face to turn to.
    EXPECT_EQ(line.missing, 0);
    EXPECT_FALSE(line.glyphs.empty());
    std::size_t cursor = before;
    std::string errors;
    for (const LogLine& l : Log::takeSince(cursor))
        if (l.level == LogLevel::Error) errors += l.text + "\n";
    EXPECT_NE(errors.find("no font found through fontconfig"), std::string::npos) << errors;
    EXPECT_NE(errors.find("built-in"), std::string::npos) << errors;
}
#endif

}  // namespace
}  // namespace kb
