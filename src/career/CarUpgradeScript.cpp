#include "career/CarUpgradeScript.h"

#include "platform/carpackage/CarController.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/prefs/PlayerPrefs.h"

void CarUpgradeScript::Awake() {
    carController = GetComponent<engine::CarController>();
    LoadData();
}

void CarUpgradeScript::LoadData() {
    engine::CarController* car = carController.get();
    if (!car) {
        engine::Log::Warning("CarUpgradeScript on '" + gameObject().Path() + "' finds no car controller");
        return;
    }
    // A profile whose catalogue was never written (a race started without the menu) has no
    // rating; reading it as 0 would leave the car unable to move, so the car keeps its own.
    const std::string key = "GetCarSpeed" + carName;
    if (!engine::PlayerPrefs::HasKey(key)) return;
    car->maxspeed = static_cast<float>(engine::PlayerPrefs::GetInt(key));
}

void RegisterCarUpgradeScript() {
    engine::Registry::Get().Component<CarUpgradeScript>("CarUpgradeScript").Field("carName", &CarUpgradeScript::carName);
}
