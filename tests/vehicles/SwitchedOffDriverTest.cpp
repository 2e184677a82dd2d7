#include <gtest/gtest.h>

#include "platform/carpackage/CarController.h"
#include "platform/carpackage/CarFactory.h"
#include "platform/core/World.h"
#include "race/Statistics.h"
#include "vehicles/OpponentControl.h"

namespace {

// The player's car carries a switched-off driver for the hand-over at the finish; until then
// the player keeps the wheel.
TEST(SwitchedOffDriver, LeavesThePlayerInChargeUntilTheHandOver) {
    engine::World world;
    std::unique_ptr<engine::GameObject> car = engine::BuildCar(engine::StockCar(engine::CarKind::Balanced));
    car->tag = "Player";
    car->AddComponent<Tolvex::Statistics>();
    car->AddComponent<Tolvex::OpponentControl>().SetEnabled(false);
    engine::GameObject& placed = world.Adopt(std::move(car));
    auto* controller = placed.GetComponent<engine::CarController>();
    EXPECT_FALSE(controller->externalController);

    placed.GetComponent<Tolvex::Statistics>()->AiMode();
    EXPECT_TRUE(controller->externalController);
    EXPECT_TRUE(placed.GetComponent<Tolvex::OpponentControl>()->enabled());
    EXPECT_EQ(placed.GetComponents<Tolvex::OpponentControl>().size(), 1u);
}

} // namespace
