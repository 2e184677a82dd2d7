/*
 * Checks which children of a route receive a pickup for a given spacing. Child i stands at x = i,
 * so the x of each object found under the tag tells which child it was placed at.
 */
#include <gtest/gtest.h>

#include "extras/NosGenerator.h"
#include "platform/core/World.h"

namespace {

struct Case {
    int children;
    int spacing;
    std::vector<int> expected; // children that get a pickup
};

class NosGeneratorTest : public ::testing::TestWithParam<Case> {};

TEST_P(NosGeneratorTest, PlacesAPickupAtEverySpacedChild) {
    const Case& c = GetParam();
    engine::World world;
    auto pickup = std::make_unique<engine::GameObject>("Nos");
    pickup->tag = "NOS";
    auto route = std::make_unique<engine::GameObject>("Nitro Route");
    for (int i = 0; i < c.children; ++i)
        route->AddChild(std::make_unique<engine::GameObject>("Point " + std::to_string(i)))
            .transform()
            .SetLocalPosition(engine::Vector3(static_cast<float>(i), 0, 0));
    auto& gen = route->AddComponent<NosGenerator>();
    gen.nos = pickup.get();
    gen.nosGenerator = c.spacing;
    // The generator's fields must be set before this call, as no frame follows it and the pickups
    // are looked up straight away.
    world.Adopt(std::move(route));

    std::vector<int> placed;
    for (engine::GameObject* o : world.FindGameObjectsWithTag("NOS")) placed.push_back(static_cast<int>(o->transform().position().x));
    EXPECT_EQ(placed, c.expected);
}

// Child 0 gets none, and spacing 5 with five children gives nothing because the last index is 4.
// With 130 children, 125 is a valid index, yet the expected list ends at 100.
INSTANTIATE_TEST_SUITE_P(Spacings, NosGeneratorTest,
                         ::testing::Values(Case{12, 5, {5, 10}}, Case{5, 5, {}}, Case{4, 1, {1, 2, 3}},
                                           Case{30, 0, {}}, Case{130, 25, {25, 50, 75, 100}}));

} // namespace
