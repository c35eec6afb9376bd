// The game in every language it ships: each catalog translates every text of po/kerbside.pot, and
// every scene's labels, translated, have every glyph and fit their boxes at the reference size.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "app/game_app.hpp"
#include "engine/core/world.hpp"
#include "engine/platform/catalog.hpp"
#include "engine/render/text_stack.hpp"
#include "engine/ui/widgets.hpp"
#include "tests/support/engine_guards.hpp"
#include "tests/support/headless_game.hpp"

namespace kb::app {
namespace {

// KERBSIDE_SOURCE_DIR has to come from the build. The template is read from the source tree, while
// the compiled catalogs are looked up under the game's assets.
const std::filesystem::path kSource = KERBSIDE_SOURCE_DIR;

// The texts for translation, as the template lists them.
std::vector<std::string> templateTexts() {
    std::ifstream in(kSource / "po" / "kerbside.pot");
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);) {
        // The header entry has an empty msgid and is no text to translate. Nothing but the msgid
        // line itself is read, so a text has to stand whole on that line.
        if (line.rfind("msgid \"", 0) != 0 || line == "msgid \"\"") continue;
        std::string t;
        // Index 7 is the first character after the opening quote, and the bound stops before the
        // closing one.
        for (std::size_t i = 7; i + 1 < line.size(); ++i) {
            // An escaped character loses its backslash: msgid "A \"B\"" gives A "B".
            if (line[i] == '\\' && i + 2 < line.size()) ++i;
            t += line[i];
        }
        out.push_back(t);
    }
    return out;
}

std::filesystem::path catalogOf(const std::string& language) {
    return localeDir(test::gameAssets()) / language / "LC_MESSAGES" / "kerbside.mo";
}

TEST(Translations, EveryCatalogTranslatesEveryText) {
    const std::vector<std::string> texts = templateTexts();
    // A template that cannot be opened gives an empty list, and the loop over the texts would then
    // check nothing.
    ASSERT_GT(texts.size(), 50u);
    for (const char* language : i18n::kLanguages) {
        SCOPED_TRACE(language);
        Catalog c;
        std::string error;
        ASSERT_TRUE(c.load(catalogOf(language), error)) << error;
        for (const std::string& t : texts) {
            EXPECT_TRUE(c.has(t)) << "untranslated: \"" << t << "\"";
            // An entry can exist and still be empty, which has() alone would not show.
            EXPECT_NE(c.translate(t), "") << t;
        }
        // With every text found above, an equal count leaves no room for entries the template no
        // longer has.
        EXPECT_EQ(c.size(), texts.size()) << "a catalog holds only the template's texts";
    }
}

TEST(Translations, ABadCatalogIsNamedAndTheGameStaysInEnglish) {
    test::TempDir dir{"kerbside-catalog"};
    test::QuietLog quiet;
    struct Case {
        const char* what;
        std::string bytes;
        const char* error;
    };
    // The binary cases pass their length because a string made from the literal alone would end at
    // its first zero byte.
    const Case cases[] = {
        {"missing", "", "cannot be read"},
        {"not a catalog", "#: a .po file, not compiled\n", "not a message catalog"},
        {"cut short", std::string("\xde\x12\x04\x95\0\0\0\0\x05\0\0\0\x1c\0\0\0", 16), "cut short"},
        {"table outside",
         std::string("\xde\x12\x04\x95\0\0\0\0\x01\0\0\0\x1c\0\0\0\x24\0\0\0", 20) +
             std::string("\xff\0\0\0\xff\xff\0\0\0\0\0\0\0\0\0\0", 16),
         "outside the file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::filesystem::path mo = dir.path() / "xx" / "LC_MESSAGES" / "kerbside.mo";
        std::filesystem::create_directories(mo.parent_path());
        // All cases share one path, so an earlier case's file must not stand in for the missing
        // one.
        std::filesystem::remove(mo);
        // The stream is a temporary: it is flushed and closed at the end of this statement, before
        // the load below reads the file.
        if (!c.bytes.empty()) std::ofstream(mo, std::ios::binary) << c.bytes;
        Catalog cat;
        std::string error;
        EXPECT_FALSE(cat.load(mo, error));
        EXPECT_NE(error.find(mo.string()), std::string::npos) << error;
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        i18n::use("xx", dir.path());
        EXPECT_EQ(i18n::language(), "en");
        EXPECT_EQ(i18n::tr("Settings"), "Settings");
    }
}

TEST(Translations, TheLanguageComesFromTheLocaleAsGettextReadsIt) {
    struct Case {
        const char *language, *lcAll, *lang, *want;
    };
    // LANGUAGE is a list tried in order. In "ja:es_MX:de", ja is not shipped, es_MX falls back to
    // es, and de is never reached. English counts as a match too, so "en_GB:de" stops at en.
    const Case cases[] = {
        {nullptr, nullptr, "de_DE.UTF-8", "de"},
        {nullptr, nullptr, "pt_BR.UTF-8", "pt_BR"},
        {nullptr, nullptr, "pt_PT.UTF-8", "pt_BR"},
        {nullptr, nullptr, "fr_CA.UTF-8@euro", "fr"},
        {nullptr, nullptr, "ja_JP.UTF-8", "en"},
        {nullptr, nullptr, "C", "en"},
        {"ru:de", nullptr, "de_DE.UTF-8", "ru"},
        {"ja:es_MX:de", nullptr, "en_US.UTF-8", "es"},
        {"en_GB:de", nullptr, "de_DE.UTF-8", "en"},
        {"de", nullptr, "C", "en"},  // gettext ignores LANGUAGE in the C locale
        {nullptr, "fr_FR.UTF-8", "de_DE.UTF-8", "fr"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.language ? c.language : "-") + " " + (c.lcAll ? c.lcAll : "-") + " " +
                     c.lang);
        // LC_MESSAGES ranks between LC_ALL and LANG, so it is controlled here as well. The objects
        // are named so that they last until the check below.
        test::EnvVar language("LANGUAGE", c.language), all("LC_ALL", c.lcAll),
            messages("LC_MESSAGES", nullptr), lang("LANG", c.lang);
        EXPECT_EQ(i18n::fromEnvironment(), c.want);
    }
}

