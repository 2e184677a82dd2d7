// The wheel keeps its mount on the body between steps: a wheel moved on its car must hang from
// its new place at the next step.
#include <gtest/gtest.h>

#include "platform/core/Transform.h"
#include "platform/physics/WheelCollider.h"
#include "support/DrivingFixture.h"

using namespace engine;
using namespace testsupport;

namespace {

TEST(WheelCollider, AWheelMovedOnItsCarHangsFromItsNewPlaceAtTheNextStep) {
    DrivingFixture f;
    CarController& car = f.AddCar(StockCar(CarKind::Balanced));
    f.Step(25);
    WheelCollider& fl = *car.wheels()[0];
    const auto hangsAt = [&] {
        Vector3 p;
        Quaternion q;
        fl.GetWorldPose(p, q);
        return car.transform().InverseTransformPoint(p);
    };
    const Vector3 before = fl.transform().localPosition() + fl.center;
    EXPECT_NEAR(hangsAt().x, before.x, 1e-3f);
    EXPECT_NEAR(hangsAt().z, before.z, 1e-3f);

    fl.transform().SetLocalPosition(fl.transform().localPosition() + Vector3(-0.25f, 0, 0.1f));
    f.Step(1);
    const Vector3 after = fl.transform().localPosition() + fl.center;
    EXPECT_NEAR(hangsAt().x, after.x, 1e-3f);
    EXPECT_NEAR(hangsAt().z, after.z, 1e-3f);
}

} // namespace
