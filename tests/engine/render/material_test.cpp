/*
 * Takes a single Material through a series of changes and compares its getters and its JSON state,
 * so each check builds on the calls before it.
 */
#include "engine/render/material.hpp"
#include "engine/core/field_json.hpp"

#include <gtest/gtest.h>

namespace kb {
namespace {

TEST(MaterialTest, NamedTexturesAndTheMainTextureAlias) {
    Texture day("windows_day"), night("windows_night"), glow("windows_glow");
    Material m("BusWindows");
    m.setMainTexture(&day);
    m.setTexture("_EmissionMap", &glow);

    EXPECT_EQ(m.getTexture("_MainTex"), &day);
    EXPECT_EQ(m.getTexture("_EmissionMap"), &glow);
    EXPECT_EQ(m.getTexture("_BumpMap"), nullptr);
    m.setTexture("_MainTex", &night);
    EXPECT_EQ(m.mainTexture(), &night);
    EXPECT_EQ(m.textures().size(), 1u);  // the main texture is not a named extra

    m.setTextureOffset("_MainTex", {0.25f, 0});
    EXPECT_EQ(m.mainTextureOffset(), glm::vec2(0.25f, 0));
    m.setMainTextureOffset({0.5f, 0.125f});
    EXPECT_EQ(m.textureOffset("_MainTex"), glm::vec2(0.5f, 0.125f));
    // An offset given for another texture name must not move the main texture.
    m.setTextureOffset("_EmissionMap", {1, 1});
    EXPECT_EQ(m.mainTextureOffset(), glm::vec2(0.5f, 0.125f));
    m.setColor({1, 0.5f, 0, 1});

    EXPECT_EQ(m.state(), nlohmann::json::parse(R"({"mainTexture": "windows_night",
        "textures": {"_EmissionMap": "windows_glow"}, "offset": [0.5, 0.125], "color": [1, 0.5, 0, 1]})"));

    // Setting null removes a named texture from the map altogether, whereas the main texture keeps
    // its key in the state and is written as null.
    m.setTexture("_EmissionMap", nullptr);
    m.setMainTexture(nullptr);
    EXPECT_EQ(m.state()["textures"], nlohmann::json::object());
    EXPECT_EQ(m.state()["mainTexture"], nullptr);
}

}  // namespace
}  // namespace kb
