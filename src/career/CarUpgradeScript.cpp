#include "career/CarUpgradeScript.h"

#include "career/DataManager.h"
#include "career/ProfileKeys.h"
#include "platform/carpackage/CarController.h"
#include "platform/core/Log.h"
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
    if (!engine::PlayerPrefs::HasKey(Manager::keys::CarSpeed.Key(carName))) return;
    car->maxspeed = static_cast<float>(Manager::DataManager::GetCarSpeed(carName));
}
