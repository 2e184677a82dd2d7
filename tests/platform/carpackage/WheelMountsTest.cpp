// The car's record of how its wheels hang is kept between steps: it must follow a wheel that
// is moved, turned or hung elsewhere, and nothing else.
#include <gtest/gtest.h>

#include "platform/carpackage/WheelMounts.h"
#include "platform/core/Transform.h"
#include "platform/physics/WheelCollider.h"
#include "support/DrivingFixture.h"

using namespace engine;
using namespace testsupport;

namespace {

TEST(WheelMounts, FollowsAWheelMovedTurnedOrHungElsewhere) {
    DrivingFixture f;
    CarController& car = f.AddCar(StockCar(CarKind::Balanced));
    f.Step(2);
    const auto wheels = car.wheels();
    Transform& fl = wheels[0]->transform();
    WheelMounts m;
    m.Refresh(car.transform(), wheels);
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(m.onCar(i));
        EXPECT_EQ(m.localPosition(i), wheels[i]->transform().localPosition());
    }

    // Other objects moving, the car itself included, leave the record as it is.
    car.transform().SetPosition(Vector3(3, 0, 0));
    f.Step(1);
    m.Refresh(car.transform(), wheels);
    EXPECT_EQ(m.localPosition(0), fl.localPosition());

    const Vector3 wider = fl.localPosition() + Vector3(-0.2f, 0, 0);
    fl.SetLocalPosition(wider);
    fl.SetLocalScale(Vector3(1, 2, 1));
    m.Refresh(car.transform(), wheels);
    EXPECT_EQ(m.localPosition(0), wider);
    EXPECT_EQ(m.localScale(0), Vector3(1, 2, 1));
    EXPECT_TRUE(m.onCar(0));

    fl.SetLocalRotation(Quat::AngleAxis(10, Vec::up));
    m.Refresh(car.transform(), wheels);
    EXPECT_FALSE(m.onCar(0));
    fl.SetLocalRotation(Quaternion(1, 0, 0, 0));
    m.Refresh(car.transform(), wheels);
    EXPECT_TRUE(m.onCar(0));

    GameObject& hub = car.gameObject().AddChild(std::make_unique<GameObject>("Hub"));
    fl.SetParent(&hub.transform());
    m.Refresh(car.transform(), wheels);
    EXPECT_FALSE(m.onCar(0));
    EXPECT_TRUE(m.onCar(1));
}

} // namespace
