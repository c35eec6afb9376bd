// Ten routes of their own per campaign, on the real scenes: the twenty stops of a campaign (ten
// pick-ups, ten drop-offs) stand at twenty places, and no two of them look alike: each has its own
// mix of shelter colour, paving and what stands about it. (That every level's figures step out by
// the bus at its own drop-off is checked where the levels are played through.)
#include <gtest/gtest.h>

#include <glm/glm.hpp>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "city_game.hpp"
#include "engine/render/components.hpp"
#include "snow_game.hpp"

namespace kb::game {
namespace {

// What a player sees of a stop: the materials and names of the things under its dressing and, at a
// pick-up, the colour of its shelter.
std::string looks(const Object& root, const char* dressing, bool pickUp) {
    std::multiset<std::string> parts;
    const Object* group = root.findChild(dressing);
    if (!group) return "";
    for (std::size_t i = 0; i < group->childCount(); ++i) {
        const Object* part = group->child(i);
        const auto* mesh = part->getComponent<MeshRenderer>();
        const Material* m = mesh ? mesh->material() : nullptr;
        parts.insert(part->name() + ":" + (m ? m->name() : ""));
    }
    std::string out;
    if (pickUp) {
        const Object* post =
            root.findChild("Shelter") ? root.findChild("Shelter")->findChild("PostL") : nullptr;
        const auto* mesh = post ? post->getComponent<MeshRenderer>() : nullptr;
        out = "shelter " + std::string(mesh && mesh->material() ? mesh->material()->name() : "") + ";";
    }
    for (const std::string& p : parts) out += p + ";";
    return out;
}

void expectTwentyStopsOfTheirOwn(const std::vector<ObjectRef>& levels, const std::vector<ObjectRef>& picks,
                                 const std::vector<ObjectRef>& drops) {
    ASSERT_EQ(levels.size(), 10u);
    struct Stop {
        std::string what;
        glm::vec3 at;
        std::string look;
    };
    std::vector<Stop> stops;
    for (std::size_t k = 0; k < 10; ++k) {
        const std::string level = "level " + std::to_string(k + 1);
        stops.push_back(
            {level + " pick-up", picks[k]->position(), looks(*levels[k].get(), "PickUpStop", true)});
        stops.push_back(
            {level + " drop-off", drops[k]->position(), looks(*levels[k].get(), "DropOffStop", false)});
    }
    std::map<std::string, std::string> seen;
    for (std::size_t i = 0; i < stops.size(); ++i) {
        EXPECT_NE(stops[i].look, "") << stops[i].what << ": no dressing";
        const auto [it, fresh] = seen.emplace(stops[i].look, stops[i].what);
        EXPECT_TRUE(fresh) << stops[i].what << " looks just like " << it->second;
        for (std::size_t j = i + 1; j < stops.size(); ++j)
            EXPECT_GT(glm::distance(stops[i].at, stops[j].at), 15)
                << stops[i].what << " and " << stops[j].what;
    }
}

class CityStops : public test::CityScene {};

TEST_F(CityStops, TwentyStopsAtTwentyPlacesNoTwoAlike) {
    loadCity(0);
    expectTwentyStopsOfTheirOwn(gameplay_->LEVELS, player_->PikingPos, player_->Drop_pos);
}

class SnowStops : public test::SnowScene {};

TEST_F(SnowStops, TwentyStopsAtTwentyPlacesNoTwoAlike) {
    loadSnow(0);
    expectTwentyStopsOfTheirOwn(gameplay_->LEVELS, snow_->PikingPos, snow_->Drop_pos);
}

}  // namespace
}  // namespace kb::game
