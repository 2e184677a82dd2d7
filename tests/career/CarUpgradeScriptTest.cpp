// The stock car templates as the race loads them, each handing the stored top-speed rating to
// its car, and carrying its sounds.
#include <gtest/gtest.h>

#include "career/CarUpgradeScript.h"
#include "career/CareerRegistration.h"
#include "career/DataManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/carpackage/CarAudio.h"
#include "platform/carpackage/CarController.h"
#include "platform/core/Log.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelCollider.h"
#include "platform/scene/TemplateStore.h"
#include "presentation/PresentationRegistration.h"
#include "support/DrivingFixture.h"
#include "FreshProfile.h"

using namespace engine;
using namespace testsupport;

namespace {

// Runs once per stock car. FreshProfile supplies the profile, the templates member loads the car's
// file, and the driving fixture holds the world in which the copy is placed and driven.
class CarTemplateTest : public FreshProfile, public ::testing::WithParamInterface<CarKind> {
protected:
    // The types must be registered before Template() is called, because the component names in a
    // template file are looked up in the registry.
    CarTemplateTest() {
        RegisterCareerTypes();
        RegisterPresentationTypes(); // the player camera's mounts
    }
    // Template files carry the car's name in lower case: a car named "Falcon" would be read from
    // cars/falcon.json. The cast to unsigned char is needed because std::tolower is undefined for
    // negative values other than EOF.
    GameObject* Template() {
        std::string name = StockCar(GetParam()).name;
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return templates.Get("cars/" + name + ".json");
    }
    // Puts a copy at the origin and returns its controller, which the world owns. The template
    // must have a CarController, as the result is dereferenced unchecked. With externalController
    // set, the inputs the test writes drive the car.
    CarController& Place(GameObject& original) {
        CarController& car = *f.world.Instantiate(original, Vector3(0, 0, 0), Quaternion(1, 0, 0, 0)).GetComponent<CarController>();
        car.externalController = true;
        return car;
    }
    // Declared before the fixture, so the store outlives the world and the copies in it.
    TemplateStore templates{TOLVEX_ASSETS_DIR};
    DrivingFixture f;
};

TEST_P(CarTemplateTest, TemplateIsTheFactoryCarWithItsUpgradeScript) {
    GameObject* original = Template();
    ASSERT_NE(original, nullptr);
    const CarSpec& carSpec = StockCar(GetParam());
    CarController& car = Place(*original);
    EXPECT_FALSE(car.canControl); // held until the race releases it
    EXPECT_EQ(car.maxspeed, carSpec.maxspeed); // no rating stored: the template's own
    EXPECT_EQ(car.rigid()->mass, carSpec.mass);
    EXPECT_EQ(car.driveType, carSpec.driveType);
    ASSERT_NE(car.rearRightWheelCollider.get(), nullptr);
    EXPECT_EQ(car.rearRightWheelCollider->radius, carSpec.wheelRadius);
    // The wheel reference must lead to the copy's own wheel, not to the one in the template.
    EXPECT_TRUE(car.rearRightWheelCollider->transform().IsChildOf(car.transform()));
    const auto* upgrade = car.GetComponent<CarUpgradeScript>();
    ASSERT_NE(upgrade, nullptr);
    EXPECT_EQ(upgrade->carName, carSpec.name);
    // Its sounds, 3D, pointing into the copy.
    const auto* audio = car.GetComponent<CarAudio>();
    ASSERT_NE(audio, nullptr);
    // Spelling out std::pair for the first element fixes the type of the list; the other two
    // braces are converted to it.
    for (auto [source, clip] : {std::pair{audio->engineSound.get(), "EngineLoop"}, {audio->skidSound.get(), "Skid"}, {audio->nitroSound.get(), "Nitro"}}) {
        ASSERT_NE(source, nullptr) << clip;
        ASSERT_TRUE(source->clip) << clip;
        EXPECT_EQ(source->clip->name(), clip);
        EXPECT_TRUE(source->loop && source->spatialBlend == 1.0f) << clip;
        EXPECT_TRUE(source->transform().IsChildOf(car.transform())) << clip;
    }

    // Control is released only now, since the first check needs the car as the template left it.
    // Some steps pass before full throttle is applied.
    car.canControl = true;
    f.Step(25);
    f.Drive(car, 8, [](float, CarController& c) { c.throttleInput = 1; });
    EXPECT_GT(car.speed, 80.0f);
}

TEST_P(CarTemplateTest, StoredTopSpeedRatingBecomesTheMaximumSpeed) {
    GameObject* original = Template();
    ASSERT_NE(original, nullptr);
    // The rating is stored before the copy is made, and maxspeed is read without a single step in
    // between, so it has to be applied while the copy is being instantiated.
    Manager::DataManager::SetCarSpeed(StockCar(GetParam()).name, 150);
    EXPECT_EQ(Place(*original).maxspeed, 150.0f);
}

INSTANTIATE_TEST_SUITE_P(Cars, CarTemplateTest, ::testing::ValuesIn(StockCarKinds()),
                         [](const auto& info) { return StockCar(info.param).name; });

TEST(CarUpgradeScript, WithoutACarControllerItOnlyWarns) {
    DrivingFixture f;
    // The capture starts before the component is added, so that it catches a warning logged during
    // AddComponent.
    LogCapture log;
    GameObject& o = f.world.CreateGameObject("NotACar");
    o.AddComponent<CarUpgradeScript>();
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "CarUpgradeScript on 'NotACar' finds no car controller"));
}

} // namespace
