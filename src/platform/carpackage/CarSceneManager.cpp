/*
 * Keeps track of the player's car for the current world. Instance finds the world's manager or
 * creates one on demand, and gives null when there is no world; cars are searched for afresh on
 * each query, not cached.
 */
#include "platform/carpackage/CarSceneManager.h"

#include "platform/carpackage/CarController.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"

namespace engine {

CarSceneManager* CarSceneManager::Instance() {
    World* world = World::Current();
    if (!world) return nullptr;
    if (auto* m = world->FindObjectOfType<CarSceneManager>(true)) return m;
    return &world->CreateGameObject("CarSceneManager").AddComponent<CarSceneManager>();
}

void CarSceneManager::RegisterPlayerVehicle(CarController* car) { registered_ = car; }
void CarSceneManager::DeRegisterPlayerVehicle() { registered_.reset(); }

std::vector<CarController*> CarSceneManager::allVehicles() const {
    World* world = gameObject().world();
    return world ? world->FindObjectsOfType<CarController>() : std::vector<CarController*>{};
}

// Takes the registered car while it is active, then the first whose root is tagged Player, then
// the first without an external controller, else null.
CarController* CarSceneManager::activePlayerVehicle() const {
    if (CarController* car = registered_.get(); car && car->gameObject().activeInHierarchy()) return car;
    const std::vector<CarController*> cars = allVehicles();
    for (CarController* car : cars)
        if (car->transform().root().gameObject().CompareTag("Player")) return car;
    for (CarController* car : cars)
        if (!car->externalController) return car;
    return nullptr;
}

} // namespace engine
