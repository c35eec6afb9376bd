/*
 * Checks that assets.json becomes textures, materials and audio clips in a World, and that scenes
 * can then refer to them by name. The fixture writes small files into a scene directory, a loader
 * reads them, and the tests look at the World's assets and at the errors collected. Assets have to
 * be loaded before a scene that names them, since the names are resolved as the scene loads. The
 * parameterised cases each put one mistake into the file and expect one error that gives the path
 * to it.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/audio/audio.hpp"
#include "engine/audio/named_sounds.hpp"
#include "engine/render/material.hpp"
#include "engine/scene/scene_loader.hpp"
#include "tests/engine/scene/scene_files.hpp"

namespace kb::scenetest {
namespace {

using testing::ElementsAre;

// Stands for a game component that points at assets: the scene file gives names, and loading the
// scene turns them into these pointers.
struct Skin : Component {
    Material* material = nullptr;
    AudioClip* horn = nullptr;
    static void describe(Describer<Skin>& d) {
        d.field("material", &Skin::material);
        d.field("horn", &Skin::horn);
    }
};

// A mono 16-bit WAV file of `frames` frames at `rate`, every sample at half scale.
std::string wavFile(int rate, int frames) {
    std::string out;
    // WAV numbers are little-endian, so the low byte goes first: 8820 is written as 74 22 00 00.
    auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xff);
    };
    auto u16 = [&](std::uint16_t v) {
        out += static_cast<char>(v & 0xff);
        out += static_cast<char>(v >> 8);
    };
    // One channel of 16 bits makes two bytes a frame, so 4410 frames are 8820 bytes.
    const std::uint32_t bytes = static_cast<std::uint32_t>(frames) * 2;
    out += "RIFF";
    // The RIFF size counts what follows it: 4 bytes of WAVE, 24 of the fmt chunk and 8 of the data
    // chunk's header make 36, plus the samples.
    u32(36 + bytes);
    // The space belongs to the chunk's name, which has to be four characters.
    out += "WAVEfmt ";
    // Length of the fmt chunk's body, the six fields that follow.
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(static_cast<std::uint32_t>(rate));
    // Bytes per second: the rate times two bytes a frame.
    u32(static_cast<std::uint32_t>(rate) * 2);
    // Bytes per frame, then bits per sample; both must agree with the 16-bit samples written
    // below.
    u16(2);
    u16(16);
    out += "data";
    u32(bytes);
    // 16384 / 32768 is 0.5, the value the loaded sample is compared with.
    for (int i = 0; i < frames; ++i) u16(16384);
    return out;
}

// Two named sounds of the tests' own: a clip may name either.
void registerTestSounds() {
    // Gives back a maker of silent sound that ignores its argument. The length is given twice
    // below, once to registerSynth and once here, and the two should stay equal.
    auto silence = [](double seconds) {
        return [seconds](std::uint32_t) {
            Pcm p;
            p.samples.assign(static_cast<std::size_t>(seconds * kSampleRate), 0);
            return p;
        };
    };
    // The UnknownSynth case expects its error to list exactly these two names, so a sound added or
    // renamed here changes that text too.
    registerSynth("chime", 0.5, silence(0.5));
    registerSynth("drone", 2.0, silence(2.0));
}

class AssetLoaderTest : public SceneFiles {
protected:
    void SetUp() override {
        SceneFiles::SetUp();
        // The registry outlasts a single test while SetUp runs before each one, so the type is
        // registered only the first time.
        if (!TypeRegistry::get().find("TestSkin")) registerType<Skin>("TestSkin");
        registerTestSounds();
        // These bytes are no image. Loading the assets succeeds all the same, as a texture's file
        // is not decoded at that point, unlike a clip's.
        write("textures/bus0.png", "png");
        write("sounds/door.wav", wavFile(kSampleRate, 4410));
        write("sounds/broken.wav", "not a wav");
    }
};

// Holds both kinds of texture and of clip, a material that uses another texture as its emission
// map, and an empty material that shows the defaults. Only "horn" gives a duration.
const char* kAssets = R"({
    "textures": {"bus0": {"file": "textures/bus0.png"}, "white": {"color": [1, 1, 1, 0.5]}},
    "materials": {"BusBody": {"mainTexture": "bus0", "textures": {"_EmissionMap": "white"},
                              "color": [0.5, 0.5, 0.5, 1], "offset": [0.25, 0], "tile": [3, 3.5]},
                  "Wall": {"tile": [3, 3.5], "panes": [0.2, 0.3, 0.8, 0.9], "paneColor": [0, 0, 1, 1]},
                  "Plain": {}},
    "clips": {"door": {"file": "sounds/door.wav"}, "horn": {"synth": "chime", "duration": 1.2},
              "drone": {"synth": "drone"}}
})";

TEST_F(AssetLoaderTest, LoadsTexturesMaterialsAndClipsThatScenesName) {
    write("assets.json", kAssets);
    write(
        "scenes/Main.json",
        R"({"objects": [{"name": "Bus", "components": [{"type": "TestSkin", "material": "BusBody", "horn": "horn"}]}]})");
    World world;
    auto loader = install(world);
    std::vector<std::string> errors;
    ASSERT_TRUE(loader->loadAssets(world, errors));
    EXPECT_TRUE(errors.empty());

    Texture* bus0 = world.asset<Texture>("bus0");
    ASSERT_NE(bus0, nullptr);
    EXPECT_EQ(bus0->file(), "textures/bus0.png");
    EXPECT_FLOAT_EQ(world.asset<Texture>("white")->color().a, 0.5f);
    Material* body = world.asset<Material>("BusBody");
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->mainTexture(), bus0);
    EXPECT_EQ(body->getTexture("_EmissionMap"), world.asset<Texture>("white"));
    EXPECT_FLOAT_EQ(body->color().r, 0.5f);
    EXPECT_FLOAT_EQ(body->mainTextureOffset().x, 0.25f);
    EXPECT_EQ(body->tile(), glm::vec2(3, 3.5f));
    // A material with no "tile" keeps zero, which stands for not tiled; the file itself may not
    // give a zero, as the FlatTile case shows.
    EXPECT_EQ(world.asset<Material>("Plain")->tile(), glm::vec2(0));
    EXPECT_EQ(world.asset<Material>("Wall")->panes(), glm::vec4(0.2f, 0.3f, 0.8f, 0.9f));
    EXPECT_EQ(world.asset<Material>("Wall")->paneColor(), glm::vec4(0, 0, 1, 1));
    EXPECT_FALSE(world.asset<Material>("Plain")->hasPanes());
    EXPECT_EQ(world.asset<Material>("Plain")->mainTexture(), nullptr);
    // A WAV file is read at once, as float samples at the mixer's rate; without a "duration" a clip
    // lasts as long as its sound.
    AudioClip* door = world.asset<AudioClip>("door");
    EXPECT_EQ(door->file(), "sounds/door.wav");
    ASSERT_NE(door->pcm(), nullptr);
    // The file was written at the mixer's own rate, so the number of frames is unchanged by
    // loading.
    EXPECT_EQ(door->pcm()->frames(), 4410u);
    EXPECT_FLOAT_EQ(door->pcm()->samples[100], 0.5f);
    // 4410 frames at 44100 a second.
    EXPECT_DOUBLE_EQ(door->duration(), 0.1);
    AudioClip* horn = world.asset<AudioClip>("horn");
    ASSERT_NE(horn, nullptr);
    EXPECT_EQ(horn->synth(), "chime");
    // The file's duration wins over the half second the sound was registered with.
    EXPECT_DOUBLE_EQ(horn->duration(), 1.2);
    EXPECT_DOUBLE_EQ(world.asset<AudioClip>("drone")->duration(), 2.0);  // the sound's own length

    ASSERT_TRUE(world.loadSceneNow(0));
    auto* skin = world.find("Bus")->getComponent<Skin>();
    EXPECT_EQ(skin->material, body);
    EXPECT_EQ(skin->horn, horn);

    // A second load updates in place: scenes and materials keep pointers to the assets.
    EXPECT_TRUE(loader->loadAssets(world, errors));
    // The same pointer as before, not just an equal texture: replacing the object would leave the
    // material and the Bus's component pointing at the old one.
    EXPECT_EQ(world.asset<Texture>("bus0"), bus0);
    EXPECT_EQ(world.asset<Material>("BusBody")->mainTexture(), bus0);
}

TEST_F(AssetLoaderTest, NoAssetsFileMeansNoAssets) {
    // The fixture writes textures and sounds but no assets.json, and its absence counts as
    // success, not as an error.
    World world;
    SceneLoader loader(dir_);
    std::vector<std::string> errors;
    EXPECT_TRUE(loader.loadAssets(world, errors));
    EXPECT_TRUE(errors.empty());
}

TEST_F(AssetLoaderTest, SceneNamingAMissingAssetFails) {
    // No assets are loaded here, so any material name is unknown. The error gives the file and
    // then the path inside its JSON down to the field.
    write("scenes/Main.json",
          R"({"objects": [{"name": "Bus", "components": [{"type": "TestSkin", "material": "Gone"}]}]})");
    World world;
    auto loader = install(world);
    EXPECT_FALSE(world.loadSceneNow(0));
    EXPECT_THAT(
        loader->lastErrors(),
        ElementsAre(expand("{dir}/scenes/Main.json:/objects/0/components/0/material: no material \"Gone\"")));
}

// One mistake: json is a whole section to paste into assets.json, error the text expected after
// the file's name and colon.
struct AssetCase {
    const char* name;
    std::string json;
    std::string error;
    bool prefix = false;  // the error goes on with a reason from the system
};

class AssetErrorTest : public AssetLoaderTest, public testing::WithParamInterface<AssetCase> {};

// Each case also holds one good texture, which still loads.
TEST_P(AssetErrorTest, NamesTheEntry) {
    // The case's section is joined on after "textures", so a case must not bring a "textures"
    // section of its own at the top level.
    write("assets.json", R"({"textures": {"ok": {"color": [0, 0, 0, 1]}}, )" + GetParam().json + "}");
    World world;
    SceneLoader loader(dir_);
    std::vector<std::string> errors;
    EXPECT_FALSE(loader.loadAssets(world, errors));
    // {dir} is filled in after joining, so a case's own text may use it too, as MissingFile does.
    const std::string expected = expand("{dir}/assets.json:" + GetParam().error);
    // Either way there must be exactly one error: a mistake may not set off others.
    if (GetParam().prefix)
        EXPECT_THAT(errors, ElementsAre(testing::StartsWith(expected)));
    else
        EXPECT_THAT(errors, ElementsAre(expected));
    // Loading reports failure yet keeps the good entries, so one bad entry does not cost the rest.
    EXPECT_NE(world.asset<Texture>("ok"), nullptr);
}

// The names become part of the test names, so they have to be unique and made of letters and
// digits only.
INSTANTIATE_TEST_SUITE_P(
    Assets, AssetErrorTest,
    testing::Values(
        AssetCase{"UnknownSection", R"("sounds": {})", "/sounds: unknown key \"sounds\""},
        AssetCase{"MissingFile", R"("clips": {"door": {"file": "sounds/nope.wav"}})",
                  "/clips/door/file: no file {dir}/sounds/nope.wav"},
        AssetCase{"FileAndSynth", R"("clips": {"c": {"file": "sounds/door.wav", "synth": "x"}})",
                  "/clips/c: a clip has either \"file\" or \"synth\""},
        AssetCase{"UnknownTexture", R"("materials": {"M": {"mainTexture": "bus9"}})",
                  "/materials/M/mainTexture: no texture \"bus9\" in \"textures\""},
        AssetCase{"UnknownProperty", R"("materials": {"M": {"textures": {"_EmissionMap": "nope"}}})",
                  "/materials/M/textures/_EmissionMap: no texture \"nope\" in \"textures\""},
        AssetCase{"ShortColour", R"("materials": {"M": {"color": [1, 1, 1]}})",
                  "/materials/M/color: expected an array of 4 numbers"},
        AssetCase{"MisspeltKey", R"("materials": {"M": {"ofset": [0, 0]}})",
                  "/materials/M/ofset: unknown key \"ofset\""},
        AssetCase{"FlatTile", R"("materials": {"M": {"tile": [3, 0]}})",
                  "/materials/M/tile: expected two sizes above 0, like [3, 3.5]"},
        AssetCase{"PanesOutsideTheTile", R"("materials": {"M": {"panes": [0.2, 0.3, 1.2, 0.8]}})",
                  "/materials/M/panes: expected a rectangle [x0, y0, x1, y1] with 0 <= x0 < x1 <= 1 "
                  "and 0 <= y0 < y1 <= 1"},
        AssetCase{"UnknownSynth", R"("clips": {"horn": {"synth": "horn"}})",
                  "/clips/horn/synth: no synthesised sound \"horn\" "
                  "(there are chime, drone)"},
        AssetCase{"UnreadableWav", R"("clips": {"c": {"file": "sounds/broken.wav"}})",
                  "/clips/c/file: cannot read {dir}/sounds/broken.wav as a WAV sound: ", true},
        AssetCase{"NegativeDuration", R"("clips": {"h": {"synth": "chime", "duration": -1}})",
                  "/clips/h/duration: expected a length in seconds (a number, 0 or more)"}),
    [](const testing::TestParamInfo<AssetCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kb::scenetest