TEST(Translations, NumbersAndTextsWithNumbersFollowTheLanguage) {
    struct Case {
        const char* language;
        long long n;
        const char *number, *reward;
    };
    // Spanish leaves four digits ungrouped (2000) but groups five (12.000), while Russian groups
    // four already. French and Russian join the groups with a no-break space.
    const Case cases[] = {
        {"en", 12000, "12000", "Day 3: +300 cash!"},
        {"de", 12000, "12.000", "Tag 3: +300 Münzen!"},
        {"es", 2000, "2000", "Día 3: ¡+300 monedas!"},
        {"es", 12000, "12.000", "Día 3: ¡+300 monedas!"},
        {"fr", 1234567, "1\u00a0234\u00a0567", "Jour 3 : +300 pièces !"},
        {"ru", -4500, "-4\u00a0500", "День 3: +300 монет!"},
        {"pt_BR", 999, "999", "Dia 3: +300 moedas!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + std::to_string(c.n));
        i18n::use(c.language, localeDir(test::gameAssets()));
        EXPECT_EQ(i18n::number(c.n), c.number);
        EXPECT_EQ(i18n::format("Day {1}: +{2} cash!", {"3", i18n::number(300)}), c.reward);
    }
    // The chosen language is shared by the whole process, so it is put back for the tests that
    // follow.
    i18n::use("en", {});
}

// The width a label has at the reference size (1280 x 720, scale 1), from its anchors and offsets.
float referenceWidth(const Object* o) {
    // Above the topmost object lies the screen itself, which ends the recursion.
    if (!o) return kReferenceWidth;
    const float parent = referenceWidth(o->parent());
    const UiRect* r = o->getComponent<UiRect>();
    if (!r) return parent;
    // Anchors are fractions of the parent's width, offsets are pixels added to its edges. In a
    // parent of 1280, anchors 0.25 to 0.75 with offsets 10 and -10 give 640 - 20 = 620.
    return parent * (r->anchors().z - r->anchors().x) + (r->offsets().z - r->offsets().x);
}

class EveryLanguage : public ::testing::TestWithParam<const char*> {};

TEST_P(EveryLanguage, EveryLabelOfEverySceneHasItsGlyphsAndFitsItsBox) {
    const std::string language = GetParam();
    const std::vector<std::string> texts = templateTexts();
    const std::set<std::string> translatable(texts.begin(), texts.end());
    test::HeadlessGame game;
    ASSERT_TRUE(game.app->start());
    i18n::use(language, localeDir(test::gameAssets()));
    // A catalog that fails to load leaves the game in English, and the English labels would then
    // be measured in place of the translated ones.
    ASSERT_EQ(i18n::language(), language);
    TextStack stack;
    World& w = game.world();
    const std::vector<std::string> scenes = w.sceneList();
    // Faults are collected, not asserted one by one, so a single run lists them for all scenes.
    std::string faults;
    int checked = 0;
    for (std::size_t i = 0; i < scenes.size(); ++i) {
        ASSERT_TRUE(w.loadSceneNow(static_cast<int>(i))) << scenes[i];
        for (const Label* l : w.componentsOf<Label>()) {
            // Labels whose text is not in the template are not translated, so they are left out of
            // the count too.
            if (!translatable.count(l->text())) continue;
            const std::string shown(i18n::tr(l->text()));
            const TextStack::Line line = stack.layout(shown, l->fontSize());
            const float box = referenceWidth(l->object());
            if (line.missing) faults += scenes[i] + ": \"" + shown + "\" lacks glyphs\n";
            // Half a pixel is allowed for rounding: in a box of 100, a line of 100.4 passes and
            // one of 100.6 is reported. The message cuts both widths to whole pixels, so they may
            // look equal there.
            if (line.width > box + 0.5f)
                faults += scenes[i] + ": " + l->object()->name() + ": \"" + shown + "\" is " +
                          std::to_string(static_cast<int>(line.width)) + " px in a box of " +
                          std::to_string(static_cast<int>(box)) + "\n";
            ++checked;
        }
    }
    // Guards against a pass in which hardly any label was found or matched the template.
    EXPECT_GT(checked, 100);
    EXPECT_EQ(faults, "");
    i18n::use("en", {});
}

// This list is separate from i18n::kLanguages, so a new language must be added here as well. The
// code becomes part of the test's name, where GoogleTest takes letters, digits and underscores:
// pt_BR works, pt-BR would not.
INSTANTIATE_TEST_SUITE_P(Translations, EveryLanguage,
                         ::testing::Values("en", "de", "fr", "es", "pt_BR", "ru"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace kb::app
