/*
 * Lists two flags through the animator's bound field, then sets them and an unlisted one with
 * setBool, comparing getBool, hasFlag and the state JSON along the way.
 */
#include "engine/anim/animator.hpp"
#include "engine/core/field_json.hpp"

#include <gtest/gtest.h>

#include "engine/core/world.hpp"

namespace kb {
namespace {

// The flags field names no objects or assets.
class NoRefsContext : public BindContext {
public:
    Object* resolveObject(const std::string&) override { return nullptr; }
    Asset* resolveAsset(const std::string&, const std::string&) override { return nullptr; }
    void error(const std::string& reason) override { ADD_FAILURE() << pointer << ": " << reason; }
};

TEST(AnimatorTest, FlagsStartFalseAndUnknownOnesAreCreatedBySetting) {
    registerAnimTypes();
    World w;
    auto* doors = w.addComponent<Animator>(w.createObject("Doors"));
    NoRefsContext ctx;
    // Two plain strings in braces make a JSON array, not an object.
    ASSERT_TRUE(doors->type()->field("flags")->set(doors, nlohmann::json{"open", "wave"}, ctx));

    EXPECT_FALSE(doors->getBool("open"));
    EXPECT_FALSE(doors->getBool("never set"));
    EXPECT_FALSE(doors->hasFlag("kneel"));
    // Reading "never set" above must not create it, so the state still holds just the two listed
    // flags.
    EXPECT_EQ(doors->state(), nlohmann::json::parse(R"({"flags": {"open": false, "wave": false}})"));

    doors->setBool("open", true);
    // Nothing listed "kneel"; setting it adds it, and the state then shows three flags.
    doors->setBool("kneel", true);
    doors->setBool("wave", false);
    EXPECT_TRUE(doors->getBool("open"));
    EXPECT_TRUE(doors->getBool("kneel"));
    EXPECT_EQ(doors->state(),
              nlohmann::json::parse(R"({"flags": {"open": true, "wave": false, "kneel": true}})"));
    doors->setBool("open", false);
    EXPECT_FALSE(doors->getBool("open"));
}

}  // namespace
}  // namespace kb
